/*
 * Helpers for tests at two levels: in-process code gets a scripted console and a prepared state,
 * while whole runs fork, execute the built binary and return its status and output as values. The
 * file helpers pass raw bytes in binary mode, so line ends compare exactly. A whole run keeps its
 * streams as files in a scratch TempDir, read back before that directory goes out of scope.
 * converted_alone builds on this, adding a directory of its own and checks on the result.
 */
#include "support/testing.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/failure.h"

namespace qs::testing {

ScriptedConsole::ScriptedConsole(std::vector<std::string> answers)
    : answers_(answers.begin(), answers.end()) {}

void ScriptedConsole::print(std::string_view text, bool end_line) {
  transcript += text;
  if (end_line) transcript += "\n";
}

// Takes answers in order from the front of the queue. Once they run out, the prompt's line is
// still ended and nullopt is returned, so a script may stop early to play the end of input.
std::optional<Text> ScriptedConsole::ask(std::string_view prompt) {
  transcript += prompt;
  if (answers_.empty()) {
    transcript += "\n";
    return std::nullopt;
  }
  std::string answer = answers_.front();
  answers_.pop_front();
  transcript += answer + "\n";
  return answer;
}

// The console and files members are declared before state, so both are built by the time its
// constructor receives them.
StateFixture::StateFixture(std::vector<std::string> answers)
    : console(std::move(answers)), state(console, files) {
  set_defaults(state);
}

// A missing path gives an empty string, not an error: read_file yields no bytes and remove merely
// returns false.
std::string take_file(const std::filesystem::path& path) {
  std::string bytes = read_file(path);
  std::filesystem::remove(path);
  return bytes;
}

Cue reader_cue(float start, float end, std::string_view text, Markup markup) {
  Cue cue;
  cue.start = start;
  cue.end = end;
  cue.end_given = markup == Markup::kSsaOverrides;
  cue.text = text;
  cue.markup = markup;
  return cue;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillshift-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern must be writable and afterwards holds
  // the real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Directories made read-only by a test must be writable again to be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The rights are added before the iterator's next increment, which is the step that opens this
    // directory to descend into it.
    if (it->is_directory(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(const std::string& name) const { return (path_ / name).string(); }

ScopedChdir::ScopedChdir(const std::filesystem::path& directory)
    : saved_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

ScopedChdir::~ScopedChdir() {
  std::error_code ignored;
  std::filesystem::current_path(saved_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string fixture(const std::string& relative) {
  const std::filesystem::path path = std::filesystem::path(QS_FIXTURES) / relative;
  // This failure is not fatal: the test goes on with an empty string.
  if (!std::filesystem::exists(path)) ADD_FAILURE() << "missing fixture " << path;
  return read_file(path);
}

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

// Only a Failure is caught; an exception of another type passes through to the caller.
void expect_failure(int number, const std::function<void()>& action) {
  try {
    action();
    ADD_FAILURE() << "expected failure " << number << ", nothing failed";
  } catch (const Failure& f) {
    EXPECT_EQ(number, f.number()) << "wrong failure number";
  }
}

namespace {

std::string slurp_fd(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  return out;
}

}  // namespace

RunResult run_quillshift(const std::filesystem::path& directory,
                         const std::vector<std::string>& args, const std::string& input,
                         const RunOptions& options) {
  // Streams go through files, so the child can write any amount to both without blocking on a full
  // pipe while the parent waits.
  TempDir scratch;
  const std::string in_path = scratch / "stdin";
  const std::string out_path = scratch / "stdout";
  const std::string err_path = scratch / "stderr";
  write_file(in_path, input);
  const pid_t pid = fork();
  if (pid == 0) {
    // _exit ends the child without running destructors, so its copy of scratch does not delete the
    // directory the parent still uses.
    if (chdir(directory.c_str()) != 0) _exit(127);
    const int in = open(in_path.c_str(), O_RDONLY);
    // A kind that matches no branch leaves -1, which closes descriptor 1 below.
    int out = -1;
    if (options.stdout_kind == "collect") {
      out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else if (options.stdout_kind == "/dev/full") {
      out = open("/dev/full", O_WRONLY);
    } else if (options.stdout_kind == "broken pipe") {
      int ends[2];
      if (pipe(ends) != 0) _exit(127);
      // The pipe is made after the fork, so this was its only reading end and writes to the other
      // end fail.
      close(ends[0]);
      out = ends[1];
    }
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    if (out >= 0) dup2(out, 1);
    dup2(err, 2);
    // Drops the originals now duplicated onto 0 to 2, and other inherited descriptors below 64.
    // The requested closings come later, so no open above can be handed a freed standard number.
    for (int fd = 3; fd < 64; ++fd) close(fd);
    if (options.close_stdin) close(0);
    if (out < 0) close(1);
    if (options.close_stderr) close(2);
    if (options.file_size_limit) {
      const rlim_t limit = static_cast<rlim_t>(*options.file_size_limit);
      const rlimit rl{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(127);
    }
    if (options.address_space_limit) {
      const rlim_t limit = static_cast<rlim_t>(*options.address_space_limit);
      const rlimit rl{limit, limit};
      if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(127);
    }
    // A pending alarm survives exec, so it still counts against the program or its wrapper.
    alarm(60);
    if (!options.wrapper.empty()) {
      // A sanitized build's leak check cannot run under a tracer.
      const char* asan = std::getenv("ASAN_OPTIONS");
      const std::string joined = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
      setenv("ASAN_OPTIONS", joined.c_str(), 1);
    }
    std::vector<std::string> copies = options.wrapper;
    copies.push_back(QS_BINARY);
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of copies, so copies must not change from here on.
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult result;
  // A signal death maps above 128: SIGALRM, 14 on Linux, gives 142.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // When standard output was not collected, this file was never created and out is empty.
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

// Reads to the end before pclose, which closes the pipe and waits for the command. Death by a
// signal is reported as -1; if popen fails, status is left untouched.
std::string run_command(const std::string& command, int* status) {
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out = slurp_fd(fileno(pipe));
  const int raw = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

std::map<std::string, std::string> converted_alone(const std::string& name, const std::string& bytes,
                                                   const std::string& to,
                                                   const std::vector<std::string>& options) {
  TempDir dir;
  write_file(dir / name, bytes);
  std::vector<std::string> args = {"-q", "--to", to};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(name);
  // The empty input means that a prompt would meet end of file at once.
  const RunResult run = run_quillshift(dir.path(), args, "");
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.err);
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string file = entry.path().filename().string();
    if (file != name) files[file] = read_file(entry.path());
  }
  EXPECT_EQ(bytes, read_file(dir / name));
  return files;
}

}  // namespace qs::testing
