// The headers of a whole file for the full translation: each "#include
// "NAME"" looked up as a compiler looks it up, read, and read for its own
// includes in turn, each header once.
//
// Example: for a.c holding "#include "v.h"" and "-I include", c2e looks for
// the folder of a.c's v.h, then include/v.h; if v.h holds "#include
// "defs.h"", defs.h is looked up beside v.h, then in include/, and comes
// before v.h in the result.
#ifndef C2E_CLI_HEADERS_H_
#define C2E_CLI_HEADERS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/filter.h"
#include "engine/full/headers.h"

namespace c2e::cli {

// The bytes of the file at path, or nothing when there is no such file or
// it cannot be read.
using ReadFile = std::function<std::optional<std::string>(const std::string& path)>;

// source: the file's text (UTF-8, CR LF); file: its path, empty for standard
// input (whose includes are looked up in the current folder first);
// folders: those of -I, in order. A header that is not found, or is no text
// in encoding, is among the result's missing names.
[[nodiscard]] FullHeaders ReadHeaders(std::string_view source, const std::string& file,
                                      const std::vector<std::string>& folders, Encoding encoding,
                                      const ReadFile& read);

// The folder part of path with its last separator, or "" for a bare name.
// Example: FolderOf("src/a.c") is "src/"; FolderOf("a.c") is "".
[[nodiscard]] std::string FolderOf(const std::string& path);

// path with "." and "dir/.." steps taken out and "\" as "/", so that two
// spellings of one header are one key.
// Example: NormalPath("src/../inc/./v.h") is "inc/v.h".
[[nodiscard]] std::string NormalPath(const std::string& path);

}  // namespace c2e::cli

#endif  // C2E_CLI_HEADERS_H_
