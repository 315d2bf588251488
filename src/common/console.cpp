#include "common/console.h"

#include <termios.h>
#include <csignal>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/stop.h"

namespace qs {

void TerminalConsole::write_out(std::string_view text) {
  // Once the console has failed, the run is stopping: later prints (the
  // trap's message among them) have nowhere to go and are dropped.
  if (output_failed_) return;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return;
  console_failed();
}

void TerminalConsole::flush_out() {
  if (output_failed_) return;
  if (std::fflush(stdout) == 0) return;
  console_failed();
}

void TerminalConsole::console_failed() {
  const int error = errno;
  output_failed_ = true;
  std::clearerr(stdout);
  throw Stop{1, std::string("The console could not be written to (") + std::strerror(error) +
                    "); the run was stopped."};
}

TerminalConsole::TerminalConsole()
    : output_is_terminal_(isatty(STDOUT_FILENO) == 1),
      input_is_terminal_(isatty(STDIN_FILENO) == 1) {}

void TerminalConsole::print(std::string_view text, bool end_line) {
  write_out(text);
  if (end_line) write_out("\n");
  flush_out();
}

std::optional<Text> TerminalConsole::ask(std::string_view prompt) {
  print(prompt, false);
  Text answer;
  bool got_any = false;
  int c;
  while ((c = std::getc(stdin)) != EOF) {
    got_any = true;
    if (c == '\n') break;
    // Answers longer than a text can hold are cut; the rest of the line is
    // still consumed so that the next prompt reads the next line.
    if (answer.size() < kMaxTextLength) answer.push_back(static_cast<char>(c));
  }
  if (!input_is_terminal_) print("");
  if (!got_any) return std::nullopt;
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer;
}

void TerminalConsole::wait_key() {
  if (!input_is_terminal_) return;
  flush_out();
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  // The interrupt key is read as a key too, so that the terminal is always
  // restored before the program is interrupted.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    char key = 0;
    const ssize_t n = read(STDIN_FILENO, &key, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (n == 1 && key == saved.c_cc[VINTR] && (saved.c_lflag & ISIG) != 0) raise(SIGINT);
  }
}

void TerminalConsole::clear_screen() {
  if (!tidies_screen()) return;
  write_out("\x1b[2J\x1b[H");
  flush_out();
}

void TerminalConsole::cursor_up(int lines) {
  if (!tidies_screen() || lines <= 0) return;
  write_out("\x1b[" + std::to_string(lines) + "A\r");
  flush_out();
}

void TerminalConsole::cursor_to_line_start() {
  if (!tidies_screen()) return;
  write_out("\r");
  flush_out();
}

void TerminalConsole::report(std::string_view text) {
  if (!output_failed_) std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace qs
