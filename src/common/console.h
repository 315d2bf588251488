#pragma once
/// The console: prints go to standard output, typed answers come from
/// standard input. Screen tidying (clearing, cursor moves, wipes) happens only
/// when both are a terminal: with answers piped in, even on a terminal, the
/// transcript scrolls as on a pipe and keeps every line.
#include <optional>
#include <string_view>

#include "common/text.h"

namespace qs {

class Console {
 public:
  virtual ~Console() = default;

  /// Prints `text`, ending the line unless `end_line` is false.
  virtual void print(std::string_view text, bool end_line = true) = 0;
  /// Prints a prompt (no line end) and reads one answer line without its
  /// CR/LF; nullopt at the end of the input. When the input is not a
  /// terminal the prompt line is ended after the answer is read.
  virtual std::optional<Text> ask(std::string_view prompt) = 0;
  /// Waits for one key press, not shown; reads nothing when the input is not
  /// a terminal.
  virtual void wait_key() = 0;
  /// True when the screen-tidying steps run (standard input and standard
  /// output are both a terminal).
  virtual bool tidies_screen() const = 0;
  /// Clears the screen (only when tidying).
  virtual void clear_screen() = 0;
  /// Moves the cursor to column 1 of the line `lines` above the current one
  /// (only when tidying).
  virtual void cursor_up(int lines) = 0;
  /// Moves the cursor to column 1 of the current line (only when tidying).
  virtual void cursor_to_line_start() = 0;
  /// A message of the program's own on standard error, line ended.
  virtual void report(std::string_view text) = 0;
};

/// A console that shows nothing and waits for nothing; every question finds
/// the end of the input unless a subclass answers it. For conversions that
/// run without a dialogue on screen.
class SilentConsole : public Console {
 public:
  void print(std::string_view, bool = true) override {}
  std::optional<Text> ask(std::string_view) override { return std::nullopt; }
  void wait_key() override {}
  bool tidies_screen() const override { return false; }
  void clear_screen() override {}
  void cursor_up(int) override {}
  void cursor_to_line_start() override {}
  void report(std::string_view) override {}
};

/// The console of the running process, on standard input and output.
class TerminalConsole final : public Console {
 public:
  TerminalConsole();
  void print(std::string_view text, bool end_line = true) override;
  std::optional<Text> ask(std::string_view prompt) override;
  void wait_key() override;
  bool tidies_screen() const override { return output_is_terminal_ && input_is_terminal_; }
  void clear_screen() override;
  void cursor_up(int lines) override;
  void cursor_to_line_start() override;
  void report(std::string_view text) override;

 private:
  /// Writing to standard output: a failed write stops the run (Stop,
  /// status 1).
  void write_out(std::string_view text);
  void flush_out();
  [[noreturn]] void console_failed();

  bool output_is_terminal_;
  bool input_is_terminal_;
  bool output_failed_ = false;
};

}  // namespace qs
