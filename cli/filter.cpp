#include "cli/filter.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/batch.h"
#include "cli/filter_io.h"
#include "cli/platform.h"
#include "engine/diagnostics.h"
#include "engine/full/full.h"
#include "cli/headers.h"
#include "engine/pipeline.h"
#include "engine/scratch.h"
#include "engine/text.h"

namespace c2e::cli {
namespace {

// Reading in pieces of at most this size keeps the zero-filled, not yet read
// part of the buffer small, and still in the cache when the read fills it;
// past the expected end only a small probe is read.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;
constexpr std::size_t kReadProbe = std::size_t{64} << 10;

// From this size on the input is checked, converted and noted on two
// threads: below it, starting a thread, and the memory arena it makes,
// costs more than it saves.
constexpr std::size_t kTwoThreadsFrom = std::size_t{1} << 20;

bool IsStandardStream(const std::string& name) { return name.empty() || name == "-"; }

// Frees the memory of a buffer that is no longer needed, so that the next
// step's buffers do not stack up on top of it.
void Release(std::string& buffer) { std::string().swap(buffer); }

// The threads here wait on a mutex and a condition variable, not on
// std::atomic::wait or std::latch: GCC 12's libstdc++ can miss a wake-up
// where the system has no futex (mingw-w64), and c2e.exe hung for good.

// Runs an InputCheck on a second thread over a buffer that is being read
// into, a piece behind the reading, so that each piece is checked while it
// is still in the cache and the checks take no time of their own: on 64 MB
// they took about 25 ms after the reading, on cold memory.
class CheckAlongside {
 public:
  // data stays where it is until Stop.
  CheckAlongside(InputCheck& check, const char* data)
      : thread_([this, &check, data] { Run(check, data); }) {}
  ~CheckAlongside() { Stop(); }
  CheckAlongside(const CheckAlongside&) = delete;
  CheckAlongside& operator=(const CheckAlongside&) = delete;

  // data[0, size) has been read.
  void Arrived(std::size_t size) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      arrived_ = size;
    }
    changed_.notify_one();
  }
  // Waits until what has arrived is checked; the check is then the caller's.
  void Stop() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }

 private:
  void Run(InputCheck& check, const char* data) {
    std::size_t seen = 0;
    for (;;) {
      std::size_t size = 0;
      bool stop = false;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || arrived_ != seen; });
        size = arrived_;
        stop = stop_;
      }
      if (size != seen) check.Check(std::string_view(data, size), false);
      if (stop) return;
      seen = size;
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t arrived_ = 0;  // data[0, arrived_) has been read
  bool stop_ = false;
  std::jthread thread_;  // last: the state is ready before it starts
};

// Reads everything into one buffer, and checks it on the way (InputCheck).
// The buffer is given a quarter more room than a regular file needs, so
// that turning its LFs into CR LF usually fits in place; memory that is
// never written costs nothing.
bool ReadAll(InputFile& file, std::string& bytes, InputCheck& check) {
  const auto size = static_cast<std::size_t>(file.ExpectedSize());
  // In huge pages where the system has them: once converted, the buffer
  // serves the notes too.
  ReserveText(bytes, size + size / 4 + kReadProbe);
  std::optional<CheckAlongside> alongside;
  if (size >= kTwoThreadsFrom) alongside.emplace(check, bytes.data());
  for (;;) {
    if (bytes.size() == bytes.capacity()) {
      // The file has grown: the buffer moves, and the check comes back here.
      if (alongside) alongside.reset();
      ReserveText(bytes, bytes.capacity() * 2);
    }
    const std::size_t old_size = bytes.size();
    const std::size_t wanted = old_size < size ? size - old_size : kReadProbe;
    const std::size_t room = std::min({bytes.capacity() - old_size, kReadPiece, wanted});
    bytes.resize(old_size + room);
    const std::optional<std::size_t> got = file.Read(bytes.data() + old_size, room);
    bytes.resize(old_size + got.value_or(0));
    if (!got) return false;
    if (*got == 0) break;
    if (alongside) {
      alongside->Arrived(bytes.size());
    } else {
      check.Check(bytes, false);
    }
  }
  alongside.reset();
  check.Check(bytes, true);
  return true;
}

std::string Offset(std::size_t offset) { return std::to_string(offset); }

// A header of the full translation, read as the input is; nothing for a
// folder or a file that cannot be read.
std::optional<std::string> ReadHeader(const std::string& path) {
  if (IsDirectory(path)) return std::nullopt;
  InputFile file;
  if (file.Open(path)) return std::nullopt;
  std::string bytes;
  InputCheck check;
  if (!ReadAll(file, bytes, check)) return std::nullopt;
  return bytes;
}

// The input as UTF-8 text with CR LF line breaks, or nothing after reporting
// why it cannot be converted. bytes is consumed.
// check has seen all of bytes.
std::optional<std::string> PrepareSource(std::string& bytes, Encoding encoding,
                                         const std::string& name, const InputCheck& check) {
  // Binary files usually break the encoding too; the NUL byte names the
  // real problem.
  if (const auto nul = check.NulByte()) {
    ReportError(name + ": binary input (a NUL byte at byte offset " + Offset(*nul) +
                "); c2e converts C source text");
    return std::nullopt;
  }
  if (encoding == Encoding::kUtf8) {
    if (const auto bad = check.InvalidUtf8()) {
      ReportError(name + ": not valid UTF-8 at byte offset " + Offset(*bad) +
                  "; if the file is GBK, use --encoding gbk");
      return std::nullopt;
    }
    DropUtf8Bom(bytes);
    // The mark holds no LF, so the count made while reading still holds.
    NormalizeLineBreaks(bytes, check.LoneLineFeeds());
    return std::move(bytes);
  }
  // EF BB BF happens to be valid GBK, but no GBK source starts with it:
  // it is a UTF-8 file, and decoding it as GBK would garble it quietly.
  if (StartsWithUtf8Bom(bytes)) {
    ReportError(name +
                ": starts with a UTF-8 byte-order mark, so it is not GBK; use --encoding utf-8");
    return std::nullopt;
  }
  Conversion decoded = DecodeGbk(bytes);
  Release(bytes);
  if (decoded.error_offset) {
    ReportError(name + ": not valid GBK at byte offset " + Offset(*decoded.error_offset) +
                "; if the file is UTF-8, use --encoding utf-8");
    return std::nullopt;
  }
  NormalizeLineBreaks(decoded.text);
  return std::move(decoded.text);
}

// Re-encodes one part of the result for the output, or reports why not.
bool FinishPart(std::string& part, const FilterOptions& options, const std::string& name) {
  if (options.line_breaks == LineBreaks::kLf) ConvertCrLfToLf(part);
  if (options.encoding == Encoding::kUtf8) return true;
  Conversion encoded = EncodeGbk(part);
  if (encoded.error_offset) {
    char code_point[16];
    std::snprintf(code_point, sizeof code_point, "%04x",
                  static_cast<unsigned>(encoded.unrepresentable));
    ReportError(name + ": the result holds U+" + code_point +
                ", which GBK cannot represent; use --encoding utf-8");
    return false;
  }
  part = std::move(encoded.text);
  return true;
}

// The notes on what was left untranslated, one line each and a summary
// line, ready for standard error; empty when there is nothing to note.
struct Untranslated {
  std::size_t count = 0;
  std::string notes;
  std::string more_notes;  // printed after notes; kept apart, which saves a copy
};

// The closing line of the notes: how many lines were left untranslated.
void AppendSummary(const std::string& name, std::size_t count, std::string& notes) {
  notes.append("c2e: ").append(name).append(": ");
  notes.append(std::to_string(count));
  notes.append(count == 1 ? " line" : " lines").append(" left untranslated\n");
}

// The notes of the full translation, in the same form and with the same
// summary line, which counts the notes on lines kept as C.
Untranslated NoteFull(const FullConversion& full, const std::string& name, bool quiet) {
  Untranslated result;
  result.count = static_cast<std::size_t>(
      std::count_if(full.notes.begin(), full.notes.end(), [](const FullNote& note) { return note.kept; }));
  if (quiet || full.notes.empty()) return result;
  std::size_t line = 1, at = 0;
  for (const FullNote& note : full.notes) {
    while (line < note.line && at < full.text.size()) {
      at = full.text.find('\n', at);
      at = at == std::string::npos ? full.text.size() : at + 1;
      ++line;
    }
    const std::size_t end = std::min(full.text.find("\r\n", at), full.text.size());
    result.notes.append(FormatFullNote(name, note, std::string_view(full.text).substr(at, end - at)));
    result.notes.push_back('\n');
  }
  AppendSummary(name, result.count, result.notes);
  return result;
}

// Converts source in two parts at once when it is large and can be cut
// (FindPartBoundary), the second part on a thread of its own, each part
// with its own scratch; false when it cannot. On 64 MB of the grown sample
// the conversion takes about half the wall-clock time of one thread.
bool ConvertOnTwoThreads(std::string_view source, TextInParts& parts,
                         ScratchBuffers (&scratch)[2]) {
  if (source.size() < kTwoThreadsFrom) return false;
  const SourceParts split = SplitSource(source);
  const std::size_t boundary = FindPartBoundary(split, source.size() / 2);
  if (boundary == 0) return false;
  std::exception_ptr failure;
  {
    std::jthread second([&] {
      try {
        ConvertSecondPart(split, boundary, scratch[1], parts);
      } catch (...) {
        failure = std::current_exception();
      }
    });
    ConvertFirstPart(split, boundary, scratch[0], parts);
  }
  if (failure) std::rethrow_exception(failure);
  return true;
}

// Makes the declarations of a text converted in parts (TextInParts) on a
// second thread, a piece ahead of the one being written, for
// TextInParts::WriteTo: a body of "float x;" gives 3.4 bytes of them per
// byte of source, and writing them waited for each piece to be made. With
// -q, 64 MB of "float x;" took 289.6 ms so, 314.6 ms with the declarations
// made on the writing thread (medians of 11 runs taken in turns). Not
// while the notes are made: the second thread notes the statements then,
// and a third was slower on two cores (387.8 against 343.3 ms).
class DeclarationsAhead {
 public:
  explicit DeclarationsAhead(const TextInParts& parts)
      : names_{parts.second_names, parts.first_names}, thread_([this] { Run(); }) {}
  ~DeclarationsAhead() { Stop(); }
  DeclarationsAhead(const DeclarationsAhead&) = delete;
  DeclarationsAhead& operator=(const DeclarationsAhead&) = delete;

  // Whether a text's declarations are worth a thread: at least a few pieces.
  static bool WorthIt(const TextInParts& parts) {
    constexpr std::size_t kFrom = std::size_t{4} << 20;
    return parts.first_declarations.size + parts.second_declarations.size >= kFrom;
  }

  // The next piece, valid until the next call; empty at the end.
  std::string_view Next() {
    std::unique_lock lock(mutex_);
    if (taken_) {
      full_[reading_] = false;
      reading_ ^= 1;
      taken_ = false;
      changed_.notify_all();
    }
    changed_.wait(lock, [this] { return full_[reading_] || done_; });
    if (!full_[reading_]) {
      if (failure_) std::rethrow_exception(failure_);
      return {};
    }
    taken_ = true;
    return made_[reading_];
  }

  // Ends the making early; Next is not called after this.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    std::size_t slot = 0;
    try {
      for (std::string_view names : names_) {
        while (!names.empty()) {
          {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !full_[slot] || stop_; });
            if (stop_) return;
          }
          const std::string_view piece = NextDeclarations(names, buffers_[slot]);
          {
            std::lock_guard lock(mutex_);
            made_[slot] = piece;
            full_[slot] = true;
          }
          changed_.notify_all();
          slot ^= 1;
        }
      }
    } catch (...) {
      std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
  }

  const std::string_view names_[2];  // in the order they are written
  std::string buffers_[2];
  std::mutex mutex_;
  std::condition_variable changed_;
  // Under mutex_: which buffers hold a piece not yet written, and the piece.
  bool full_[2] = {};
  std::string_view made_[2];
  std::size_t reading_ = 0;  // the buffer Next gives from
  bool taken_ = false;       // whether Next gave reading_'s piece out
  bool done_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::jthread thread_;  // last: the state is ready before it starts
};

// parts.WriteTo, with the declarations made ahead where there are many.
bool WriteParts(const TextInParts& parts,
                const std::function<bool(std::string_view, TextPiece)>& write) {
  if (!DeclarationsAhead::WorthIt(parts)) {
    std::string buffer;
    return parts.WriteTo(write, buffer);
  }
  DeclarationsAhead ahead(parts);
  return parts.WriteTo(write, [&ahead] { return ahead.Next(); });
}

// One stretch of a text being noted: whole lines, the header's lines among
// them when it is the first, or the declarations in front of a part's
// statements.
struct Stretch {
  std::string_view text;
  std::size_t header_size = 0;
  bool declarations = false;
};

// The next finding of a stretch, as FindNextUntranslated gives it.
std::optional<Finding> FindNextIn(const Stretch& stretch, UntranslatedScan& scan) {
  return stretch.declarations ? FindNextUntranslatedInDeclarations(stretch.text, scan)
                              : FindNextUntranslated(stretch.text, stretch.header_size, scan);
}

// Notes a stretch into `into`; lines_before is the number of lines in front
// of it. Returns the number of lines in front of what follows it.
std::size_t NoteStretch(const Stretch& stretch, std::size_t lines_before, const std::string& name,
                        bool quiet, Untranslated& into) {
  // One finding at a time, appended to one buffer that has room for notes as
  // long as the text, more than C code gives in practice: pages that are
  // never written cost no memory.
  if (!quiet) ReserveText(into.notes, stretch.text.size());
  UntranslatedScan scan;
  while (auto finding = FindNextIn(stretch, scan)) {
    ++into.count;
    if (quiet) continue;
    finding->line += lines_before;
    AppendFinding(name, *finding, into.notes);
    into.notes.push_back('\n');
  }
  return lines_before + scan.line;
}

// The notes of one converted text, with the summary line after them.
Untranslated NoteUntranslated(std::string_view e_text, std::size_t header_size,
                              const std::string& name, bool quiet) {
  Untranslated result;
  NoteStretch({e_text, header_size}, 0, name, quiet, result);
  if (quiet || result.count == 0) return result;
  AppendSummary(name, result.count, result.notes);
  return result;
}

// The statements of a text, cut at line starts into chunks of about
// kChunk bytes, noted by two threads at once, each taking the next chunk
// as it is done with one: so both stay busy to the end, however fast each
// of them runs. (A fixed share for each, a quarter of the text for one and
// the rest for the other, left the writing thread idle for 74 of the 113 ms
// of noting 64 MB of the grown sample, on a shared 2-core VM whose second
// core ran at 0.6 times the first's speed.) A chunk's lines are counted,
// quickly, before it is noted, and the next chunk's first line number is
// then known.
//
// Each thread formats its notes into a region of its own, part of the
// spent source's buffer, whose pages are in memory already. The writing
// thread prints them, in order, as soon as a chunk and every chunk before
// it are noted, between chunks of its own. Printed all at the end, they
// took 12 to 15 ms of a 64 MB run with the other thread idle; printed so,
// the run took 200 ms against 212, and 169 against 173, in alternating
// runs with the program that printed them at the end (medians of 21).
class ChunkedNoting {
 public:
  ChunkedNoting(std::vector<std::string_view> chunks, std::size_t lines_before,
                const std::string& name, bool quiet)
      : chunks_(std::move(chunks)),
        lines_before_(chunks_.size() + 1),
        pieces_(chunks_.size()),
        name_(name),
        quiet_(quiet) {
    lines_before_[0] = lines_before;
  }

  // Cuts text into chunks at line starts, onto chunks.
  static void Cut(std::string_view text, std::vector<std::string_view>& chunks) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    while (!text.empty()) {
      std::size_t end = text.size();
      if (end > kChunk) {
        const std::size_t line_end = text.find("\r\n", kChunk);
        if (line_end != std::string_view::npos) end = line_end + 2;
      }
      chunks.push_back(text.substr(0, end));
      text.remove_prefix(end);
    }
  }

  // Sets the memory that the threads format their notes into (regions 0
  // and 1); its content is written over. Before any Work. Thread 1 begins
  // noting at once and thread 0 only once the text is written, so thread 1
  // notes more, most of it when the writing is slow: it takes three
  // quarters. Halves let thread 1's notes of 64 MB of the grown sample
  // outgrow their region in runs on cold memory, whose peak memory then
  // rose from 1.04 to up to 1.36 times input and output.
  void SetMemory(std::string&& memory) {
    memory_ = std::move(memory);
    const std::size_t quarter = memory_.size() / 4;
    regions_[0] = {memory_.data(), 0, quarter, {}};
    regions_[1] = {memory_.data() + quarter, 0, memory_.size() - quarter, {}};
  }

  // Notes chunks into the region numbered `buffer` until none is left.
  void Work(std::size_t buffer) {
    while (NoteNext(buffer)) {
    }
  }

  // Work, printing the notes in order meanwhile and then to the end.
  void WorkAndPrint(std::size_t buffer) {
    do {
      PrintNoted();
    } while (NoteNext(buffer));
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] {
          return printed_ == chunks_.size() || pieces_[printed_].noted || failed_;
        });
        if (printed_ == chunks_.size() || failed_) return;
      }
      PrintNoted();
    }
  }

  // No chunk is taken from now on.
  void Stop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    next_ = chunks_.size();
  }

  // The other thread failed: WorkAndPrint waits for it no longer.
  void Fail() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      failed_ = true;
    }
    changed_.notify_all();
  }

  // Once every Work has returned: the number of notes.
  std::size_t Count() const {
    std::size_t count = 0;
    for (const Piece& piece : pieces_) count += piece.count;
    return count;
  }

 private:
  // A chunk's notes, in one of the buffers.
  struct Piece {
    std::size_t buffer = 0;
    std::size_t begin = 0;
    std::size_t size = 0;
    std::size_t count = 0;
    bool noted = false;
  };

  // Takes the next chunk and notes it; false when none is left.
  bool NoteNext(std::size_t buffer) {
    std::size_t k = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (next_ == chunks_.size()) return false;
      k = next_++;
    }
    const std::string_view chunk = chunks_[k];
    // Quiet, only the notes' number is wanted, not their lines.
    std::size_t before = 0;
    if (!quiet_) {
      const std::size_t lines = CountLineBreaks(chunk);
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return known_ > k; });
        before = lines_before_[k];
        lines_before_[k + 1] = before + lines;
        known_ = k + 2;
      }
      changed_.notify_all();
    }
    Region& notes = regions_[buffer];
    const std::size_t begin = notes.size;
    std::size_t count = 0;
    UntranslatedScan scan;
    while (auto finding = FindNextUntranslated(chunk, 0, scan)) {
      ++count;
      if (quiet_) continue;
      finding->line += before;
      const std::size_t most = name_.size() + finding->reason.size() + finding->piece.size() +
                               finding->text.size() + kNoteFrame;
      if (notes.capacity - notes.size < most) MakeRoom(buffer, most);
      char* const end = WriteFinding(name_, *finding, notes.data + notes.size);
      *end = '\n';
      notes.size = static_cast<std::size_t>(end + 1 - notes.data);
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      pieces_[k] = {buffer, begin, notes.size - begin, count, true};
    }
    changed_.notify_all();
    return true;
  }

  // What a note holds besides the name, the reason, the piece and the line's
  // text: ":", ": note: ", " '", "': ", the line number and the LF.
  static constexpr std::size_t kNoteFrame = 64;

  // Makes room in a region for `size` more bytes of notes. A region that
  // outgrows its part of the memory moves to memory of its own, twice its
  // size, under the lock that the printing holds too.
  void MakeRoom(std::size_t number, std::size_t size) {
    Region& notes = regions_[number];
    const std::size_t capacity = notes.size + std::max(size, notes.capacity);
    // Not set to zero: only what is written is read.
    auto own = std::make_unique_for_overwrite<char[]>(capacity);
    AdviseHugePages(own.get(), capacity);
    if (notes.size > 0) std::memcpy(own.get(), notes.data, notes.size);
    const std::lock_guard<std::mutex> lock(growing_[number]);
    notes.own = std::move(own);
    notes.data = notes.own.get();
    notes.capacity = capacity;
  }

  // Prints the notes of every chunk noted in order since the last call.
  void PrintNoted() {
    for (;;) {
      Piece piece;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (printed_ == chunks_.size() || !pieces_[printed_].noted) return;
        piece = pieces_[printed_++];
      }
      if (piece.size == 0) continue;
      const std::lock_guard<std::mutex> lock(growing_[piece.buffer]);
      WriteToStandardError(
          std::string_view(regions_[piece.buffer].data + piece.begin, piece.size));
    }
  }

  const std::vector<std::string_view> chunks_;
  std::mutex mutex_;  // guards what follows, up to growing_
  std::condition_variable changed_;
  std::size_t next_ = 0;                   // the next chunk to take
  std::vector<std::size_t> lines_before_;  // each chunk's; [0, known_) are known
  std::size_t known_ = 1;
  std::vector<Piece> pieces_;              // each chunk's notes
  std::size_t printed_ = 0;                // the chunks whose notes are printed
  bool failed_ = false;
  // A thread's notes: in its part of memory_, or in memory of its own once
  // they outgrew it.
  struct Region {
    char* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    std::unique_ptr<char[]> own;
  };
  // Held while a region moves, and while the writing thread prints from it.
  std::mutex growing_[2];
  std::string memory_;
  Region regions_[2];
  const std::string& name_;
  const bool quiet_;
};

// Writes a text converted in two parts (TextInParts) and notes it, with
// lines numbered as in the whole text. This thread writes the text and
// notes its header and declarations as they are written (a text of
// declarations is noted quickly, FindNextUntranslatedInDeclarations); a
// second thread notes the statements meanwhile. Once the text is written
// and committed, this thread prints the notes so far and joins the second
// thread, printing the rest as they come (ChunkedNoting). The threads
// format their notes into the spent source's buffer, whose pages are in
// memory already: fresh pages for the 33 MB of notes of 64 MB of the grown
// sample took 10 to 20 ms of CPU time (medians of 25 runs). Returns
// whether the text was written and committed; result then holds the number
// of notes, and the summary line to print.
bool WriteAndNoteParts(const TextInParts& parts, std::string& spent_source, OutputFile& output,
                       const std::string& name, bool quiet, Untranslated& result) {
  const std::string_view header = std::string_view(parts.first).substr(0, parts.header_size);
  const std::string_view first_statements = std::string_view(parts.first).substr(parts.header_size);
  const std::string_view second_statements = parts.second;
  std::vector<std::string_view> chunks;
  ChunkedNoting::Cut(first_statements, chunks);
  ChunkedNoting::Cut(second_statements, chunks);
  ChunkedNoting statements(
      std::move(chunks),
      CountLineBreaks(header) + parts.first_declarations.count + parts.second_declarations.count,
      name, quiet);
  // The spent source is written over with the notes: its pages are in
  // memory already.
  if (quiet) Release(spent_source);
  statements.SetMemory(std::move(spent_source));

  std::exception_ptr failure;
  bool written = false;
  {
    std::jthread second([&] {
      try {
        statements.Work(1);
      } catch (...) {
        failure = std::current_exception();
        statements.Fail();
      }
    });
    std::size_t lines = 0;
    std::string buffer;
    {
      // The second thread notes the statements meanwhile, which for a text
      // of many declarations is quickly done.
      std::jthread drop([&output] { output.DropReplacedCache(); });
      written = parts.WriteTo(
          [&](std::string_view piece, TextPiece kind) {
            if (kind != TextPiece::kStatements) {
              lines = NoteStretch({piece, kind == TextPiece::kHeader ? piece.size() : 0,
                                   kind == TextPiece::kDeclarations},
                                  lines, name, quiet, result);
            }
            return output.Write(piece);
          },
          buffer);
    }
    written = written && output.Commit();
    if (written) {
      // The file the text replaced is let go of meanwhile: when c2e is run
      // again over its own output, freeing the old text took 30 to 110 ms
      // of a 64 MB run.
      std::jthread release;
      if (!quiet) release = std::jthread([&output] { output.ReleaseReplaced(); });
      WriteToStandardError(result.notes);
      Release(result.notes);
      statements.WorkAndPrint(0);
    } else {
      statements.Stop();
    }
  }
  if (failure) std::rethrow_exception(failure);
  result.count += statements.Count();
  if (quiet || result.count == 0) return written;
  AppendSummary(name, result.count, result.more_notes);
  return written;
}

// Prints the notes of a committed text. From a megabyte of notes on, the
// file the text replaced is let go of on a second thread meanwhile: when
// c2e is run again over its own output, freeing the old text took 30 to
// 110 ms of a 64 MB run, about as long as printing its notes.
void PrintNotes(OutputFile& output, const Untranslated& untranslated) {
  constexpr std::size_t kReleaseAlongsideFrom = std::size_t{1} << 20;
  std::jthread release;
  if (untranslated.notes.size() + untranslated.more_notes.size() >= kReleaseAlongsideFrom) {
    release = std::jthread([&output] { output.ReleaseReplaced(); });
  }
  WriteToStandardError(untranslated.notes);
  WriteToStandardError(untranslated.more_notes);
}

// Writes a text converted on two threads, notes it meanwhile, and prints
// the notes once the text is written, as RunFilter does for one text.
int FinishInPieces(TextInParts& parts, std::string& spent_source, OutputFile& output,
                   const FilterOptions& options, const std::string& output_name,
                   const std::string& note_name) {
  bool written = false;
  Untranslated untranslated;
  if (!options.quiet || options.strict) {
    written = WriteAndNoteParts(parts, spent_source, output, note_name, options.quiet,
                                untranslated);
  } else {
    Release(spent_source);
    {
      // The second thread is free once the declarations are made.
      std::jthread drop([&output] { output.DropReplacedCache(); });
      written = WriteParts(parts, [&](std::string_view piece, TextPiece) {
        return output.Write(piece);
      });
    }
    written = written && output.Commit();
  }
  if (!written) {
    ReportError(output_name + ": " + output.Error());
    return kExitFailure;
  }
  Release(parts.first);
  Release(parts.second);
  PrintNotes(output, untranslated);
  return options.strict && untranslated.count > 0 ? kExitUntranslated : kExitSuccess;
}

}  // namespace

void ReportError(std::string_view message) {
  std::string line = "c2e: ";
  line.append(message).push_back('\n');
  WriteToStandardError(line);
}

int PrintToStandardOutput(std::string_view text) {
  OutputFile output;
  if (const auto error = output.OpenStandardOutput()) {
    ReportError("standard output: " + *error);
    return kExitFailure;
  }
  if (!output.Write(text) || !output.Commit()) {
    ReportError("standard output: " + output.Error());
    return kExitFailure;
  }
  return kExitSuccess;
}

int RunFilter(const FilterOptions& options) {
  const bool from_stdin = IsStandardStream(options.input);
  const bool to_stdout = IsStandardStream(options.output);
  const std::string input_name = from_stdin ? "standard input" : options.input;
  const std::string output_name = to_stdout ? "standard output" : options.output;

  if (options.encoding == Encoding::kGbk && !HasGbkSupport()) {
    ReportError("this system cannot convert GBK");
    return kExitFailure;
  }

  // Checked before anything is opened for writing: writing the result over
  // the input would lose the input.
  if (!to_stdout) {
    if (IsDirectory(options.output)) {
      ReportError(output_name + ": cannot write: is a directory");
      return kExitFailure;
    }
    if (from_stdin ? IsStandardInputFile(options.output)
                   : IsSameFile(options.input, options.output)) {
      ReportError(output_name +
                  ": is the input file as well; writing the result there would destroy the input");
      return kExitFailure;
    }
  }

  std::string bytes;
  InputCheck check;
  bool typed = false;  // at a console, which gives UTF-8 whatever the encoding
  {
    InputFile input;
    if (!from_stdin && IsDirectory(options.input)) {
      ReportError(input_name + ": is a directory");
      return kExitFailure;
    }
    if (const auto error = input.Open(from_stdin ? std::string() : options.input)) {
      ReportError(input_name + ": " + *error);
      return kExitFailure;
    }
    if (!ReadAll(input, bytes, check)) {
      ReportError(input_name + ": " + input.Error());
      return kExitFailure;
    }
    typed = input.IsConsole();
  }

  // Opened before the slow part, so that an output that cannot be written is
  // reported before converting a large input rather than after; and after
  // reading, so that no temporary file lingers while c2e waits for a
  // terminal's input.
  OutputFile output;
  if (to_stdout) {
    if (const auto error = output.OpenStandardOutput()) {
      ReportError(output_name + ": " + *error);
      return kExitFailure;
    }
  } else if (const auto error = output.Open(options.output)) {
    ReportError(output_name + ": cannot write: " + *error);
    return kExitFailure;
  }
  // A single result is left to the system's write-back, as a compiler's
  // output is: waiting for the disk took most of a second for a 64 MB result,
  // several times the whole conversion. The replacement stays atomic; a
  // batch run (options.defer_sync) still waits for the disk once at its end.
  output.DeferSync();

  std::optional<std::string> source =
      PrepareSource(bytes, typed ? Encoding::kUtf8 : options.encoding, input_name, check);
  if (!source) return kExitFailure;

  // The result is one text: the lines of a head left as it was run on into
  // the body.
  std::string e_text;
  std::size_t header_size = 0;
  Untranslated untranslated;
  // When the output is the text as it stands (UTF-8, CR LF, no console), a
  // large input is converted and noted on two threads, and its text is
  // written in the pieces the two threads made.
  const bool as_it_stands = !output.IsConsole() && options.encoding == Encoding::kUtf8 &&
                            options.line_breaks == LineBreaks::kCrLf;
  TextInParts parts;
  bool in_parts = false;
  if (as_it_stands && !options.full && !options.each_function) {
    ScratchBuffers part_scratch[2];
    in_parts = ConvertOnTwoThreads(*source, parts, part_scratch);
  }
  if (in_parts) {
    const std::string_view header = std::string_view(parts.first).substr(0, parts.header_size);
    if (header.empty() || header.ends_with("\r\n")) {
      return FinishInPieces(parts, *source, output, options, output_name,
                            from_stdin ? "-" : options.input);
    }
    // A head left as it was runs on into the first line of the body: its
    // notes need the text in one piece.
    Release(*source);
    parts.AppendTo(e_text);
    header_size = parts.header_size;
    parts = TextInParts();
  } else if (options.full) {
    // Whole files too: the translation takes every function of its input
    // and keeps the text between them as "' C: " lines.
    // The headers it includes with "#include "NAME"" are read first.
    const FullHeaders headers = ReadHeaders(*source, from_stdin ? std::string() : options.input,
                                            options.include_folders, options.encoding, ReadHeader);
    FullScratch scratch;
    FullConversion full = ConvertFull(*source, headers, scratch);
    Release(*source);
    untranslated = NoteFull(full, from_stdin ? "-" : options.input, options.quiet);
    e_text = std::move(full.text);
  } else if (options.each_function) {
    NotedConversion whole =
        ConvertEachFunctionNoted(*source, from_stdin ? "-" : options.input, options.quiet);
    Release(*source);
    e_text = std::move(whole.e_text);
    untranslated = {whole.noted, std::move(whole.notes), {}};
  } else {
    ScratchBuffers scratch;
    header_size = ConvertToText(*source, scratch, e_text);
    Release(*source);
  }
  // Noted on the UTF-8 text, which the output's encoding may replace, but
  // printed only once the result is written: a reader that goes away early
  // ends c2e quietly, and a failed write is the only message.
  //
  // When the output is the text as it stands (UTF-8, CR LF, no console), the
  // notes are found on a second thread while this one writes the result: on
  // a 64 MB input both take a good part of the run. A text below a megabyte
  // is noted on this thread: starting a thread, and the memory arena it
  // makes, costs more than noting it.
  constexpr std::size_t kNoteOnAThreadFrom = std::size_t{1} << 20;
  const bool note_alongside = !output.IsConsole() && options.encoding == Encoding::kUtf8 &&
                              options.line_breaks == LineBreaks::kCrLf &&
                              e_text.size() >= kNoteOnAThreadFrom;
  std::jthread noter;
  bool out_of_memory = false;  // on the second thread, reported by this one
  if (!options.each_function && !options.full && (!options.quiet || options.strict)) {
    const auto note = [&] {
      try {
        untranslated = NoteUntranslated(e_text, header_size, from_stdin ? "-" : options.input,
                                        options.quiet);
      } catch (const std::bad_alloc&) {
        out_of_memory = true;
      }
    };
    if (note_alongside) {
      noter = std::jthread(note);
    } else {
      note();
    }
  }

  // A console shows Unicode whatever the encoding; the result must still be
  // one the encoding can hold, as it would be in a file.
  if (output.IsConsole()) {
    if (options.line_breaks == LineBreaks::kLf) ConvertCrLfToLf(e_text);
    FilterOptions encoding_only;
    encoding_only.encoding = options.encoding;
    std::string encoded = e_text;
    if (!FinishPart(encoded, encoding_only, output_name)) return kExitFailure;
  } else if (!FinishPart(e_text, options, output_name)) {
    return kExitFailure;
  }
  const bool written = output.Write(e_text) && output.Commit();
  if (noter.joinable()) noter.join();
  if (out_of_memory) throw std::bad_alloc();
  if (!written) {
    ReportError(output_name + ": " + output.Error());
    return kExitFailure;
  }
  Release(e_text);
  PrintNotes(output, untranslated);
  return options.strict && untranslated.count > 0 ? kExitUntranslated : kExitSuccess;
}

}  // namespace c2e::cli
