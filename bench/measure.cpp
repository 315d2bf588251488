// Runs one or more programs one after the other and appends to LOG one line
// for the whole: the wall time from the first start to the last exit, then
// the user and the system CPU time of the programs (every thread of each,
// and any child of theirs they waited for), in seconds. bench/compare.sh
// times each command through it, so that every run has its own CPU time
// (hyperfine reports only the means of user and system time, and those
// include its shell's) and the wall time covers the program alone, not the
// shell that starts it.
//
//   qs_bench_measure LOG COMMAND [--then COMMAND]...
//   COMMAND: [-C DIR] [-i TEXT] [-o FILE] PROGRAM [ARG]...
//
// -C runs the program in DIR; -i gives it TEXT as its standard input ("\n"
// in TEXT stands for a line end; without -i it reads /dev/null); -o writes
// its standard output to FILE (truncated). A program is looked for on PATH.
// A program that fails stops the rest; nothing is logged then, and the exit
// status is 1.
//
// The CPU times come from wait4(2). Linux takes their sum from the
// scheduler's own count of the time run, to the microsecond, but splits it
// into user and system time by the clock ticks that fell in each, so a short
// run may show all its time as one or the other: compare.sh uses the sum.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  const char* dir = nullptr;
  std::string input;
  bool has_input = false;
  const char* output = nullptr;
  std::vector<char*> argv;
};

[[noreturn]] void usage() {
  std::fputs("usage: qs_bench_measure LOG [-C DIR] [-i TEXT] [-o FILE] PROGRAM [ARG]... "
             "[--then ...]...\n",
             stderr);
  std::exit(2);
}

std::string unescape(const char* text) {
  std::string result;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '\\' && p[1] == 'n') {
      result += '\n';
      ++p;
    } else {
      result += *p;
    }
  }
  return result;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

std::vector<Command> parse(int argc, char** argv) {
  std::vector<Command> commands(1);
  for (int i = 2; i < argc; ++i) {
    Command& c = commands.back();
    const bool options_done = !c.argv.empty();
    if (std::strcmp(argv[i], "--then") == 0) {
      if (c.argv.empty()) usage();
      c.argv.push_back(nullptr);
      commands.emplace_back();
    } else if (!options_done && std::strcmp(argv[i], "-C") == 0 && i + 1 < argc) {
      c.dir = argv[++i];
    } else if (!options_done && std::strcmp(argv[i], "-i") == 0 && i + 1 < argc) {
      c.input = unescape(argv[++i]);
      c.has_input = true;
    } else if (!options_done && std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      c.output = argv[++i];
    } else {
      c.argv.push_back(argv[i]);
    }
  }
  if (commands.back().argv.empty()) usage();
  commands.back().argv.push_back(nullptr);
  return commands;
}

// Starts `c`, waits for it and adds its CPU times; false when it fails.
bool run(Command& c, double& user, double& system) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipe_ends[2] = {-1, -1};
  if (c.has_input) {
    // The whole text goes into the pipe before the start: it is a few bytes,
    // far less than a pipe holds, and the program then reads it, then the end.
    if (pipe(pipe_ends) != 0) {
      std::perror("pipe");
      return false;
    }
    if (write(pipe_ends[1], c.input.data(), c.input.size()) !=
        static_cast<ssize_t>(c.input.size())) {
      std::perror("write");
      return false;
    }
    close(pipe_ends[1]);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (c.output != nullptr) {
    posix_spawn_file_actions_addopen(&actions, 1, c.output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (c.dir != nullptr) posix_spawn_file_actions_addchdir_np(&actions, c.dir);

  pid_t pid = 0;
  const int error = posix_spawnp(&pid, c.argv[0], &actions, nullptr, c.argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (pipe_ends[0] >= 0) close(pipe_ends[0]);
  if (error != 0) {
    std::fprintf(stderr, "qs_bench_measure: cannot start %s: %s\n", c.argv[0],
                 std::strerror(error));
    return false;
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return false;
    }
  }
  user += seconds(usage.ru_utime);
  system += seconds(usage.ru_stime);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  std::fprintf(stderr, "qs_bench_measure: %s %s %d\n", c.argv[0],
               WIFEXITED(status) ? "exited with" : "was stopped by signal",
               WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) usage();
  std::vector<Command> commands = parse(argc, argv);
  double user = 0;
  double system = 0;
  const double start = now();
  for (Command& c : commands) {
    if (!run(c, user, system)) return 1;
  }
  const double wall = now() - start;
  FILE* log = std::fopen(argv[1], "a");
  if (log == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(log, "%.9f %.6f %.6f\n", wall, user, system);
  return std::fclose(log) == 0 ? 0 : 1;
}
