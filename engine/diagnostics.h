// Diagnostics: what a conversion left untranslated, found by reading its E
// text. Not a stage: the converted text is only read, never changed.
//
// Example: in the E text
//   .子程序 Scale\r\n          (line 1, the header part)
//   .参数 d, 小数型\r\n        (line 2, the header part)
//   for (k=1\r\n               (line 3, the body part)
//   x = y == 2\r\n             (line 4)
//   ' for (k=1\r\n             (line 5)
// line 3 gives reason "C control word", piece "for", and line 4 reason
// "C operator", piece "=="; line 5 is an E comment. FormatFinding("a.c", ...)
// writes the first as
//   a.c:3: note: C control word 'for': for (k=1
//
// Each reported line gives one finding, for the leftmost piece of the line
// that any rule of kRules matches; rules never look inside "..." literals or
// at comment lines. Reasons are short fixed English texts that name a kind of
// problem, never the piece itself: the piece is a field of its own, and the
// formatted note shows it quoted after the reason.
#ifndef C2E_ENGINE_DIAGNOSTICS_H_
#define C2E_ENGINE_DIAGNOSTICS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace c2e {

struct Finding {
  std::size_t line;         // 1-based line of the E text
  std::string_view piece;   // the text that tripped a rule, a view into it
  std::string_view reason;  // one of the reasons of kRules
  std::string_view text;    // the whole line, without its CR LF
};

// How a rule's pattern is matched against a line, outside "..." literals.
enum class PatternKind {
  // A whole identifier (no ASCII letter, digit or "_" on either side)
  // anywhere in the line.
  kWord,
  // A whole identifier that is the first thing of the line, after leading
  // half-width and full-width spaces and tabs.
  kLeadingWord,
  // A whole identifier followed by "(", with half-width or full-width
  // spaces or tabs allowed between.
  kCall,
  // These bytes anywhere in the line.
  kSymbol,
  // A line that starts with this declaration mark and whose name, the text
  // up to the first ",", is empty after trimming.
  kEmptyName,
  // A line of a translated function head that is neither its ".子程序" line
  // nor a ".参数 " line: a parameter the head could not translate. The
  // pattern is empty; the piece is the first space-separated word.
  kHeadLeftover,
};

struct DiagnosticRule {
  PatternKind kind;
  std::string_view pattern;
  std::string_view reason;
};

inline constexpr std::string_view kControlWordReason = "C control word";
inline constexpr std::string_view kBraceReason = "C brace";
inline constexpr std::string_view kOperatorReason = "C operator";
inline constexpr std::string_view kCompoundReason = "compound assignment";
inline constexpr std::string_view kTypeReason = "untranslated C type";
inline constexpr std::string_view kParameterReason = "untranslated parameter";
inline constexpr std::string_view kEmptyNameReason =
    "declaration without a name";
inline constexpr std::string_view kLibraryReason = "C library call";

// Every rule, in one table. No two rows share a pattern, so at most one rule
// matches at a place; the one exception, a head leftover whose first word is
// also a type word, is reported as a head leftover.
//
// The library functions are those of <math.h>, <stdio.h>, <stdlib.h> and
// <string.h> that code of this kind calls, except the ones the symbol stage
// gives an E form (sqrtf, cosf, sinf): those are never left over.
inline constexpr DiagnosticRule kRules[] = {
    {PatternKind::kHeadLeftover, "", kParameterReason},
    {PatternKind::kEmptyName, ".参数", kEmptyNameReason},
    {PatternKind::kEmptyName, ".局部变量", kEmptyNameReason},

    {PatternKind::kLeadingWord, "int", kTypeReason},
    {PatternKind::kLeadingWord, "long", kTypeReason},
    {PatternKind::kLeadingWord, "short", kTypeReason},
    {PatternKind::kLeadingWord, "float", kTypeReason},
    {PatternKind::kLeadingWord, "double", kTypeReason},
    {PatternKind::kLeadingWord, "char", kTypeReason},
    {PatternKind::kLeadingWord, "signed", kTypeReason},
    {PatternKind::kLeadingWord, "unsigned", kTypeReason},
    {PatternKind::kLeadingWord, "string", kTypeReason},
    {PatternKind::kLeadingWord, "bool", kTypeReason},
    {PatternKind::kLeadingWord, "const", kTypeReason},
    {PatternKind::kLeadingWord, "static", kTypeReason},

    {PatternKind::kWord, "for", kControlWordReason},
    {PatternKind::kWord, "while", kControlWordReason},
    {PatternKind::kWord, "do", kControlWordReason},
    {PatternKind::kWord, "if", kControlWordReason},
    {PatternKind::kWord, "else", kControlWordReason},
    {PatternKind::kWord, "switch", kControlWordReason},
    {PatternKind::kWord, "case", kControlWordReason},
    {PatternKind::kWord, "return", kControlWordReason},
    {PatternKind::kWord, "break", kControlWordReason},
    {PatternKind::kWord, "continue", kControlWordReason},
    {PatternKind::kWord, "goto", kControlWordReason},

    {PatternKind::kSymbol, "{", kBraceReason},
    {PatternKind::kSymbol, "}", kBraceReason},

    // "<=", ">=" and "=" are E operators too. "<<=" and ">>=" show as "<<"
    // and ">>", their leftmost piece.
    {PatternKind::kSymbol, "++", kOperatorReason},
    {PatternKind::kSymbol, "--", kOperatorReason},
    {PatternKind::kSymbol, "==", kOperatorReason},
    {PatternKind::kSymbol, "!=", kOperatorReason},
    {PatternKind::kSymbol, "&&", kOperatorReason},
    {PatternKind::kSymbol, "||", kOperatorReason},
    {PatternKind::kSymbol, "->", kOperatorReason},
    {PatternKind::kSymbol, "<<", kOperatorReason},
    {PatternKind::kSymbol, ">>", kOperatorReason},
    {PatternKind::kSymbol, "?", kOperatorReason},

    // "×=" and "÷=" are what a "*=" or "/=" looks like after the symbol
    // stage, when the statement stage did not spell it out.
    {PatternKind::kSymbol, "×=", kCompoundReason},
    {PatternKind::kSymbol, "÷=", kCompoundReason},
    {PatternKind::kSymbol, "+=", kCompoundReason},
    {PatternKind::kSymbol, "-=", kCompoundReason},
    {PatternKind::kSymbol, "*=", kCompoundReason},
    {PatternKind::kSymbol, "/=", kCompoundReason},
    {PatternKind::kSymbol, "%=", kCompoundReason},
    {PatternKind::kSymbol, "&=", kCompoundReason},
    {PatternKind::kSymbol, "|=", kCompoundReason},
    {PatternKind::kSymbol, "^=", kCompoundReason},

    // <math.h>
    {PatternKind::kCall, "acos", kLibraryReason},
    {PatternKind::kCall, "acosf", kLibraryReason},
    {PatternKind::kCall, "acosl", kLibraryReason},
    {PatternKind::kCall, "asin", kLibraryReason},
    {PatternKind::kCall, "asinf", kLibraryReason},
    {PatternKind::kCall, "asinl", kLibraryReason},
    {PatternKind::kCall, "atan", kLibraryReason},
    {PatternKind::kCall, "atanf", kLibraryReason},
    {PatternKind::kCall, "atanl", kLibraryReason},
    {PatternKind::kCall, "atan2", kLibraryReason},
    {PatternKind::kCall, "atan2f", kLibraryReason},
    {PatternKind::kCall, "atan2l", kLibraryReason},
    {PatternKind::kCall, "ceil", kLibraryReason},
    {PatternKind::kCall, "ceilf", kLibraryReason},
    {PatternKind::kCall, "ceill", kLibraryReason},
    {PatternKind::kCall, "cos", kLibraryReason},
    {PatternKind::kCall, "cosl", kLibraryReason},
    {PatternKind::kCall, "cosh", kLibraryReason},
    {PatternKind::kCall, "coshf", kLibraryReason},
    {PatternKind::kCall, "coshl", kLibraryReason},
    {PatternKind::kCall, "exp", kLibraryReason},
    {PatternKind::kCall, "expf", kLibraryReason},
    {PatternKind::kCall, "expl", kLibraryReason},
    {PatternKind::kCall, "fabs", kLibraryReason},
    {PatternKind::kCall, "fabsf", kLibraryReason},
    {PatternKind::kCall, "fabsl", kLibraryReason},
    {PatternKind::kCall, "floor", kLibraryReason},
    {PatternKind::kCall, "floorf", kLibraryReason},
    {PatternKind::kCall, "floorl", kLibraryReason},
    {PatternKind::kCall, "fmax", kLibraryReason},
    {PatternKind::kCall, "fmaxf", kLibraryReason},
    {PatternKind::kCall, "fmin", kLibraryReason},
    {PatternKind::kCall, "fminf", kLibraryReason},
    {PatternKind::kCall, "fmod", kLibraryReason},
    {PatternKind::kCall, "fmodf", kLibraryReason},
    {PatternKind::kCall, "fmodl", kLibraryReason},
    {PatternKind::kCall, "hypot", kLibraryReason},
    {PatternKind::kCall, "hypotf", kLibraryReason},
    {PatternKind::kCall, "log", kLibraryReason},
    {PatternKind::kCall, "logf", kLibraryReason},
    {PatternKind::kCall, "logl", kLibraryReason},
    {PatternKind::kCall, "log10", kLibraryReason},
    {PatternKind::kCall, "log10f", kLibraryReason},
    {PatternKind::kCall, "log10l", kLibraryReason},
    {PatternKind::kCall, "pow", kLibraryReason},
    {PatternKind::kCall, "powf", kLibraryReason},
    {PatternKind::kCall, "powl", kLibraryReason},
    {PatternKind::kCall, "round", kLibraryReason},
    {PatternKind::kCall, "roundf", kLibraryReason},
    {PatternKind::kCall, "sin", kLibraryReason},
    {PatternKind::kCall, "sinl", kLibraryReason},
    {PatternKind::kCall, "sinh", kLibraryReason},
    {PatternKind::kCall, "sinhf", kLibraryReason},
    {PatternKind::kCall, "sinhl", kLibraryReason},
    {PatternKind::kCall, "sqrt", kLibraryReason},
    {PatternKind::kCall, "sqrtl", kLibraryReason},
    {PatternKind::kCall, "tan", kLibraryReason},
    {PatternKind::kCall, "tanf", kLibraryReason},
    {PatternKind::kCall, "tanl", kLibraryReason},
    {PatternKind::kCall, "tanh", kLibraryReason},
    {PatternKind::kCall, "tanhf", kLibraryReason},
    {PatternKind::kCall, "tanhl", kLibraryReason},
    {PatternKind::kCall, "trunc", kLibraryReason},
    {PatternKind::kCall, "truncf", kLibraryReason},
    // <stdio.h>
    {PatternKind::kCall, "printf", kLibraryReason},
    {PatternKind::kCall, "fprintf", kLibraryReason},
    {PatternKind::kCall, "sprintf", kLibraryReason},
    {PatternKind::kCall, "snprintf", kLibraryReason},
    {PatternKind::kCall, "vprintf", kLibraryReason},
    {PatternKind::kCall, "vfprintf", kLibraryReason},
    {PatternKind::kCall, "vsprintf", kLibraryReason},
    {PatternKind::kCall, "vsnprintf", kLibraryReason},
    {PatternKind::kCall, "scanf", kLibraryReason},
    {PatternKind::kCall, "fscanf", kLibraryReason},
    {PatternKind::kCall, "sscanf", kLibraryReason},
    {PatternKind::kCall, "puts", kLibraryReason},
    {PatternKind::kCall, "fputs", kLibraryReason},
    {PatternKind::kCall, "gets", kLibraryReason},
    {PatternKind::kCall, "fgets", kLibraryReason},
    {PatternKind::kCall, "putchar", kLibraryReason},
    {PatternKind::kCall, "getchar", kLibraryReason},
    {PatternKind::kCall, "putc", kLibraryReason},
    {PatternKind::kCall, "getc", kLibraryReason},
    {PatternKind::kCall, "fputc", kLibraryReason},
    {PatternKind::kCall, "fgetc", kLibraryReason},
    {PatternKind::kCall, "fopen", kLibraryReason},
    {PatternKind::kCall, "fclose", kLibraryReason},
    {PatternKind::kCall, "fread", kLibraryReason},
    {PatternKind::kCall, "fwrite", kLibraryReason},
    {PatternKind::kCall, "fseek", kLibraryReason},
    {PatternKind::kCall, "ftell", kLibraryReason},
    {PatternKind::kCall, "rewind", kLibraryReason},
    {PatternKind::kCall, "fflush", kLibraryReason},
    {PatternKind::kCall, "feof", kLibraryReason},
    {PatternKind::kCall, "ferror", kLibraryReason},
    {PatternKind::kCall, "perror", kLibraryReason},
    {PatternKind::kCall, "remove", kLibraryReason},
    {PatternKind::kCall, "rename", kLibraryReason},
    // <stdlib.h>
    {PatternKind::kCall, "malloc", kLibraryReason},
    {PatternKind::kCall, "calloc", kLibraryReason},
    {PatternKind::kCall, "realloc", kLibraryReason},
    {PatternKind::kCall, "free", kLibraryReason},
    {PatternKind::kCall, "abs", kLibraryReason},
    {PatternKind::kCall, "labs", kLibraryReason},
    {PatternKind::kCall, "llabs", kLibraryReason},
    {PatternKind::kCall, "div", kLibraryReason},
    {PatternKind::kCall, "atoi", kLibraryReason},
    {PatternKind::kCall, "atol", kLibraryReason},
    {PatternKind::kCall, "atoll", kLibraryReason},
    {PatternKind::kCall, "atof", kLibraryReason},
    {PatternKind::kCall, "strtol", kLibraryReason},
    {PatternKind::kCall, "strtoul", kLibraryReason},
    {PatternKind::kCall, "strtod", kLibraryReason},
    {PatternKind::kCall, "strtof", kLibraryReason},
    {PatternKind::kCall, "rand", kLibraryReason},
    {PatternKind::kCall, "srand", kLibraryReason},
    {PatternKind::kCall, "exit", kLibraryReason},
    {PatternKind::kCall, "abort", kLibraryReason},
    {PatternKind::kCall, "atexit", kLibraryReason},
    {PatternKind::kCall, "qsort", kLibraryReason},
    {PatternKind::kCall, "bsearch", kLibraryReason},
    {PatternKind::kCall, "getenv", kLibraryReason},
    {PatternKind::kCall, "system", kLibraryReason},
    // <string.h>
    {PatternKind::kCall, "strlen", kLibraryReason},
    {PatternKind::kCall, "strcpy", kLibraryReason},
    {PatternKind::kCall, "strncpy", kLibraryReason},
    {PatternKind::kCall, "strcat", kLibraryReason},
    {PatternKind::kCall, "strncat", kLibraryReason},
    {PatternKind::kCall, "strcmp", kLibraryReason},
    {PatternKind::kCall, "strncmp", kLibraryReason},
    {PatternKind::kCall, "strchr", kLibraryReason},
    {PatternKind::kCall, "strrchr", kLibraryReason},
    {PatternKind::kCall, "strstr", kLibraryReason},
    {PatternKind::kCall, "strtok", kLibraryReason},
    {PatternKind::kCall, "strspn", kLibraryReason},
    {PatternKind::kCall, "strcspn", kLibraryReason},
    {PatternKind::kCall, "strpbrk", kLibraryReason},
    {PatternKind::kCall, "strdup", kLibraryReason},
    {PatternKind::kCall, "strerror", kLibraryReason},
    {PatternKind::kCall, "memcpy", kLibraryReason},
    {PatternKind::kCall, "memmove", kLibraryReason},
    {PatternKind::kCall, "memset", kLibraryReason},
    {PatternKind::kCall, "memcmp", kLibraryReason},
    {PatternKind::kCall, "memchr", kLibraryReason},
};

// The findings for an E text, in line order, at most one per line.
// header_size is the byte length of the header part at the front of e_text
// (ConvertedSource::header), so that the rule for an untranslated parameter
// sees which lines came from the function head. Lines end with CR LF; the
// last line may lack it. Every view of a finding points into e_text.
// Linear in the size of e_text.
//
// Example: for a ConvertedSource r and std::string e = r.header + r.body,
// FindUntranslated(e, r.header.size()).
[[nodiscard]] std::vector<Finding> FindUntranslated(std::string_view e_text,
                                                    std::size_t header_size);

// Where a scan of an E text by FindNextUntranslated stands.
struct UntranslatedScan {
  std::size_t next = 0;  // byte index where the next line to read begins
  std::size_t line = 0;  // lines read so far
};

// The findings one at a time, for a caller that writes each out as it comes
// and keeps no list: the first finding on a line at or after scan, which is
// moved past that line; nullopt once the text has no more. e_text and
// header_size are as for FindUntranslated, the same on every call.
//
// Example: UntranslatedScan scan;
//          while (auto f = FindNextUntranslated(e, header_size, scan)) ...
[[nodiscard]] std::optional<Finding> FindNextUntranslated(
    std::string_view e_text, std::size_t header_size, UntranslatedScan& scan);

// The same as FindNextUntranslated with a header_size of 0, for a text that
// is mostly declarations as the statement stage writes them, such as those
// in front of a body's statements: a line ".局部变量 x,小数型" whose name
// is a plain identifier is passed at once. The findings are the same for
// any text; only the speed differs (a declaration is read about seven
// times as fast, any other line a little slower).
[[nodiscard]] std::optional<Finding> FindNextUntranslatedInDeclarations(
    std::string_view e_text, UntranslatedScan& scan);

// One finding as a compiler-style note: "FILE:LINE: note: REASON 'PIECE': TEXT"
// without a line break. Example: "-:19: note: C control word 'for': for (k=1".
[[nodiscard]] std::string FormatFinding(std::string_view file,
                                        const Finding& finding);
// The same note appended to out, for writing many notes into one buffer
// that is reused: no string is built per note.
void AppendFinding(std::string_view file, const Finding& finding,
                   std::string& out);
// The same note written at `at`, which has room for FindingSize bytes;
// returns its end. For a caller that makes room for many notes at once.
// Example: char* end = WriteFinding("a.c", finding, at);
char* WriteFinding(std::string_view file, const Finding& finding, char* at);
// The size of that note.
[[nodiscard]] std::size_t FindingSize(std::string_view file, const Finding& finding);

}  // namespace c2e

#endif  // C2E_ENGINE_DIAGNOSTICS_H_
