// The files of a call converted side by side. Each file begins in this
// process: it is found, recognised and the names of its outputs taken here,
// in the order of the files, exactly as when they are converted one after
// the other; then a worker converts it from the start, looking at those
// names again only on disk. Its lines, and what it did to the names of the
// directories, come back through a pipe once it is done. A worker is a
// fork of this process made before the first file, so that it holds little
// and every file it converts is converted as by one job.
//
// A file begun while earlier ones are still being written could find a
// name that one of them is about to make, write a staging name that one of
// them is writing, or make a name that one of them, yet to look for its
// input again in its worker, looks for: when a name it looked for or writes
// is one that a file in a worker writes, or it writes one that such a file
// was looked for under, every worker is waited for and the file is begun
// again, so that it meets the files as one job would leave them.
#include "driver/file_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace qs {

namespace {

/// A gate that only lets the conversion go on here: that of the files one
/// after the other (which takes the names of its outputs), or that of a
/// file in a worker, whose names were taken before the file was handed to
/// it and are looked at again only on disk.
class OpenGate final : public JobGate {
 public:
  explicit OpenGate(bool takes_names) : takes_names_(takes_names) {}
  bool takes_names() const override { return takes_names_; }
  bool may_take_names(Files&, std::span<const Text>, std::span<const Text>) override { return true; }
  Where go_on() override { return Where::kHere; }
  void finished(const Files&) override {}

 private:
  bool takes_names_;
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

bool read_all(int fd, char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

/// A whole message: its length in 4 bytes, then the message.
bool send(int fd, std::string_view message) {
  const auto size = static_cast<std::uint32_t>(message.size());
  std::string framed(reinterpret_cast<const char*>(&size), sizeof size);
  framed.append(message);
  return write_all(fd, framed);
}

class ParallelRunner final : public JobGate {
 public:
  ParallelRunner(std::span<const Text> files, unsigned jobs, NameIndex& names,
                 const FileConversion& convert, const ReportPrinter& print,
                 const StaysHere& stays_here)
      : files_(files), jobs_(std::min<std::size_t>(jobs, files.size())), names_(names),
        convert_(convert), print_(print), stays_here_(stays_here) {}

  int run() {
    names_.keep_changes();
    null_input_ = open("/dev/null", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (workers_.size() < jobs_ && start_worker()) {
    }
    for (std::size_t index = 0; index < files_.size() && !stopped_; ++index) {
      begin(index);
      print_ready();
    }
    wait_all();
    print_ready();
    for (Worker& worker : workers_) close(worker.jobs_fd);
    for (Worker& worker : workers_) {
      close(worker.reports_fd);
      while (waitpid(worker.pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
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
    reads_.clear();
    for (const Text& name : files.looked_up_inputs()) {
      if (auto key = Files::name_key(name)) reads_.push_back(std::move(*key));
    }
    // A worker still to open its input (which it looks for again) must
    // find what the files before it left, not what this one writes.
    for (const NameKey& key : writes_) {
      if (written_by_running_.contains(key) || read_by_running_.contains(key)) return begin_again();
    }
    for (const NameKey& key : reads_) {
      if (written_by_running_.contains(key)) return begin_again();
    }
    return true;
  }

  Where go_on() override {
    if (here_) return Where::kHere;
    handed_ = true;
    return Where::kElsewhere;
  }

  void finished(const Files& files) override {
    if (handed_ || again_ || written_by_running_.empty()) return;
    // A file that ended here before its names were taken (a missing one):
    // the names it looked for may be ones a running conversion is making.
    for (const Text& name : files.looked_up_inputs()) {
      if (const auto key = Files::name_key(name); key && written_by_running_.contains(*key)) {
        again_ = true;
        return;
      }
    }
  }

 private:
  /// A process of its own that converts the files handed to it, one after
  /// the other, as one job does.
  struct Worker {
    pid_t pid = 0;
    int jobs_fd = -1;     // the files handed to it
    int reports_fd = -1;  // what it tells of each
    bool busy = false;
    std::size_t index = 0;
    std::vector<NameKey> writes;
    std::vector<NameKey> reads;  // the names its input was looked for under
    std::string message;
    std::size_t changes_sent = 0;  // of changes_
  };

  bool begin_again() {
    again_ = true;
    return false;
  }

  /// Converts `index` in a worker, once its names are taken here, or here
  /// when it stays here or there is no worker; until it no longer has to be
  /// begun again.
  void begin(std::size_t index) {
    const bool stays = stays_here_ && stays_here_(files_[index]);
    for (;;) {
      if (!make_ready(stays)) return;
      again_ = false;
      handed_ = false;
      writes_.clear();
      reads_.clear();
      FileReport report = convert_(index, *this);
      take_changes();
      if (again_) {
        wait_all();
        continue;
      }
      if (handed_) {
        hand(index);
      } else {
        ready_.emplace(index, std::move(report));
      }
      return;
    }
  }

  /// Waits for an idle worker; for a file that stays here, or when no
  /// worker can be had (none could be forked, or every one was lost), for
  /// every worker, and here_ is set. False when a report could not be
  /// printed meanwhile: the run ends before the file.
  bool make_ready(bool stays) {
    for (;;) {
      if (workers_.size() < jobs_) start_worker();
      here_ = stays || workers_.empty();
      if (here_) {
        wait_all();
        return true;
      }
      if (idle_worker() != nullptr) return true;
      wait_one();
      print_ready();
      if (stopped_) return false;
    }
  }

  Worker* idle_worker() {
    for (Worker& worker : workers_) {
      if (!worker.busy) return &worker;
    }
    return nullptr;
  }

  /// The names made and taken away, here and in the workers, in order:
  /// each worker is told those it has not been told with its next file.
  void take_changes() {
    for (NameIndex::Change& change : names_.take_changes()) changes_.push_back(std::move(change));
  }

  void hand(std::size_t index) {
    Worker& worker = *idle_worker();
    std::string job;
    const auto number = static_cast<std::uint32_t>(index);
    job.append(reinterpret_cast<const char*>(&number), sizeof number);
    for (std::size_t i = worker.changes_sent; i < changes_.size(); ++i) {
      put_record(job, changes_[i].added ? 'a' : 'r', changes_[i].path);
    }
    worker.changes_sent = changes_.size();
    forget_told_changes();
    worker.busy = true;
    worker.index = index;
    worker.writes = writes_;
    worker.reads = reads_;
    worker.message.clear();
    for (const NameKey& key : writes_) ++written_by_running_[key];
    for (const NameKey& key : reads_) ++read_by_running_[key];
    // A worker that cannot be told has ended: its pipe tells it.
    send(worker.jobs_fd, job);
  }

  /// Drops the changes every worker has been told.
  void forget_told_changes() {
    std::size_t told = changes_.size();
    for (const Worker& worker : workers_) told = std::min(told, worker.changes_sent);
    if (told < 1024) return;
    changes_.erase(changes_.begin(), changes_.begin() + static_cast<std::ptrdiff_t>(told));
    for (Worker& worker : workers_) worker.changes_sent -= told;
  }

  bool start_worker() {
    int jobs_pipe[2];
    int reports_pipe[2];
    if (pipe2(jobs_pipe, O_CLOEXEC) != 0) return false;
    if (pipe2(reports_pipe, O_CLOEXEC) != 0) {
      close(jobs_pipe[0]);
      close(jobs_pipe[1]);
      return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(jobs_pipe[1]);
      close(reports_pipe[0]);
      for (const Worker& worker : workers_) {
        close(worker.jobs_fd);
        close(worker.reports_fd);
      }
      work(jobs_pipe[0], reports_pipe[1]);
    }
    close(jobs_pipe[0]);
    close(reports_pipe[1]);
    if (pid < 0) {
      close(jobs_pipe[1]);
      close(reports_pipe[0]);
      return false;
    }
    Worker worker;
    worker.pid = pid;
    worker.jobs_fd = jobs_pipe[1];
    worker.reports_fd = reports_pipe[0];
    // A new worker's index is this one's: it is told the changes after it.
    worker.changes_sent = changes_.size();
    workers_.push_back(std::move(worker));
    return true;
  }

  /// A worker's life: each file handed to it, until none is left.
  [[noreturn]] void work(int jobs_fd, int reports_fd) {
    // A conversion of the option form reads no standard input: a worker
    // holds none to read.
    if (null_input_ >= 0) dup2(null_input_, STDIN_FILENO);
    names_.take_changes();
    OpenGate gate(false);
    for (;;) {
      std::uint32_t size = 0;
      if (!read_all(jobs_fd, reinterpret_cast<char*>(&size), sizeof size)) _exit(0);
      std::string job(size, '\0');
      if (!read_all(jobs_fd, job.data(), size) || size < sizeof(std::uint32_t)) _exit(1);
      std::uint32_t index = 0;
      std::memcpy(&index, job.data(), sizeof index);
      std::string_view records = std::string_view(job).substr(sizeof index);
      while (records.size() >= 1 + sizeof(std::uint32_t)) {
        std::uint32_t length = 0;
        std::memcpy(&length, records.data() + 1, sizeof length);
        const std::string_view path = records.substr(1 + sizeof length, length);
        if (records[0] == 'a') {
          names_.added(path);
        } else {
          names_.removed(path);
        }
        records.remove_prefix(1 + sizeof length + length);
      }
      names_.take_changes();
      const FileReport report = convert_(index, gate);
      if (!send(reports_fd, child_message(report, names_.take_changes()))) _exit(1);
    }
  }

  void wait_all() {
    while (idle_count() < workers_.size()) wait_one();
  }

  std::size_t idle_count() const {
    std::size_t idle = 0;
    for (const Worker& worker : workers_) idle += worker.busy ? 0 : 1;
    return idle;
  }

  /// Waits until a worker tells the outcome of its file, or ends.
  void wait_one() {
    std::vector<pollfd> polled;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < workers_.size(); ++i) {
      if (!workers_[i].busy) continue;
      polled.push_back({workers_[i].reports_fd, POLLIN, 0});
      which.push_back(i);
    }
    if (polled.empty()) return;
    if (poll(polled.data(), polled.size(), -1) < 0) return;  // EINTR: the caller asks again
    std::vector<std::size_t> ended;
    for (std::size_t p = 0; p < polled.size(); ++p) {
      if (polled[p].revents == 0) continue;
      Worker& worker = workers_[which[p]];
      char buffer[16384];
      const ssize_t n = read(worker.reports_fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        worker.message.append(buffer, static_cast<std::size_t>(n));
        std::uint32_t size = 0;
        if (worker.message.size() < sizeof size) continue;
        std::memcpy(&size, worker.message.data(), sizeof size);
        if (worker.message.size() - sizeof size < size) continue;
        told(worker, std::string_view(worker.message).substr(sizeof size));
        continue;
      }
      ended.push_back(which[p]);
    }
    for (std::size_t i = ended.size(); i-- > 0;) lost(ended[i]);
  }

  static void forget(std::map<NameKey, int>& counts, std::vector<NameKey>& keys) {
    for (const NameKey& key : keys) {
      const auto at = counts.find(key);
      if (at != counts.end() && --at->second == 0) counts.erase(at);
    }
    keys.clear();
  }

  void free_names(Worker& worker) {
    forget(written_by_running_, worker.writes);
    forget(read_by_running_, worker.reads);
    worker.busy = false;
  }

  /// A worker told the outcome of its file.
  void told(Worker& worker, std::string_view message) {
    FileReport report;
    std::vector<NameIndex::Change> changes;
    if (!read_message(message, report, changes)) {
      report = {};
      report.converted = false;
      report.lines.push_back({true, "quillshift: " + quoted_name(files_[worker.index]) +
                                        ": the conversion told its outcome in a garbled form"});
    }
    names_.apply(changes);
    take_changes();
    free_names(worker);
    worker.message.clear();
    ready_.emplace(worker.index, std::move(report));
  }

  /// A worker ended in the middle of a file: it was killed, most likely.
  void lost(std::size_t at) {
    Worker& worker = workers_[at];
    close(worker.jobs_fd);
    close(worker.reports_fd);
    int wait_status = 0;
    while (waitpid(worker.pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    std::string why;
    if (WIFSIGNALED(wait_status)) {
      const int signal_number = WTERMSIG(wait_status);
      why = "the conversion was killed by signal " + std::to_string(signal_number);
      if (const char* name = strsignal(signal_number)) why.append(" (").append(name).append(")");
    } else {
      why = "the conversion ended with status " + std::to_string(WEXITSTATUS(wait_status)) +
            " before it told its outcome";
    }
    FileReport report;
    report.converted = false;
    report.lines.push_back({true, "quillshift: " + quoted_name(files_[worker.index]) + ": " + why});
    free_names(worker);
    ready_.emplace(worker.index, std::move(report));
    workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(at));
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
  std::size_t jobs_;
  NameIndex& names_;
  const FileConversion& convert_;
  const ReportPrinter& print_;
  const StaysHere& stays_here_;

  std::vector<Worker> workers_;
  std::vector<NameIndex::Change> changes_;
  // The names the files in the workers write (finals and staging names),
  // each with the number of files that write it.
  std::map<NameKey, int> written_by_running_;
  // The names the files in the workers were looked for under.
  std::map<NameKey, int> read_by_running_;
  std::map<std::size_t, FileReport> ready_;
  std::size_t next_printed_ = 0;
  bool stopped_ = false;
  bool failed_ = false;
  int null_input_ = -1;

  // The file being begun.
  std::vector<NameKey> writes_;
  std::vector<NameKey> reads_;
  bool here_ = false;
  bool again_ = false;
  bool handed_ = false;
};

}  // namespace

int run_file_jobs(std::span<const Text> files, unsigned jobs, NameIndex& names,
                  const FileConversion& convert, const ReportPrinter& print,
                  const StaysHere& stays_here) {
  if (jobs <= 1 || files.size() <= 1) {
    int status = 0;
    OpenGate gate(true);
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
