#pragma once
// Shared test helpers: a scripted console, temporary directories, file
// bytes, failure checks and running the built binary.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/files.h"
#include "driver/conversion_state.h"

namespace qs::testing {

/// A console that answers from a script and records a transcript. Every
/// printed line ends with "\n"; a prompt is followed by the answer and "\n",
/// as a scripted run on a pipe shows it. Screen tidying is off.
class ScriptedConsole final : public Console {
 public:
  explicit ScriptedConsole(std::vector<std::string> answers = {});
  void print(std::string_view text, bool end_line = true) override;
  std::optional<Text> ask(std::string_view prompt) override;
  void wait_key() override { ++keys_waited; }
  bool tidies_screen() const override { return false; }
  void clear_screen() override {}
  void cursor_up(int) override {}
  void cursor_to_line_start() override {}
  void report(std::string_view text) override { reports += std::string(text) + "\n"; }

  std::string transcript;
  std::string reports;
  int keys_waited = 0;

 private:
  std::deque<std::string> answers_;
};

/// A state with its own scripted console and file layer, defaults set.
struct StateFixture {
  explicit StateFixture(std::vector<std::string> answers = {});
  ScriptedConsole console;
  Files files;
  ConversionState state;
};

/// A fresh temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  /// Path of `name` inside the directory, as a string.
  std::string operator/(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

/// Makes `directory` the working directory until the end of the scope.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::filesystem::path& directory);
  ~ScopedChdir();
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  std::filesystem::path saved_;
};

/// The bytes of a file (empty when it does not exist).
std::string read_file(const std::filesystem::path& path);
/// Writes `bytes` to a file, replacing it.
void write_file(const std::filesystem::path& path, const std::string& bytes);
/// The bytes of a fixture under tests/fixtures.
std::string fixture(const std::string& relative);
/// Joins lines with CR LF after each, as the writers end their lines.
std::string crlf_lines(const std::vector<std::string>& lines);

/// The bytes of the file `path`, which is then removed: no output is ever
/// written over an existing file, so the next one needs the name free.
std::string take_file(const std::filesystem::path& path);

/// A cue as its reader hands it on: a SAMI caption with the end its reader
/// resolved (not given by the script), an SSA event with its own.
Cue reader_cue(float start, float end, std::string_view text, Markup markup = Markup::kSamiTags);

/// Runs `action` and checks that it fails with failure number `number`.
void expect_failure(int number, const std::function<void()>& action);

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};
/// How a run's process is set up besides its arguments and input.
struct RunOptions {
  bool close_stdin = false;
  /// Standard output: collected (the default), closed, "/dev/full", or a
  /// pipe whose reading end is closed ("broken pipe").
  std::string stdout_kind = "collect";
  bool close_stderr = false;
  /// RLIMIT_FSIZE in bytes, when set.
  std::optional<long> file_size_limit;
  /// RLIMIT_AS in bytes, when set.
  std::optional<long> address_space_limit;
  /// A command line that runs the program, such as {"strace", "-f", ...};
  /// the binary and `args` follow it.
  std::vector<std::string> wrapper;
};

/// Runs the built quillshift binary in `directory` with `args`, feeding
/// `input` on standard input (from a file), and collects its output. A run
/// that has not ended after 60 seconds is killed (status 128 + SIGALRM).
RunResult run_quillshift(const std::filesystem::path& directory,
                         const std::vector<std::string>& args, const std::string& input,
                         const RunOptions& options = {});
/// Converts `bytes`, as the file `name` alone in a fresh directory, into
/// `to` by the option form (quietly), with `options` besides, and expects
/// the run to succeed silently and leave the input as it was; the files the
/// run leaves beside it, by name.
std::map<std::string, std::string> converted_alone(const std::string& name, const std::string& bytes,
                                                   const std::string& to,
                                                   const std::vector<std::string>& options = {});
/// Runs a shell command line, collecting standard output; status in `status`.
std::string run_command(const std::string& command, int* status = nullptr);

}  // namespace qs::testing
