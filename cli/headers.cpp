/*
 * Gathers, for the full translation, the headers reached through quoted includes: a Reader walks
 * the text depth first and looks each name up in the including file's folder, then in the -I
 * folders in order. What it reads becomes UTF-8 text with CR LF breaks, and each normalized path
 * is recorded once. A header's own includes are read before it is appended, so headers it depends
 * on come first in the result. Names found nowhere, or that are not text in the encoding, go to
 * the missing list once each.
 */
#include "cli/headers.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "cli/filter_io.h"
#include "cli/gbk.h"

namespace c2e::cli {
namespace {

// A compiler's limit on nesting is 200; a chain deeper than that is a loop
// of headers that some guard would have stopped.
constexpr int kMaxDepth = 200;

// The header's bytes as UTF-8 text with CR LF line breaks.
std::optional<std::string> AsText(std::optional<std::string> bytes, Encoding encoding) {
  // A file that cannot be read, or in which FindNulByte finds a NUL byte, is not text, so its name
  // ends up among the missing ones.
  if (!bytes || FindNulByte(*bytes)) return std::nullopt;
  // A GBK header that begins with a UTF-8 BOM is read as UTF-8 instead.
  if (encoding == Encoding::kGbk && !StartsWithUtf8Bom(*bytes)) {
    Conversion decoded = DecodeGbk(*bytes);
    if (decoded.error_offset) return std::nullopt;
    *bytes = std::move(decoded.text);
  } else {
    // A truthy result from ValidateUtf8 is a failure, and the header is refused.
    if (ValidateUtf8(*bytes)) return std::nullopt;
    DropUtf8Bom(*bytes);
  }
  NormalizeLineBreaks(*bytes);
  return bytes;
}

class Reader {
 public:
  Reader(const std::vector<std::string>& folders, Encoding encoding, const ReadFile& read)
      : folders_(folders), encoding_(encoding), read_(read) {}

  // The headers that text includes, found first in its own folder.
  void Includes(std::string_view text, const std::string& folder, int depth) {
    for (const std::string& name : QuotedIncludes(text, defines_)) {
      // The check is made per name, so at depth 200 each include of this text is dropped without
      // being listed as missing.
      if (depth >= kMaxDepth) return;
      std::optional<std::string> found;
      std::string path;
      // The including file's folder is tried first; an empty folder means the current one, where
      // the bare name is used as the path.
      std::vector<std::string> places{folder};
      places.insert(places.end(), folders_.begin(), folders_.end());
      for (const std::string& place : places) {
        // A separator is added only when the place lacks one, so "inc" and "inc/" lead to the same
        // path.
        path = NormalPath(place.empty() || place.ends_with('/') || place.ends_with('\\')
                              ? place + name
                              : place + "/" + name);
        // A path already in seen_, whether read already or still being read higher up, counts as
        // found without another read; found is set empty only to mark the hit.
        if (const auto first = seen_.find(path); first != seen_.end()) {
          // Example: v.h included as "v.h" and later as "../src/v.h" reaches one path, and the
          // second spelling goes into also_named, once.
          if (first->second != name && named_.insert(name).second) result_.also_named.push_back(name);
          found.emplace();
          break;
        }
        // The first place whose file reads and decodes wins, and later places are not tried.
        found = AsText(read_(path), encoding_);
        if (found) break;
      }
      if (!found) {
        if (missing_.insert(name).second) result_.missing.push_back(name);
        continue;
      }
      // A hit in seen_ makes emplace fail here, which skips the header; a new path is entered
      // before the recursion, so a header that includes itself is stopped by the seen_ check.
      if (!seen_.emplace(path, name).second) continue;  // read already, or being read
      // Recursing before push_back puts a header's own headers ahead of it in result_.read.
      Includes(*found, FolderOf(path), depth + 1);
      result_.read.push_back({name, std::move(*found)});
    }
  }

  // Moves the result out; call it once, after Includes.
  FullHeaders Take() { return std::move(result_); }

 private:
  const std::vector<std::string>& folders_;
  Encoding encoding_;
  const ReadFile& read_;
  std::string defines_;  // the #define lines read so far
  std::unordered_map<std::string, std::string> seen_;  // path -> the name it was first read under
  std::unordered_set<std::string> missing_;
  std::unordered_set<std::string> named_;  // names in result_.also_named
  FullHeaders result_;
};

}  // namespace

std::string FolderOf(const std::string& path) {
  // The cut keeps the separator, so FolderOf("a\\b.h") is "a\\".
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// A leading ".." is kept on a relative path and dropped at the root of an absolute one:
// "../a/../b" gives "../b", "/../x" gives "/x".
std::string NormalPath(const std::string& path) {
  std::string unified = path;
  for (char& c : unified) {
    if (c == '\\') c = '/';
  }
  const bool absolute = unified.starts_with('/');
  std::vector<std::string> steps;
  std::size_t at = 0;
  // Using <= also takes the step after the last slash; after a trailing slash that step is empty
  // and is skipped.
  while (at <= unified.size()) {
    std::size_t next = unified.find('/', at);
    if (next == std::string::npos) next = unified.size();
    const std::string step = unified.substr(at, next - at);
    if (step == "..") {
      if (!steps.empty() && steps.back() != "..") {
        steps.pop_back();
      } else if (!absolute) {
        steps.push_back(step);
      }
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    at = next + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < steps.size(); ++i) out += (i > 0 ? "/" : "") + steps[i];
  return out;
}

FullHeaders ReadHeaders(std::string_view source, const std::string& file,
                        const std::vector<std::string>& folders, Encoding encoding,
                        const ReadFile& read) {
  Reader reader(folders, encoding, read);
  // For standard input the file is empty and FolderOf gives "", so its includes are first looked
  // up by their bare names.
  reader.Includes(source, FolderOf(file), 0);
  return reader.Take();
}

}  // namespace c2e::cli
