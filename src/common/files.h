#pragma once
/// The file layer: numbered channels (common/channels.h), line reading, CR LF
/// line writing, and outputs that never take the place of an existing file:
/// each is created new, and the final rename never replaces a file either.
///
/// Names are resolved one path component at a time: the exact component
/// first, otherwise the first (in byte order) whose name differs only in the
/// letter case of A to Z. Scripts are named in lower case by the program, and
/// this lets `movie.smi` find Movie.SMI on a file system that keeps case.
/// Every operating-system error becomes a Failure with its number.
///
/// The program never writes into an existing file: every output is created
/// new under its staging name, and the final rename replaces no file either,
/// unless the run was asked to replace existing outputs (the option form's
/// --force), when the finished output takes the old one's place in one
/// rename. It starts no other program.
#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "common/channels.h"
#include "common/text.h"
#include "common/unicode.h"

namespace qs {

/// Reads an input file line by line. A line ends at LF, CR LF or a lone CR,
/// none of which is part of it; a last line without a line end counts.
///
/// Lines are handed out as views into the read buffer. The buffer is kept
/// such that a line always lies whole in it: when the bytes read so far end
/// within a line, the part already read is moved to the front and the rest
/// read after it. A line longer than a text can hold is a failure anyway, so
/// the buffer never has to hold more than one such part and a block of file.
///
/// A file that begins with a UTF-16 byte-order mark (FF FE or FE FF) is read
/// as its UTF-8 transcoding, mark included (EF BB BF): each block of the file
/// is decoded into the buffer, so lines, their length limit and every byte a
/// reader looks at are UTF-8, and the line ends (code units 0D and 0A) are CR
/// and LF bytes. A file read in a character set of its own (`charset`) is
/// decoded from it into UTF-8 the same way, unless it begins with a
/// byte-order mark, UTF-16's or UTF-8's (EF BB BF), which tells its
/// encoding better than any name given for all the files of a run. Any
/// other file is read byte for byte.
class LineReader {
 public:
  /// Reads `fd` from where it stands on, and closes it at the end; the
  /// file's text is in `charset` (iconv's name), or as its bytes are when
  /// that is empty. Failure 5 for a set that iconv does not know.
  explicit LineReader(int fd, const std::string& charset = {});
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Starts reading again from the first byte of the file.
  void rewind();
  /// The end-of-file test made before each read.
  bool at_end() { return (begin_ == end_ || after_cr_) && end_test(); }
  /// The next line as a view into the read buffer, valid until the next
  /// read, end-of-file test or rewind; failure 62 after the last line,
  /// failure 5 for a line longer than a text can hold.
  void read_line(std::string_view& line);
  /// The next line as a copy.
  Text read_line();
  /// The same into `line`, which keeps its storage from line to line.
  void read_line(Text& line);

  /// The end of the bytes read: a view handed out lies before it, and the
  /// bytes between are the lines still to come. Valid as the view is.
  const char* read_end() const { return buffer_ + end_; }
  /// Counts the times the bytes in the buffer were moved or replaced (each
  /// refill and rewind), so that a place found in them can be known to be
  /// still valid.
  std::uint64_t buffer_moves() const { return buffer_moves_; }

  /// True while every byte read from the file so far, in any pass, is UTF-8
  /// (a byte-order mark counts); always for a UTF-16 file and a file read in
  /// a character set of its own, both read as UTF-8.
  bool is_utf8() const { return utf8_.valid(); }
  /// Whether a byte of a file read in its character set was not in that
  /// set, and was read as U+FFFD.
  bool replaced_bytes() const { return charset_ != nullptr && charset_->replaced(); }

 private:
  struct DecodedSource;

  /// Moves the unread bytes to the front of the buffer and reads more after
  /// them; false at the end of the file.
  bool refill();
  /// Refill for a file found to be UTF-16 by its first `first` bytes, which
  /// were read into the buffer's room: they are taken from there and decoded.
  /// With `order` kNone, the file is decoded from its character set.
  bool start_decoding(Utf16Order order, std::size_t first);
  /// Refill of a decoded file: decodes into the buffer's room, reading more
  /// of the file as the bytes taken run out.
  bool refill_decoded();
  /// at_end where the buffer holds nothing unread or a CR was its last byte.
  bool end_test();
  int fd_;
  std::unique_ptr<char[]> storage_;
  char* buffer_;  // within storage_, aligned (see files.cpp)
  std::size_t begin_ = 0;  // the first unread byte
  std::size_t end_ = 0;    // the end of the bytes read
  // No LF lies in [begin_, lf_): the next LF is sought from there on, so
  // that lines ended by lone CRs do not search the rest of the buffer over
  // and over.
  std::size_t lf_ = 0;
  // No CR lies in [begin_, cr_), for the same reason: files with LF line
  // ends search for a CR once per block.
  std::size_t cr_ = 0;
  // The last line ended with a CR that was the last byte read: an LF that
  // comes first in the next block belongs to that line end.
  bool after_cr_ = false;
  bool eof_ = false;
  std::uint64_t buffer_moves_ = 1;
  // The next read is the first of the pass: it tells a UTF-16 file.
  bool at_start_ = true;
  // A UTF-16 file's bytes, or those of a file in its character set, read
  // into a buffer of their own and decoded from there; made when the file
  // is first found to be decoded, kept over rewinds.
  std::unique_ptr<DecodedSource> decoded_;
  bool decoding_ = false;  // this pass reads through decoded_
  std::unique_ptr<CharsetDecoder> charset_;  // the file's set, when it has one
  bool by_charset_ = false;  // this pass decodes through charset_
  // The bytes of the file are checked for UTF-8 as they are read, once: a
  // later pass reads the bytes before checked_to_ again unchecked.
  Utf8Check utf8_;
  std::uint64_t read_to_ = 0;  // the file offset after the bytes read in this pass
  std::uint64_t checked_to_ = 0;
};

/// Finds a byte in the lines a LineReader hands out as views. The search
/// goes on past the line's end through the bytes read after it, and the
/// place found is kept: no such byte lies between the place the search
/// began and the place found, so a later look that begins in between needs
/// no search. A byte that most lines hold once or not at all so costs one
/// search each time it is found (and each block read), not one more for
/// every line that ends without it.
class LineByteSeeker {
 public:
  LineByteSeeker(const LineReader& input, char byte) : input_(input), byte_(byte) {}
  /// `line.find(byte, from)`, where `line` is the view `input` handed out last.
  std::size_t find(std::string_view line, std::size_t from) {
    if (from >= line.size()) return std::string_view::npos;
    const char* const start = line.data() + from;
    if (moves_ != input_.buffer_moves() || start < searched_ || start > found_) seek(start);
    return found_ < line.data() + line.size() ? static_cast<std::size_t>(found_ - line.data())
                                              : std::string_view::npos;
  }

 private:
  /// Searches from `start` to the end of the bytes read.
  void seek(const char* start);

  const LineReader& input_;
  char byte_;
  std::uint64_t moves_ = 0;  // input_.buffer_moves() at the last search
  // That search began at searched_ and found the byte at found_, or none
  // up to found_, the end of the bytes read then.
  const char* searched_ = nullptr;
  const char* found_ = nullptr;
};

/// An output file; every line ends with CR LF. A line is written in pieces,
/// so it may be longer than any one text.
class OutputFile {
 public:
  OutputFile(std::FILE* file, Text path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Writes a piece of a line, without line end.
  void write(std::string_view piece) {
    // The common case, a piece that fits in the buffer, without a call.
    if (piece.size() <= kBufferSize - used_) {
      if (!piece.empty()) std::memcpy(buffer_.get() + used_, piece.data(), piece.size());
      used_ += piece.size();
      column_ += piece.size();
      return;
    }
    write_beyond_buffer(piece);
  }
  /// Room at the end of what is written for a piece of at most `most` bytes
  /// (at most 4 KiB), which the caller writes there and then counts with
  /// wrote(): pieces made in place, without a copy.
  char* room(std::size_t most) {
    if (most > kBufferSize - used_) flush_buffer();
    return buffer_.get() + used_;
  }
  /// Counts `size` bytes written at room() as written.
  void wrote(std::size_t size) {
    used_ += size;
    column_ += size;
  }
  /// Writes `line` followed by CR LF.
  void write_line(std::string_view line) {
    write(line);
    end_line();
  }
  /// Writes the pieces one after the other, then CR LF.
  void write_line(std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) write(piece);
    end_line();
  }
  /// Writes CR LF.
  void end_line() {
    write("\r\n");
    column_ = 0;
  }
  /// A print-zone step: blanks up to the next column that is a multiple of
  /// 14 (from the start of a line, 14 blanks).
  void next_print_zone();
  /// Flushes and closes; a failure to write is reported here at the latest.
  void close();
  const Text& path() const { return path_; }

 private:
  /// Hands the gathered bytes to the file.
  void flush_buffer();
  /// write() of a piece that does not fit in the rest of the buffer.
  void write_beyond_buffer(std::string_view piece);

  // Each hand-over costs the kernel a call's work besides the copy; at 256
  // KiB that is a few dozen calls for a film's captions.
  static constexpr std::size_t kBufferSize = 256 * 1024;

  std::FILE* file_;
  Text path_;
  std::size_t column_ = 0;  // bytes written since the last line end
  // Lines are gathered here and handed to the file in large blocks, so that
  // the many small pieces of a line cost a copy each, not a library call.
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

/// Creates the file `path` (taken as it is, not resolved) for writing, with
/// O_CREAT|O_EXCL|O_NOFOLLOW: when anything exists under that name, a file,
/// a directory or a symbolic link, nothing is opened and the operating
/// system's error becomes a failure. Returns the open file.
std::FILE* create_new_file(const Text& path);

/// Outcome of the final rename. kOldKept: renamed, but the old output in
/// another letter case that it replaces could not be removed.
enum class RenameResult { kRenamed, kTargetExists, kFailed, kOldKept };

/// The names in the directories a run looks into, for finding a name in
/// other letter cases: a directory is listed once, the first time a name in
/// it is looked for in another case, and is then kept current with the
/// names the run itself creates, renames and removes there. A run over many
/// files in one directory so lists it once, not once for every name. A name
/// found is looked at again before it counts, so that one removed meanwhile
/// does not; one that another program makes in a listed directory meanwhile
/// is not seen. Directories are told apart by device and inode, whatever
/// path names them.
class NameIndex {
 public:
  NameIndex();
  ~NameIndex();
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;

  /// The first name in byte order in `directory` ("" for the current one,
  /// otherwise ending with "/") that equals `name` but for the letter case
  /// of A to Z and exists. A directory that does not exist holds none.
  std::optional<Text> case_variant(const Text& directory, std::string_view name);
  /// The run made the entry `path` (its directory part resolved).
  void added(std::string_view path);
  /// The run took the entry `path` away.
  void removed(std::string_view path);
  /// How many times a directory was listed.
  std::size_t listings() const { return listings_; }

  /// A name the run made or took away, as added() and removed() are told.
  struct Change {
    bool added;
    Text path;
  };
  /// From now on every added() and removed() is also kept, for
  /// take_changes(): a conversion in another process tells the process
  /// that started it what it did to the names.
  void keep_changes() { keeping_changes_ = true; }
  /// The changes kept since the last call, in order.
  std::vector<Change> take_changes() { return std::move(changes_); }
  /// Makes the changes of another process's conversion, in order.
  void apply(const std::vector<Change>& changes);

 private:
  struct Directory;
  /// The index of the directory that `path`'s directory part names, when it
  /// was listed.
  Directory* listed(std::string_view path, Text& name);

  std::map<std::pair<dev_t, ino_t>, std::unique_ptr<Directory>> directories_;
  std::size_t listings_ = 0;
  bool keeping_changes_ = false;
  std::vector<Change> changes_;
};

/// A name in a directory, whatever path names the directory and whatever
/// the letter case of the name: two paths with the same key name the same
/// entry, or entries that only the case of A to Z tells apart.
struct NameKey {
  dev_t device;
  ino_t inode;
  Text lowered_name;
  auto operator<=>(const NameKey&) const = default;
};

/// A path with its components resolved (see above), and whether the entry
/// it names exists.
struct ResolvedName {
  Text path;
  bool exists;
};

class Files {
 public:
  /// With a name index of its own.
  Files();
  /// With `names`, which outlives it, shared with the other conversions of
  /// a run.
  explicit Files(NameIndex& names);
  ~Files();

  /// Opens `path` for reading as channel 1 (failure 53 when the file does
  /// not exist, 76 when a directory on the way does not, ...). The file is
  /// opened once: every later reading pass reads this same file through
  /// `rewind_input`, whatever happens to its name meanwhile.
  void open_input(std::string_view path);
  /// Every input opened after this reads its text from the character set
  /// `charset` (iconv's name, CP949 or SHIFT_JIS; see LineReader), or byte
  /// for byte when it is empty.
  void read_inputs_in(std::string_view charset) { input_charset_ = charset; }
  /// Whether an input read in its character set held bytes that are not in
  /// it, read as U+FFFD (the open input, or one closed since).
  bool replaced_input_bytes() const {
    return replaced_input_bytes_ || (input_ != nullptr && input_->replaced_bytes());
  }
  /// Starts a new reading pass at the first line of the open input
  /// (failure 52 when none is open).
  void rewind_input();
  /// The open input channel (failure 52 when none is open).
  LineReader& input();
  /// The name the open input was found under (its components resolved).
  const Text& input_name() const { return input_name_; }
  /// Every name open_input looked for, resolved, in order: the candidates
  /// that were missing too.
  const std::vector<Text>& looked_up_inputs() const { return looked_up_inputs_; }
  /// Whether the open input is UTF-8 as far as it has been read: every byte
  /// valid UTF-8 (after a byte-order mark or not), or a UTF-16 file or one
  /// read in its character set, which are read as UTF-8. False for a file in an 8-bit code page (CP949,
  /// CP1252) once a byte of it that UTF-8 does not allow is read, and when
  /// no input is open. Asked after a pass that read the whole file, it
  /// tells the whole file.
  bool input_is_utf8() const { return input_ != nullptr && input_->is_utf8(); }
  /// Closes channel 1 when it is open.
  void close_input();
  /// Stops the run (Stop, status 1, before anything is written) when `path`
  /// resolves to an existing entry: the input file itself, or any other
  /// file, directory or symbolic link, whatever the letter case of its name.
  /// Returns the name the file is to be created under (its directories
  /// resolved).
  Text check_new_output(std::string_view path);
  /// The same for the final name of an output, checked before anything is
  /// written; when existing outputs are replaced, only the input file
  /// itself stops the run.
  void check_final_output(std::string_view path);
  /// Creates `path` for writing as channel 2 or 3, after check_new_output.
  /// The file is created new (create_new_file), so a file that appears in
  /// between is never written into either.
  void create_output(int channel, std::string_view path);
  OutputFile& output(int channel);
  /// Closes the channel when it is open.
  void close_output(int channel);
  /// Closes every channel, keeping what was written.
  void close_all() noexcept;

  /// Gives `from` the name `to` without ever replacing an existing file
  /// (a case variant of `to` counts as existing). `error` receives the
  /// operating system's message when the result is kFailed.
  RenameResult rename_no_replace(std::string_view from, std::string_view to, Text& error);
  /// The name under which open_input opens the script that standard input
  /// held, as the option form's "-" names it.
  static constexpr std::string_view kStandardInputName = "-";
  /// open_input(kStandardInputName) opens the private copy `fd` (see
  /// copy_standard_input, owned by the caller) from its start: a pipe's
  /// script is read in several passes as a file's is.
  void read_standard_input_from(int fd) { standard_input_copy_ = fd; }
  /// Channel 2 writes to standard output (the option form's "-o -") in
  /// place of a file: nothing is created on disk, and the final rename has
  /// nothing to do.
  void write_output_to_standard_output(bool yes) { to_standard_output_ = yes; }
  bool writes_standard_output() const { return to_standard_output_; }
  /// Whether the final renames replace existing outputs (--force).
  void replace_outputs(bool replace) { replace_outputs_ = replace; }
  bool replaces_outputs() const { return replace_outputs_; }
  /// The final rename of an output: rename_no_replace, or, when existing
  /// outputs are replaced, one rename(2) over the entry `to` names. The old
  /// entry is replaced, never written into: a symbolic link there is itself
  /// replaced and what it points to is left as it is. An old entry in
  /// another letter case is removed once the new one has its name (kOldKept,
  /// with `error`, when that fails).
  RenameResult rename_output(std::string_view from, std::string_view to, Text& error);
  /// The outputs written so far, in the order they were created, each under
  /// its final name once rename_no_replace has given it.
  const std::vector<Text>& written() const { return written_; }

  /// `path` with its components resolved.
  ResolvedName resolve(std::string_view path);
  /// The two names of a rename resolved; false, with the failure told in
  /// `error`, when either cannot be.
  bool resolve_rename(std::string_view from, std::string_view to, ResolvedName& source,
                      ResolvedName& target, Text& error);
  /// The existing file that `path` names (case variants resolved), if any.
  std::optional<Text> resolve_existing(std::string_view path);
  /// Whether `resolved` (a resolved path) names the file that was opened as
  /// the input, under any name.
  bool is_input(const Text& resolved) const;
  /// The key of the entry `resolved` names; nullopt when its directory does
  /// not exist.
  static std::optional<NameKey> name_key(std::string_view resolved);

 private:
  void note_renamed(const Text& from, const Text& to);
  /// Closes the input, keeping what it tells of its bytes.
  void drop_input() noexcept;

  /// Opens `fd` (owned by the input from now on) as channel 1 under `name`.
  void open_input_fd(int fd, const Text& name);

  std::unique_ptr<NameIndex> own_names_;
  NameIndex* names_;
  bool replace_outputs_ = false;
  int standard_input_copy_ = -1;
  bool to_standard_output_ = false;
  std::unique_ptr<LineReader> input_;
  Text input_charset_;
  bool replaced_input_bytes_ = false;
  int input_fd_ = -1;  // the open input's, owned by input_
  std::unique_ptr<OutputFile> outputs_[2];
  Text input_name_;
  bool have_input_identity_ = false;
  dev_t input_device_ = 0;
  ino_t input_inode_ = 0;
  std::vector<Text> written_;
  std::vector<Text> looked_up_inputs_;
};

/// Copies all of standard input into a new private file made with mkstemp
/// in $TMPDIR (or /tmp) and removed from its directory at once, and returns
/// it open for reading and writing, so that it is gone with the process.
/// Read in blocks: memory does not grow with the script. Every
/// operating-system error becomes a failure.
int copy_standard_input();

/// The failure number for an operating-system error number.
int failure_for_errno(int error);

}  // namespace qs
