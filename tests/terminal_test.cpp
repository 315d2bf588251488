// The dialogue on a real terminal: the built program runs on a
// pseudo-terminal, keys are typed into it, and what it writes is played on a
// small screen model, so that the clearing, the cursor moves and the wipes
// are checked where they land.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>

#include "support/testing.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using testing::fixture;
using testing::TempDir;
using testing::write_file;

/// The screen of a terminal that understands what the program sends:
/// printable bytes, CR, LF, backspace, "ESC [ n A", "ESC [ 2 J" and "ESC [ H".
/// Anything else is recorded in `unknown`.
class Screen {
 public:
  void play(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\x1b') {
        std::size_t j = i + 1;
        if (j < bytes.size() && bytes[j] == '[') {
          ++j;
          std::string number;
          while (j < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[j]))) number += bytes[j++];
          if (j < bytes.size()) {
            const int n = number.empty() ? 1 : std::stoi(number);
            if (bytes[j] == 'A') {
              row = std::max(0, row - n);
            } else if (bytes[j] == 'J' && n == 2) {
              rows.clear();
            } else if (bytes[j] == 'H' && number.empty()) {
              row = col = 0;
            } else {
              unknown += bytes.substr(i, j - i + 1);
            }
            i = j;
            continue;
          }
        }
        unknown += c;
      } else if (c == '\r') {
        col = 0;
      } else if (c == '\n') {
        ++row;
      } else if (c == '\b') {
        col = std::max(0, col - 1);
      } else if (static_cast<unsigned char>(c) >= ' ') {
        if (rows.size() <= static_cast<std::size_t>(row)) rows.resize(static_cast<std::size_t>(row) + 1);
        std::string& line = rows[static_cast<std::size_t>(row)];
        if (line.size() <= static_cast<std::size_t>(col)) line.resize(static_cast<std::size_t>(col) + 1, ' ');
        line[static_cast<std::size_t>(col)] = c;
        ++col;
      } else {
        unknown += c;
      }
    }
  }
  /// The screen's lines without trailing blanks, up to the cursor's line.
  std::vector<std::string> text() const {
    std::vector<std::string> out;
    for (int r = 0; r <= std::max(row, static_cast<int>(rows.size()) - 1); ++r) {
      std::string line = static_cast<std::size_t>(r) < rows.size() ? rows[static_cast<std::size_t>(r)] : "";
      line.erase(line.find_last_not_of(' ') + 1);
      out.push_back(line);
    }
    while (!out.empty() && out.back().empty() && static_cast<int>(out.size()) > row + 1) out.pop_back();
    return out;
  }

  std::vector<std::string> rows;
  int row = 0;
  int col = 0;
  std::string unknown;
};

/// The built program on a pseudo-terminal of 24 rows and 80 columns.
class PtySession {
 public:
  /// With `piped_input`, standard input is a file holding it instead of the
  /// terminal.
  PtySession(const fs::path& directory, const std::vector<std::string>& args,
             const std::optional<std::string>& piped_input = std::nullopt) {
    std::string input_path;
    if (piped_input) {
      input_path = scratch_ / "stdin";
      write_file(input_path, *piped_input);
    }
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      // The interrupt key must work whatever the test was started from.
      signal(SIGINT, SIG_DFL);
      signal(SIGQUIT, SIG_DFL);
      if (chdir(directory.c_str()) != 0) _exit(127);
      if (!input_path.empty()) {
        const int in = open(input_path.c_str(), O_RDONLY);
        dup2(in, 0);
        close(in);
      }
      std::vector<std::string> copies = args;
      std::string binary = QS_BINARY;
      std::vector<char*> argv{binary.data()};
      for (auto& a : copies) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    if (pid_ < 0) ADD_FAILURE() << "forkpty failed";
    initial_ = settings();
  }

  ~PtySession() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  /// Reads until the output holds `text` `count` times; false after 10 s.
  bool wait_for(const std::string& text, int count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (occurrences(text) < count) {
      if (!read_some(deadline)) {
        ADD_FAILURE() << "no \"" << text << "\" in the output:\n" << output;
        return false;
      }
    }
    return true;
  }

  void type(const std::string& keys) {
    ASSERT_EQ(static_cast<ssize_t>(keys.size()), write(master_, keys.data(), keys.size()));
  }

  /// Reads to the end of the output and returns the raw wait status; a
  /// program still running after 10 s is killed.
  int wait_exit() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (read_some(deadline)) {
    }
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the program did not end; output:\n" << output;
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      usleep(10000);
    }
    exited_ = true;
    return status;
  }

  /// The terminal's settings as the program left them.
  termios settings() const {
    termios t{};
    EXPECT_EQ(0, tcgetattr(master_, &t));
    return t;
  }

  /// Waits until the terminal neither echoes nor collects lines.
  bool becomes_raw() {
    for (int i = 0; i < 1000; ++i) {
      if ((settings().c_lflag & (ICANON | ECHO)) == 0) return true;
      usleep(10000);
    }
    return false;
  }

  /// True when the terminal has its settings of the start again.
  bool restored() const {
    const termios now = settings();
    return now.c_lflag == initial_.c_lflag && now.c_iflag == initial_.c_iflag &&
           now.c_oflag == initial_.c_oflag && now.c_cc[VMIN] == initial_.c_cc[VMIN] &&
           now.c_cc[VTIME] == initial_.c_cc[VTIME];
  }

  Screen screen() const {
    Screen s;
    s.play(output);
    return s;
  }

  std::string output;

 private:
  int occurrences(const std::string& text) const {
    int n = 0;
    for (std::size_t p = output.find(text); p != std::string::npos; p = output.find(text, p + 1)) ++n;
    return n;
  }

  bool read_some(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // EIO: the program has closed the terminal
    output.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  TempDir scratch_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  termios initial_{};
};

constexpr const char* kClear = "\x1b[2J\x1b[H";

TEST(Terminal, TheDialogueTidiesTheScreen) {
  TempDir dir;
  write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
  PtySession pty(dir.path(), {});
  ASSERT_TRUE(pty.wait_for("Enter Target File: "));
  EXPECT_TRUE(pty.output.starts_with(kClear)) << pty.output;
  pty.type("movie\r");

  ASSERT_TRUE(pty.wait_for("Enter Script Type (1-4): "));
  // The report line stands over the prompt line; the line above it is blank.
  EXPECT_EQ((std::vector<std::string>{
                "Quillshift VERSION 1.30", "BY Wrenfeather 12/27/2000", "", "",
                "File Found: movie.smi [Microsoft SAMI]", "", "Supported Script Output Formats",
                "1 - Microsoft SAMI", "2 - Real Networks SMIL/RT", "3 - Substation Alpha Script",
                "4 - JACOsub", "Enter Script Type (1-4):"}),
            pty.screen().text());
  EXPECT_NE(std::string::npos, pty.output.find("\x1b[2A\r" + std::string(51, ' ') + "\r\n"));

  pty.type("7\r");
  ASSERT_TRUE(pty.wait_for("Invalid Entry"));
  // The key wait: one key, not shown, read without a line end.
  ASSERT_TRUE(pty.becomes_raw());
  EXPECT_TRUE((pty.settings().c_lflag & ISIG) == 0);
  pty.type("x");
  ASSERT_TRUE(pty.wait_for("Enter Script Type (1-4): ", 2));
  EXPECT_TRUE(pty.restored());
  {
    // "Invalid Entry" and the refused entry are wiped; the prompt is asked
    // again where it stood.
    const Screen screen = pty.screen();
    const std::vector<std::string> text = screen.text();
    ASSERT_EQ(12u, text.size());  // nothing is left below the prompt
    EXPECT_EQ("4 - JACOsub", text[10]);
    EXPECT_EQ("Enter Script Type (1-4):", text[11]);
    EXPECT_EQ(11, screen.row);
    EXPECT_EQ(25, screen.col);
  }

  pty.type("3\r");
  ASSERT_TRUE(pty.wait_for("Timer (default is 100): "));
  pty.type("\r");
  ASSERT_TRUE(pty.wait_for("Play Res Y (default is 240): "));
  pty.type("480\r");
  const int status = pty.wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_TRUE(pty.restored());

  // The whole menu is wiped; its first line names the chosen format.
  const Screen screen = pty.screen();
  EXPECT_EQ("", screen.unknown);
  EXPECT_EQ((std::vector<std::string>{
                "Quillshift VERSION 1.30", "BY Wrenfeather 12/27/2000", "", "",
                "File Found: movie.smi [Microsoft SAMI]", "Output Format: [SubStation Alpha Script]",
                "Timer (default is 100):", "Play Res Y (default is 240): 480", "", "",
                "CONVERSION COMPLETE", ""}),
            screen.text());
  EXPECT_NE(std::string::npos, testing::read_file(dir / "movie.ssa").find("PlayResY: 480"));
}

TEST(Terminal, InterruptAtTheKeyWaitRestoresTheTerminal) {
  TempDir dir;
  write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
  PtySession pty(dir.path(), {"movie"});
  ASSERT_TRUE(pty.wait_for("Enter Script Type (1-4): "));
  // With the name on the command line, the report line stands over the
  // second blank line of the banner.
  const std::vector<std::string> top = pty.screen().text();
  ASSERT_GE(top.size(), 6u);
  EXPECT_EQ("BY Wrenfeather 12/27/2000", top[1]);
  EXPECT_EQ("", top[2]);
  EXPECT_EQ("File Found: movie.smi [Microsoft SAMI]", top[3]);
  EXPECT_EQ("Supported Script Output Formats", top[5]);
  pty.type("0\r");
  ASSERT_TRUE(pty.wait_for("Invalid Entry"));
  ASSERT_TRUE(pty.becomes_raw());
  pty.type("\x03");
  const int status = pty.wait_exit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(SIGINT, WTERMSIG(status));
  EXPECT_TRUE(pty.restored());
}

TEST(Terminal, PipedAnswersScrollAsOnAPipe) {
  TempDir dir;
  write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
  PtySession pty(dir.path(), {"movie"}, "5\n1\n\n");
  const int status = pty.wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ(
      "Quillshift VERSION 1.30\r\nBY Wrenfeather 12/27/2000\r\n \r\n \r\n"
      "File Found: movie.smi [Microsoft SAMI]\r\n \r\nSupported Script Output Formats\r\n"
      "1 - Microsoft SAMI\r\n2 - Real Networks SMIL/RT\r\n3 - Substation Alpha Script\r\n"
      "4 - JACOsub\r\nEnter Script Type (1-4): \r\nInvalid Entry\r\nEnter Script Type (1-4): \r\n"
      "Output Format: [Microsoft SAMI]\r\nOffset in SECONDS (default is 0): \r\n\r\n\r\n"
      "CONVERSION COMPLETE\r\n",
      pty.output);
}

}  // namespace
}  // namespace qs
