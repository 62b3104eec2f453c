// The few things the filter needs from the operating system that Qt does not
// offer. Everything here has a POSIX and a Windows branch; the rest of cli/
// stays portable.
#ifndef C2E_CLI_PLATFORM_H_
#define C2E_CLI_PLATFORM_H_

#include <QString>

namespace c2e::cli {

// Called first thing in main. Switches standard input and output to binary
// mode where the C library would otherwise translate line breaks (Windows),
// and gives SIGPIPE its default action where it exists: the parent may have
// left it ignored, and then "c2e big.c | head" would end with a write error
// instead of ending quietly like every other filter.
void PrepareStandardStreams();

// Whether both names lead to the same existing regular file, through symbolic
// and hard links alike. Example: after "ln -s a.c b.c", IsSameFile("a.c", "b.c").
[[nodiscard]] bool IsSameFile(const QString& a, const QString& b);

// Whether standard input reads the existing file at path, as in
// "c2e -o a.c < a.c".
[[nodiscard]] bool IsStandardInputFile(const QString& path);

}  // namespace c2e::cli

#endif  // C2E_CLI_PLATFORM_H_
