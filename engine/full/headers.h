// The headers of a whole file, as the caller hands them to the full
// translation: the engine reads no files, so the caller finds each
// "#include "NAME"" (QuotedIncludes tells which the text has), reads it and
// its own includes, and passes their texts here. What they define (data
// types, constants, globals declared in them, typedefs) is known to the
// translation of the file; only what the file's text names is written, and
// no function of a header is translated.
//
// Example: for "#include "vec.h"\r\nfloat Len(Vec v) { ... }" a caller gives
// {read = {{"vec.h", text of vec.h}}, missing = {}}; the E text then has the
// data type Vec from vec.h and "' #include "vec.h"" as a comment line.
#ifndef C2E_ENGINE_FULL_HEADERS_H_
#define C2E_ENGINE_FULL_HEADERS_H_

#include <string>
#include <string_view>
#include <vector>

namespace c2e {

struct FullHeader {
  std::string name;  // as the "#include" line names it: "vec.h", "sub/defs.h"
  std::string text;  // UTF-8, CR LF line breaks
};

struct FullHeaders {
  // Each header once, in the order a compiler meets them, a header after
  // the ones it includes.
  std::vector<FullHeader> read;
  // The names of "#include" lines that found no file, each once.
  std::vector<std::string> missing;
  // Names of "#include" lines that found a header of `read` under another
  // name ("box2d/math.h" of the file, "math.h" of a header beside it).
  std::vector<std::string> also_named;
};

// The names of the "#include "NAME"" lines of text that a compiler run with
// no options reads (not those in a branch of "#if 0"), in order; "#include
// <...>" lines are the C library's and not among them.
// Example: QuotedIncludes("#include <math.h>\r\n#include \"a.h\"\r\n") is {"a.h"}.
[[nodiscard]] std::vector<std::string> QuotedIncludes(std::string_view text);
// The same, with the "#define" and "#undef" lines of the texts read before
// it (a file's, then its headers') in defines, which text's compiled ones
// are added to: "#ifdef JPEG_INTERNALS" in a header sees the file's define.
[[nodiscard]] std::vector<std::string> QuotedIncludes(std::string_view text, std::string& defines);

// The name of one "#include "NAME"" directive line, or empty.
// Example: QuotedIncludeName("#  include \"sub/a.h\" // x") is "sub/a.h".
[[nodiscard]] std::string_view QuotedIncludeName(std::string_view directive);

}  // namespace c2e

#endif  // C2E_ENGINE_FULL_HEADERS_H_
