#pragma once
/// The file layer: numbered channels (1 the input, 2 and 3 outputs), line
/// reading and CR LF line writing, and the final no-replace rename.
///
/// Names are resolved one path component at a time: the exact component
/// first, otherwise the first (in byte order) whose name differs only in the
/// letter case of A to Z. Scripts are named in lower case by the program, and
/// this lets `movie.smi` find Movie.SMI on a file system that keeps case.
/// Every operating-system error becomes a Failure with its number.
#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "common/text.h"

namespace qs {

/// Reads an input file line by line. A line ends at LF, CR LF or a lone CR,
/// none of which is part of it; a last line without a line end counts.
class LineReader {
 public:
  explicit LineReader(int fd);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Starts reading again from the first byte of the file.
  void rewind();
  /// The end-of-file test made before each read.
  bool at_end();
  /// The next line; failure 62 after the last line, failure 5 for a line
  /// longer than a text can hold.
  Text read_line();

 private:
  bool fill();
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
};

/// An output file; every line ends with CR LF.
class OutputFile {
 public:
  OutputFile(std::FILE* file, Text path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Writes a piece of a line, without line end.
  void write(std::string_view piece);
  /// Writes `line` followed by CR LF.
  void write_line(std::string_view line);
  /// Flushes and closes; a failure to write is reported here at the latest.
  void close();
  const Text& path() const { return path_; }

 private:
  std::FILE* file_;
  Text path_;
};

/// Outcome of the final rename.
enum class RenameResult { kRenamed, kTargetExists, kFailed };

class Files {
 public:
  Files();
  ~Files();

  /// Opens `path` for reading as channel 1 (failure 53 when the file does
  /// not exist, 76 when a directory on the way does not, ...). The file is
  /// opened once: every later reading pass reads this same file through
  /// `rewind_input`, whatever happens to its name meanwhile.
  void open_input(std::string_view path);
  /// Starts a new reading pass at the first line of the open input
  /// (failure 52 when none is open).
  void rewind_input();
  /// The open input channel (failure 52 when none is open).
  LineReader& input();
  /// Closes channel 1 when it is open.
  void close_input();

  /// Creates `path` for writing as channel 2 or 3, replacing a file of that
  /// name. Refuses (Stop, status 1) to replace the input file itself.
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

  /// The existing file that `path` names (case variants resolved), if any.
  static std::optional<Text> resolve_existing(std::string_view path);

 private:
  std::unique_ptr<LineReader> input_;
  std::unique_ptr<OutputFile> outputs_[2];
  bool have_input_identity_ = false;
  dev_t input_device_ = 0;
  ino_t input_inode_ = 0;
};

/// The failure number for an operating-system error number.
int failure_for_errno(int error);

}  // namespace qs
