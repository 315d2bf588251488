// The files of a call converted side by side. Each file begins in this
// process: it is found, recognised and the names of its outputs taken here,
// in the order of the files, exactly as when they are converted one after
// the other; only then is a child forked, which goes on with the open input
// and writes the outputs. Its lines, and what it did to the names of the
// directories, come back through a pipe once it is done.
//
// A file begun while earlier ones are still being written could find a
// name that one of them is about to make, or write a staging name that one
// of them is writing: when a name it looked for or writes is one that a
// running child writes, every running child is waited for and the file is
// begun again, so that it meets the files as one job would leave them.
#include "driver/file_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace qs {

namespace {

/// A job that does nothing but go on: the files one after the other.
class SequentialGate final : public JobGate {
 public:
  bool may_take_names(Files&, std::span<const Text>, std::span<const Text>) override { return true; }
  Where go_on() override { return Where::kHere; }
  void finished(const Files&) override {}
};

// The message of a child: records of a kind byte, a 4-byte length and the
// bytes; 'o' and 'e' a line of the report or of standard error, 'a' and
// 'r' a name made or taken away, then 'z' with a byte, 1 when the file was
// converted.
void put_record(std::string& message, char kind, std::string_view bytes) {
  const auto size = static_cast<std::uint32_t>(bytes.size());
  message.push_back(kind);
  message.append(reinterpret_cast<const char*>(&size), sizeof size);
  message.append(bytes);
}

std::string child_message(const FileReport& report, const std::vector<NameIndex::Change>& changes) {
  std::string message;
  for (const ReportLine& line : report.lines) put_record(message, line.error ? 'e' : 'o', line.text);
  for (const NameIndex::Change& change : changes) {
    put_record(message, change.added ? 'a' : 'r', change.path);
  }
  put_record(message, 'z', report.converted ? std::string_view("\1", 1) : std::string_view("\0", 1));
  return message;
}

/// The report and the changes a whole message holds; false when it is cut
/// short.
bool read_message(std::string_view message, FileReport& report,
                  std::vector<NameIndex::Change>& changes) {
  while (message.size() >= 1 + sizeof(std::uint32_t)) {
    const char kind = message[0];
    std::uint32_t size = 0;
    std::memcpy(&size, message.data() + 1, sizeof size);
    message.remove_prefix(1 + sizeof size);
    if (message.size() < size) return false;
    const std::string_view bytes = message.substr(0, size);
    message.remove_prefix(size);
    switch (kind) {
      case 'o':
      case 'e':
        report.lines.push_back({kind == 'e', Text(bytes)});
        break;
      case 'a':
      case 'r':
        changes.push_back({kind == 'a', Text(bytes)});
        break;
      case 'z':
        report.converted = bytes == std::string_view("\1", 1);
        return message.empty();
      default:
        return false;
    }
  }
  return false;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

class ParallelRunner final : public JobGate {
 public:
  ParallelRunner(std::span<const Text> files, unsigned jobs, NameIndex& names,
                 const FileConversion& convert, const ReportPrinter& print,
                 const StaysHere& stays_here)
      : files_(files), jobs_(jobs), names_(names), convert_(convert), print_(print),
        stays_here_(stays_here) {}

  int run() {
    for (std::size_t index = 0; index < files_.size() && !stopped_; ++index) {
      begin(index);
      print_ready();
      while (!stopped_ && running_.size() >= jobs_) {
        wait_one();
        print_ready();
      }
    }
    while (!running_.empty()) wait_one();
    print_ready();
    reap_ended(true);
    if (null_input_ >= 0) close(null_input_);
    return stopped_ || failed_ ? 1 : 0;
  }

  bool may_take_names(Files& files, std::span<const Text> final_names,
                      std::span<const Text> staged_names) override {
    writes_.clear();
    for (const auto names : {final_names, staged_names}) {
      for (const Text& name : names) {
        if (auto key = Files::name_key(files.resolve(name).path)) writes_.push_back(std::move(*key));
      }
    }
    if (running_.empty()) return true;
    for (const NameKey& key : writes_) {
      if (written_by_running_.contains(key)) return begin_again();
    }
    for (const Text& name : files.looked_up_inputs()) {
      if (const auto key = Files::name_key(name); key && written_by_running_.contains(*key)) {
        return begin_again();
      }
    }
    return true;
  }

  Where go_on() override {
    if (here_) return Where::kHere;
    if (null_input_ == -1) null_input_ = open("/dev/null", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    for (;;) {
      int pipe_fds[2];
      if (pipe2(pipe_fds, O_CLOEXEC) == 0) {
        const pid_t pid = fork();
        if (pid == 0) return become_child(pipe_fds);
        if (pid > 0) {
          close(pipe_fds[1]);
          running_.push_back({pid, pipe_fds[0], index_, writes_, {}});
          for (const NameKey& key : writes_) ++written_by_running_[key];
          left_ = true;
          return Where::kElsewhere;
        }
        close(pipe_fds[0]);
        close(pipe_fds[1]);
      }
      // No process or pipe to be had for now: a child that ends frees one;
      // with none running, the file is converted here.
      if (running_.empty()) return Where::kHere;
      wait_one();
      print_ready();
    }
  }

  void finished(const Files& files) override {
    if (left_ || again_ || in_child_ || running_.empty()) return;
    // A file that ended here before its names were taken (a missing one):
    // the names it looked for may be ones a running child is making.
    for (const Text& name : files.looked_up_inputs()) {
      if (const auto key = Files::name_key(name); key && written_by_running_.contains(*key)) {
        again_ = true;
        return;
      }
    }
  }

 private:
  struct Child {
    pid_t pid;
    int fd;
    std::size_t index;
    std::vector<NameKey> writes;
    std::string message;
  };

  bool begin_again() {
    again_ = true;
    return false;
  }

  /// Converts `index`, here or in a child, until it no longer has to be
  /// begun again.
  void begin(std::size_t index) {
    here_ = stays_here_ && stays_here_(files_[index]);
    if (here_) wait_all();
    for (;;) {
      again_ = false;
      left_ = false;
      index_ = index;
      writes_.clear();
      FileReport report = convert_(index, *this);
      if (in_child_) end_child(report);
      if (again_) {
        wait_all();
        continue;
      }
      if (!left_) ready_.emplace(index, std::move(report));
      return;
    }
  }

  Where become_child(const int pipe_fds[2]) {
    in_child_ = true;
    close(pipe_fds[0]);
    child_fd_ = pipe_fds[1];
    for (const Child& child : running_) close(child.fd);
    running_.clear();
    ending_.clear();
    // A conversion of the option form reads no standard input: a child
    // holds none to read.
    if (null_input_ >= 0) dup2(null_input_, STDIN_FILENO);
    names_.keep_changes();
    return Where::kInChild;
  }

  void wait_all() {
    while (!running_.empty()) wait_one();
  }

  [[noreturn]] void end_child(const FileReport& report) {
    const std::string message = child_message(report, names_.take_changes());
    _exit(write_all(child_fd_, message) ? 0 : 1);
  }

  /// Takes the exit of the children that told their outcome; with `all`,
  /// waits for each.
  void reap_ended(bool all) {
    for (std::size_t i = ending_.size(); i-- > 0;) {
      pid_t reaped = 0;
      do {
        reaped = waitpid(ending_[i], nullptr, all ? 0 : WNOHANG);
      } while (reaped < 0 && errno == EINTR);
      if (reaped != 0) ending_.erase(ending_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  /// Waits until a child ends, and takes what it tells.
  void wait_one() {
    reap_ended(false);
    std::vector<pollfd> polled;
    polled.reserve(running_.size());
    for (const Child& child : running_) polled.push_back({child.fd, POLLIN, 0});
    if (poll(polled.data(), polled.size(), -1) < 0) return;  // EINTR: the caller asks again
    for (std::size_t i = polled.size(); i-- > 0;) {
      if (polled[i].revents == 0) continue;
      Child& child = running_[i];
      char buffer[16384];
      const ssize_t n = read(child.fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        child.message.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      end(child);
      running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  /// The child's pipe is at its end: the child has ended, or is ending.
  /// One that told its whole outcome is done: its exit is not waited for
  /// (reap_ended takes it later), so that the next file begins at once.
  void end(Child& child) {
    close(child.fd);
    for (const NameKey& key : child.writes) {
      const auto at = written_by_running_.find(key);
      if (at != written_by_running_.end() && --at->second == 0) written_by_running_.erase(at);
    }
    FileReport report;
    std::vector<NameIndex::Change> changes;
    if (read_message(child.message, report, changes)) {
      names_.apply(changes);
      ending_.push_back(child.pid);
    } else {
      int wait_status = 0;
      while (waitpid(child.pid, &wait_status, 0) < 0 && errno == EINTR) {
      }
      report = {};
      report.converted = false;
      std::string why;
      if (WIFSIGNALED(wait_status)) {
        const int signal_number = WTERMSIG(wait_status);
        why = "the conversion was killed by signal " + std::to_string(signal_number);
        if (const char* name = strsignal(signal_number)) why.append(" (").append(name).append(")");
      } else {
        why = "the conversion ended with status " + std::to_string(WEXITSTATUS(wait_status)) +
              " before it told its outcome";
      }
      report.lines.push_back({true, "quillshift: " + quoted_name(files_[child.index]) + ": " + why});
    }
    ready_.emplace(child.index, std::move(report));
  }

  /// Prints the reports that are next in order.
  void print_ready() {
    for (auto at = ready_.find(next_printed_); at != ready_.end() && !stopped_;
         at = ready_.find(next_printed_)) {
      if (!at->second.converted) failed_ = true;
      if (!print_(at->second)) stopped_ = true;
      ready_.erase(at);
      ++next_printed_;
    }
    if (stopped_) ready_.clear();
  }

  std::span<const Text> files_;
  unsigned jobs_;
  NameIndex& names_;
  const FileConversion& convert_;
  const ReportPrinter& print_;
  const StaysHere& stays_here_;

  std::vector<Child> running_;
  std::vector<pid_t> ending_;  // told their outcome, exit not yet taken
  // The names the running children write (finals and staging names), each
  // with the number of children that write it.
  std::map<NameKey, int> written_by_running_;
  std::map<std::size_t, FileReport> ready_;
  std::size_t next_printed_ = 0;
  bool stopped_ = false;
  bool failed_ = false;
  int null_input_ = -1;

  // The file being begun.
  std::size_t index_ = 0;
  std::vector<NameKey> writes_;
  bool here_ = false;
  bool again_ = false;
  bool left_ = false;
  bool in_child_ = false;
  int child_fd_ = -1;
};

}  // namespace

int run_file_jobs(std::span<const Text> files, unsigned jobs, NameIndex& names,
                  const FileConversion& convert, const ReportPrinter& print,
                  const StaysHere& stays_here) {
  if (jobs <= 1 || files.size() <= 1) {
    int status = 0;
    SequentialGate gate;
    for (std::size_t index = 0; index < files.size(); ++index) {
      const FileReport report = convert(index, gate);
      if (!report.converted) status = 1;
      if (!print(report)) return 1;
    }
    return status;
  }
  return ParallelRunner(files, jobs, names, convert, print, stays_here).run();
}

unsigned processor_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

}  // namespace qs
