#include "common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/stop.h"

namespace qs {

namespace {

// Room for the longest line that is not a failure and a block of file after
// it. The buffer begins at a multiple of kReadAlignment, and the part of a
// line kept for a refill is placed so that the block read after it does
// too: the system copies into such a place faster.
constexpr std::size_t kReadBlockSize = 64 * 1024;
constexpr std::size_t kReadAlignment = 64;
constexpr std::size_t kReadBufferSize = kReadAlignment + kMaxTextLength + kReadBlockSize;

[[noreturn]] void fail_errno(int error) { throw Failure{failure_for_errno(error), error}; }

/// Owners that close what the operating system handed out, so that nothing
/// stays open when an allocation or a check throws on the way.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

/// Whether `path` names a directory entry (a dangling link counts).
/// Errors other than "no such entry" become failures.
bool entry_exists(const Text& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  fail_errno(errno);
}

/// The directory part of `path`, up to and with its last "/" ("" when it
/// has none), and the name after it.
std::pair<std::string_view, std::string_view> split_last(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {{}, path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

/// The device and inode of the directory `directory` names ("" for the
/// current one); nullopt when it does not exist.
std::optional<std::pair<dev_t, ino_t>> directory_identity(std::string_view directory) {
  const Text name = directory.empty() ? Text(".") : Text(directory);
  struct stat st{};
  if (stat(name.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    fail_errno(errno);
  }
  return std::pair{st.st_dev, st.st_ino};
}

/// Resolves each component of `path` as described in files.h. A directory
/// on the way that matches nothing is failure 76.
ResolvedName resolve(std::string_view path, NameIndex& names) {
  if (path.empty()) throw Failure{failure::kFileNotFound};
  if (path.find('\0') != std::string_view::npos) throw Failure{failure::kBadName};
  Text done;  // the resolved directory prefix, ending with "/" when not empty
  std::size_t pos = 0;
  while (pos < path.size() && path[pos] == '/') {
    done.push_back('/');
    ++pos;
  }
  for (;;) {
    const std::size_t slash = path.find('/', pos);
    const bool last = slash == std::string_view::npos;
    const std::string_view component =
        path.substr(pos, last ? std::string_view::npos : slash - pos);
    Text chosen(component);
    bool exists = true;
    if (component.empty() || component == "." || component == "..") {
      exists = last ? entry_exists(done + chosen) : true;
    } else if (!entry_exists(done + chosen)) {
      if (auto variant = names.case_variant(done, component)) {
        chosen = *variant;
      } else if (last) {
        exists = false;
      } else {
        throw Failure{failure::kPathNotFound, ENOENT};
      }
    }
    done += chosen;
    if (last) return ResolvedName{done, exists};
    done.push_back('/');
    pos = slash + 1;
    while (pos < path.size() && path[pos] == '/') {
      done.push_back('/');
      ++pos;
    }
    if (pos == path.size()) return ResolvedName{done, true};
  }
}

}  // namespace

int failure_for_errno(int error) {
  switch (error) {
    case ENOENT: return failure::kFileNotFound;
    case ENOTDIR: return failure::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY: return failure::kAccessRefused;
    case ENAMETOOLONG: return failure::kBadName;
    case EISDIR: return failure::kPathAccess;
    case EMFILE:
    case ENFILE: return failure::kTooManyFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return failure::kDiskFull;  // a file-size limit is a full disk too
    case EIO: return failure::kDeviceIo;
    case ENOMEM: return failure::kOutOfMemory;
    default: return failure::kPathAccess;
  }
}

// ---------------------------------------------------------------- reading

// The bytes of a UTF-16 file, or of a file in its character set, on their
// way to the read buffer. They are read here a block at a time and decoded
// into the buffer as far as it has room; what does not fit waits for the
// next refill.
struct LineReader::DecodedSource {
  // As large as the read buffer: the first read of a pass, which tells the
  // file's encoding, is made into that buffer and moved here.
  std::unique_ptr<char[]> bytes{new char[kReadBufferSize]};
  std::size_t begin = 0;  // the first byte not decoded
  std::size_t end = 0;
  bool at_end = false;  // the file has no more bytes
  Utf16Decoder utf16;
};

LineReader::LineReader(int fd, const std::string& charset)
    : fd_(fd), storage_(new char[kReadBufferSize + kReadAlignment - 1]), buffer_(storage_.get()) {
  const auto misalignment = reinterpret_cast<std::uintptr_t>(buffer_) % kReadAlignment;
  if (misalignment != 0) buffer_ += kReadAlignment - misalignment;
  if (!charset.empty()) charset_ = std::make_unique<CharsetDecoder>(charset);
}

LineReader::~LineReader() { close(fd_); }

void LineReader::rewind() {
  if (lseek(fd_, 0, SEEK_SET) != 0) fail_errno(errno);
  begin_ = end_ = lf_ = cr_ = 0;
  after_cr_ = false;
  eof_ = false;
  ++buffer_moves_;
  at_start_ = true;
  decoding_ = false;
  read_to_ = 0;
}

namespace {

/// Whether `bytes` begin with UTF-8's byte-order mark.
bool utf8_mark(const char* bytes, std::size_t size) {
  return size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0;
}

}  // namespace

// Once a block, and the larger for the decoding and UTF-8 work: kept out of
// read_line, whose loop runs once a line.
[[gnu::noinline]] bool LineReader::refill() {
  if (eof_) return false;
  ++buffer_moves_;
  const std::size_t kept = end_ - begin_;
  const std::size_t front = (kReadAlignment - kept % kReadAlignment) % kReadAlignment;
  if (kept > 0 && begin_ != front) std::memmove(buffer_ + front, buffer_ + begin_, kept);
  lf_ = (lf_ > begin_ ? lf_ : begin_) - begin_ + front;
  cr_ = (cr_ > begin_ ? cr_ : begin_) - begin_ + front;
  begin_ = front;
  end_ = front + kept;
  if (decoding_) return refill_decoded();
  for (;;) {
    const ssize_t n = read(fd_, buffer_ + end_, kReadBufferSize - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_errno(errno);
    if (n == 0) {
      eof_ = true;
      // A character cut short by the end of the file is no UTF-8.
      if (read_to_ == checked_to_) utf8_.finish();
      return false;
    }
    const auto size = static_cast<std::size_t>(n);
    if (at_start_) {
      at_start_ = false;
      const Utf16Order order = utf16_order(buffer_ + end_, size);
      if (order != Utf16Order::kNone) return start_decoding(order, size);
      if (charset_ && !utf8_mark(buffer_ + end_, size)) return start_decoding(Utf16Order::kNone, size);
    }
    // Only bytes that no earlier pass has checked; the offsets stay in step,
    // as every pass reads the file in order from its start.
    if (read_to_ + size > checked_to_) {
      const auto unchecked = static_cast<std::size_t>(read_to_ + size - checked_to_);
      utf8_.check(buffer_ + end_ + size - unchecked, unchecked);
      checked_to_ = read_to_ + size;
    }
    read_to_ += size;
    end_ += size;
    return true;
  }
}

bool LineReader::start_decoding(Utf16Order order, std::size_t first) {
  if (!decoded_) decoded_ = std::make_unique<DecodedSource>();
  DecodedSource& source = *decoded_;
  std::memcpy(source.bytes.get(), buffer_ + end_, first);
  source.begin = 0;
  source.end = first;
  source.at_end = false;
  by_charset_ = order == Utf16Order::kNone;
  if (by_charset_) {
    charset_->restart();
  } else {
    source.utf16.restart(order);
  }
  decoding_ = true;
  return refill_decoded();
}

bool LineReader::refill_decoded() {
  DecodedSource& source = *decoded_;
  char* const bytes = source.bytes.get();
  char* const start = buffer_ + end_;
  char* const room_end = buffer_ + kReadBufferSize;
  const std::size_t most = by_charset_ ? CharsetDecoder::kMostPerUnit : Utf16Decoder::kMostPerUnit;
  // More of the file is read once the bytes taken run out, or when those
  // left begin a character that goes on in the next block: they are kept,
  // before it.
  bool read_more = source.begin == source.end;
  for (;;) {
    if (read_more && !source.at_end) {
      const std::size_t left = source.end - source.begin;
      if (left > 0 && source.begin > 0) std::memmove(bytes, bytes + source.begin, left);
      source.begin = 0;
      source.end = left;
      const ssize_t n = read(fd_, bytes + left, kReadBufferSize - left);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail_errno(errno);
      source.end += static_cast<std::size_t>(n);
      source.at_end = n == 0;
    }
    // The room after the part of a line kept is at least a block (see
    // refill): a line no longer than a text ends within what one refill
    // decodes, or at the end of the file.
    const char* in = bytes + source.begin;
    const char* const in_end = bytes + source.end;
    char* out = by_charset_ ? charset_->decode(in, in_end, start, room_end)
                            : source.utf16.decode(in, in_end, start, room_end);
    if (source.at_end && static_cast<std::size_t>(room_end - out) >= most) {
      if (by_charset_) {
        out = charset_->finish(in, in_end, out, room_end);
      } else if (in == in_end) {
        out = source.utf16.finish(out);
      }
    }
    source.begin = static_cast<std::size_t>(in - bytes);
    if (out != start) {
      end_ += static_cast<std::size_t>(out - start);
      return true;
    }
    if (source.at_end && source.begin == source.end) {
      eof_ = true;
      return false;
    }
    read_more = true;
  }
}

bool LineReader::end_test() {
  if (begin_ == end_ && !refill()) return true;
  if (after_cr_) {
    after_cr_ = false;
    if (buffer_[begin_] == '\n' && ++begin_ == end_ && !refill()) return true;
  }
  return false;
}

Text LineReader::read_line() {
  std::string_view line;
  read_line(line);
  return Text(line);
}

void LineReader::read_line(Text& line) {
  std::string_view view;
  read_line(view);
  line.assign(view);
}

void LineReader::read_line(std::string_view& line) {
  if (at_end()) throw Failure{failure::kReadPastEnd};
  const char* const data = buffer_;
  for (;;) {
    // The line end: the first LF, or a CR before it. Each is sought on to
    // the end of the bytes read and its place kept, so that a file without
    // CRs (or with lone CRs) searches for the byte it lacks once per block.
    if (lf_ < begin_) lf_ = begin_;
    if (lf_ < end_ && data[lf_] != '\n') {
      const void* lf = std::memchr(data + lf_, '\n', end_ - lf_);
      lf_ = lf == nullptr ? end_ : static_cast<std::size_t>(static_cast<const char*>(lf) - data);
    }
    if (cr_ < begin_) cr_ = begin_;
    if (cr_ < lf_ && data[cr_] != '\r') {
      const void* cr = std::memchr(data + cr_, '\r', end_ - cr_);
      cr_ = cr == nullptr ? end_ : static_cast<std::size_t>(static_cast<const char*>(cr) - data);
    }
    const std::size_t stop = cr_ < lf_ ? cr_ : lf_;
    const std::size_t length = stop - begin_;
    if (length > kMaxTextLength) throw Failure{failure::kBadArgument};
    if (stop < end_) {
      line = std::string_view(data + begin_, length);
      begin_ = stop + 1;
      if (data[stop] == '\r') {
        // A CR LF is one line end; when the CR was the last byte read, the
        // next end-of-file test looks at the byte after it.
        if (begin_ == end_) {
          after_cr_ = true;
        } else if (data[begin_] == '\n') {
          ++begin_;
        }
      }
      return;
    }
    // The bytes read end within the line: read on, keeping the line whole
    // (it fits, as it is no longer than a text). At the end of the file the
    // line is the last one, without a line end.
    if (!refill()) {
      line = std::string_view(data + begin_, length);
      begin_ = end_;
      return;
    }
  }
}

void LineByteSeeker::seek(const char* start) {
  const char* const end = input_.read_end();
  const void* at = std::memchr(start, byte_, static_cast<std::size_t>(end - start));
  found_ = at == nullptr ? end : static_cast<const char*>(at);
  searched_ = start;
  moves_ = input_.buffer_moves();
}

// ---------------------------------------------------------------- writing

OutputFile::OutputFile(std::FILE* file, Text path)
    : file_(file), path_(std::move(path)), buffer_(new char[kBufferSize]) {}

OutputFile::~OutputFile() {
  if (file_ == nullptr) return;
  // A file left open by a failure keeps what was written to it.
  if (used_ > 0) std::fwrite(buffer_.get(), 1, used_, file_);
  std::fclose(file_);
}

void OutputFile::flush_buffer() {
  const std::size_t size = used_;
  used_ = 0;
  if (size > 0 && std::fwrite(buffer_.get(), 1, size, file_) != size) fail_errno(errno);
}

void OutputFile::write_beyond_buffer(std::string_view piece) {
  column_ += piece.size();
  flush_buffer();
  if (piece.size() < kBufferSize) {
    std::memcpy(buffer_.get(), piece.data(), piece.size());
    used_ = piece.size();
    return;
  }
  if (std::fwrite(piece.data(), 1, piece.size(), file_) != piece.size()) fail_errno(errno);
}

void OutputFile::next_print_zone() {
  constexpr std::size_t kZoneWidth = 14;
  write(blanks(kZoneWidth - column_ % kZoneWidth));
}

void OutputFile::close() {
  if (file_ == nullptr) return;
  flush_buffer();
  std::FILE* file = file_;
  file_ = nullptr;
  const bool failed = std::fflush(file) != 0 || std::ferror(file) != 0;
  const int error = errno;
  if (std::fclose(file) != 0 && !failed) fail_errno(errno);
  if (failed) fail_errno(error);
}

// ---------------------------------------------------------------- names

struct NameIndex::Directory {
  // The names of the directory by their lower-cased text, each list in
  // byte order: nearly always one name.
  std::unordered_map<Text, std::vector<Text>> names;

  void add(std::string_view name) {
    std::vector<Text>& same = names[lower_case(name)];
    const auto at = std::lower_bound(same.begin(), same.end(), name);
    if (at == same.end() || *at != name) same.emplace(at, name);
  }
};

NameIndex::NameIndex() = default;
NameIndex::~NameIndex() = default;

std::optional<Text> NameIndex::case_variant(const Text& directory, std::string_view name) {
  const auto identity = directory_identity(directory);
  if (!identity) return std::nullopt;
  std::unique_ptr<Directory>& slot = directories_[*identity];
  if (!slot) {
    const std::unique_ptr<DIR, DirCloser> dir(opendir(directory.empty() ? "." : directory.c_str()));
    if (!dir) {
      if (errno == ENOENT) return std::nullopt;
      fail_errno(errno);
    }
    auto listing = std::make_unique<Directory>();
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) listing->add(entry->d_name);
    if (errno != 0) fail_errno(errno);
    slot = std::move(listing);
    ++listings_;
  }
  const auto found = slot->names.find(lower_case(name));
  if (found == slot->names.end()) return std::nullopt;
  for (const Text& variant : found->second) {
    if (entry_exists(directory + variant)) return variant;
  }
  return std::nullopt;
}

NameIndex::Directory* NameIndex::listed(std::string_view path, Text& name) {
  const auto [directory, last] = split_last(path);
  if (last.empty() || directories_.empty()) return nullptr;
  const auto identity = directory_identity(directory);
  if (!identity) return nullptr;
  const auto found = directories_.find(*identity);
  if (found == directories_.end()) return nullptr;
  name = Text(last);
  return found->second.get();
}

void NameIndex::added(std::string_view path) {
  if (keeping_changes_) changes_.push_back({true, Text(path)});
  Text name;
  if (Directory* directory = listed(path, name)) directory->add(name);
}

void NameIndex::apply(const std::vector<Change>& changes) {
  for (const Change& change : changes) {
    if (change.added) {
      added(change.path);
    } else {
      removed(change.path);
    }
  }
}

void NameIndex::removed(std::string_view path) {
  if (keeping_changes_) changes_.push_back({false, Text(path)});
  Text name;
  Directory* directory = listed(path, name);
  if (directory == nullptr) return;
  const auto found = directory->names.find(lower_case(name));
  if (found == directory->names.end()) return;
  std::vector<Text>& same = found->second;
  same.erase(std::remove(same.begin(), same.end(), name), same.end());
  if (same.empty()) directory->names.erase(found);
}

// ---------------------------------------------------------------- channels

Files::Files() : own_names_(std::make_unique<NameIndex>()), names_(own_names_.get()) {}
Files::Files(NameIndex& names) : names_(&names) {}
Files::~Files() { close_all(); }

ResolvedName Files::resolve(std::string_view path) { return qs::resolve(path, *names_); }

std::optional<Text> Files::resolve_existing(std::string_view path) {
  ResolvedName r = resolve(path);
  if (!r.exists) return std::nullopt;
  return std::move(r.path);
}

bool Files::is_input(const Text& resolved) const {
  struct stat st{};
  return have_input_identity_ && stat(resolved.c_str(), &st) == 0 && st.st_dev == input_device_ &&
         st.st_ino == input_inode_;
}

std::optional<NameKey> Files::name_key(std::string_view resolved) {
  const auto [directory, name] = split_last(resolved);
  const auto identity = directory_identity(directory);
  if (!identity) return std::nullopt;
  return NameKey{identity->first, identity->second, lower_case(name)};
}

void Files::open_input(std::string_view path) {
  close_input();
  if (standard_input_copy_ >= 0 && path == kStandardInputName) {
    UniqueFd fd(fcntl(standard_input_copy_, F_DUPFD_CLOEXEC, 0));
    if (fd.get() < 0) fail_errno(errno);
    // The copy shares its file offset with every duplicate: each reading
    // pass begins at the start anyway.
    if (lseek(fd.get(), 0, SEEK_SET) != 0) fail_errno(errno);
    open_input_fd(fd.release(), Text(path));
    return;
  }
  const ResolvedName r = resolve(path);
  looked_up_inputs_.push_back(r.path);
  UniqueFd fd(open(r.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) fail_errno(errno);
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  open_input_fd(fd.release(), r.path);
}

void Files::open_input_fd(int input_fd, const Text& name) {
  UniqueFd fd(input_fd);
  struct stat st{};
  if (fstat(fd.get(), &st) != 0) fail_errno(errno);
  if (!S_ISREG(st.st_mode)) {
    // A directory, pipe or device cannot be a script: the input is read
    // several times over and must be an ordinary file.
    throw Failure{failure::kPathAccess, S_ISDIR(st.st_mode) ? EISDIR : 0};
  }
  input_ = std::make_unique<LineReader>(fd.get(), input_charset_);
  input_fd_ = fd.release();
  input_name_ = name;
  have_input_identity_ = true;
  input_device_ = st.st_dev;
  input_inode_ = st.st_ino;
}

void Files::rewind_input() { input().rewind(); }

LineReader& Files::input() {
  if (!input_) throw Failure{failure::kBadFileName};
  return *input_;
}

void Files::close_input() { drop_input(); }

void Files::drop_input() noexcept {
  if (input_ && input_->replaced_bytes()) replaced_input_bytes_ = true;
  input_.reset();
  input_fd_ = -1;
}

std::FILE* create_new_file(const Text& path) {
  UniqueFd fd(
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd.get() < 0) fail_errno(errno);
  std::FILE* file = fdopen(fd.get(), "wb");
  if (file == nullptr) fail_errno(errno);
  fd.release();
  return file;
}

Text Files::check_new_output(std::string_view path) {
  ResolvedName r = resolve(path);
  if (!r.exists) return std::move(r.path);
  if (is_input(r.path)) {
    throw Stop{1, "Refusing to write " + quoted_name(r.path) +
                      ": it is the input file being converted. Nothing was written."};
  }
  throw Stop{1,
             "Refusing to write " + quoted_name(r.path) + ": it exists already. Nothing was written."};
}

void Files::check_final_output(std::string_view path) {
  if (!replace_outputs_) {
    check_new_output(path);
    return;
  }
  const ResolvedName r = resolve(path);
  if (r.exists && is_input(r.path)) check_new_output(path);
}

void Files::create_output(int channel, std::string_view path) {
  if (channel != channel::kOutput && channel != channel::kRealText) {
    throw Failure{failure::kBadFileName};
  }
  close_output(channel);
  if (to_standard_output_ && channel == channel::kOutput) {
    UniqueFd fd(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
    if (fd.get() < 0) fail_errno(errno);
    std::FILE* file = fdopen(fd.get(), "wb");
    if (file == nullptr) fail_errno(errno);
    fd.release();
    outputs_[0] = std::make_unique<OutputFile>(file, Text("standard output"));
    return;
  }
  Text resolved = check_new_output(path);
  std::unique_ptr<std::FILE, FileCloser> file(create_new_file(resolved));
  names_->added(resolved);
  written_.push_back(resolved);
  outputs_[channel - channel::kOutput] = std::make_unique<OutputFile>(file.get(), std::move(resolved));
  file.release();
}

OutputFile& Files::output(int channel) {
  if ((channel != channel::kOutput && channel != channel::kRealText) ||
      !outputs_[channel - channel::kOutput]) {
    throw Failure{failure::kBadFileName};
  }
  return *outputs_[channel - channel::kOutput];
}

void Files::close_output(int channel) {
  if (channel != channel::kOutput && channel != channel::kRealText) return;
  auto& slot = outputs_[channel - channel::kOutput];
  if (!slot) return;
  std::unique_ptr<OutputFile> file = std::move(slot);
  file->close();
}

void Files::close_all() noexcept {
  for (auto& slot : outputs_) {
    if (!slot) continue;
    try {
      slot->close();
    } catch (...) {
    }
    slot.reset();
  }
  drop_input();
}

void Files::note_renamed(const Text& from, const Text& to) {
  for (Text& name : written_) {
    if (name == from) name = to;
  }
}

bool Files::resolve_rename(std::string_view from, std::string_view to, ResolvedName& source,
                           ResolvedName& target, Text& error) {
  try {
    source = resolve(from);
    target = resolve(to);
  } catch (const Failure& f) {
    error = "failure " + std::to_string(f.number());
    return false;
  }
  return true;
}

RenameResult Files::rename_no_replace(std::string_view from, std::string_view to, Text& error) {
  ResolvedName source{};
  ResolvedName target{};
  if (!resolve_rename(from, to, source, target, error)) return RenameResult::kFailed;
  if (target.exists) return RenameResult::kTargetExists;
  const auto renamed = [&] {
    note_renamed(source.path, target.path);
    names_->removed(source.path);
    names_->added(target.path);
    return RenameResult::kRenamed;
  };
  if (renameat2(AT_FDCWD, source.path.c_str(), AT_FDCWD, target.path.c_str(),
                RENAME_NOREPLACE) == 0) {
    return renamed();
  }
  if (errno == EEXIST) return RenameResult::kTargetExists;
  if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
    // A file system without the no-replace rename: a hard link never
    // replaces an existing name either.
    if (link(source.path.c_str(), target.path.c_str()) == 0) {
      if (unlink(source.path.c_str()) == 0) return renamed();
      // The staged name cannot be removed: take back the new name (ours, made
      // just now), so that the output is left under its staging name alone.
      const int unlink_error = errno;
      unlink(target.path.c_str());
      errno = unlink_error;
    } else if (errno == EEXIST) {
      return RenameResult::kTargetExists;
    }
  }
  error = std::strerror(errno);
  return RenameResult::kFailed;
}

RenameResult Files::rename_output(std::string_view from, std::string_view to, Text& error) {
  if (!replace_outputs_) return rename_no_replace(from, to, error);
  ResolvedName source{};
  ResolvedName target{};
  if (!resolve_rename(from, to, source, target, error)) return RenameResult::kFailed;
  // The old output may be a name in another letter case: the new one then
  // takes its own name, and the old one is removed after it.
  const auto [directory, found_name] = split_last(target.path);
  const std::string_view wanted_name = split_last(to).second;
  const bool variant = target.exists && found_name != wanted_name;
  const Text final_path = variant ? join_text({directory, wanted_name}) : target.path;
  // One rename: the old entry (a file, or a link, never what it points to)
  // is there until the new one takes its name.
  if (std::rename(source.path.c_str(), final_path.c_str()) != 0) {
    error = std::strerror(errno);
    return RenameResult::kFailed;
  }
  note_renamed(source.path, final_path);
  names_->removed(source.path);
  names_->added(final_path);
  if (variant) {
    if (unlink(target.path.c_str()) != 0) {
      error = std::strerror(errno);
      return RenameResult::kOldKept;
    }
    names_->removed(target.path);
  }
  return RenameResult::kRenamed;
}

int copy_standard_input() {
  const char* directory = std::getenv("TMPDIR");
  std::string name = directory != nullptr && directory[0] != '\0' ? directory : "/tmp";
  if (name.back() != '/') name += '/';
  name += "quillshift-stdin-XXXXXX";
  UniqueFd fd(mkostemp(name.data(), O_CLOEXEC));
  if (fd.get() < 0) fail_errno(errno);
  // Nothing but this process can reach it from now on, and nothing is left
  // behind, however the run ends.
  if (unlink(name.c_str()) != 0) fail_errno(errno);
  std::vector<char> block(64 * 1024);
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, block.data(), block.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_errno(errno);
    }
    for (ssize_t at = 0; at < n;) {
      const ssize_t w = write(fd.get(), block.data() + at, static_cast<std::size_t>(n - at));
      if (w < 0) {
        if (errno == EINTR) continue;
        fail_errno(errno);
      }
      at += w;
    }
  }
  return fd.release();
}

}  // namespace qs
