/*
 * Feeds fuzzer bytes to the program's readers through a real file descriptor and aborts the
 * process when a property breaks. The check functions load the bytes with open_bytes_as_input, run
 * one or more passes, and test the cues either inside a sink as they arrive or by comparing the
 * passes afterwards. The in-memory file is shared by the whole process, so loading new bytes
 * replaces those of any earlier input, and only one input can be in use at a time.
 */
#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/failure.h"

namespace qs::fuzzing {

QuietConsole::QuietConsole(std::vector<std::string> answers)
    : answers_(answers.begin(), answers.end()) {}

std::optional<Text> QuietConsole::ask(std::string_view) {
  if (answers_.empty()) return std::nullopt;
  Text answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

// Aborts instead of throwing, so the handlers for Failure around the passes cannot swallow a
// finding made inside a sink.
void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

void open_bytes_as_input(Files& files, std::string_view bytes) {
  // One in-memory file for the whole process, refilled for every input and
  // opened afresh by its /proc name, so that each pass starts at byte 0.
  static const int memory = memfd_create("fuzz-input", MFD_CLOEXEC);
  static const std::string name = "/proc/self/fd/" + std::to_string(memory);
  require(memory >= 0, "memfd_create");
  // Emptying the file first keeps the tail of a longer earlier input from following a shorter one;
  // empty input skips the loop and leaves an empty file.
  require(ftruncate(memory, 0) == 0, "ftruncate");
  std::size_t done = 0;
  while (done < bytes.size()) {
    // pwrite may take fewer bytes than asked, so the loop goes on from the count written so far.
    const ssize_t n = pwrite(memory, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(done));
    require(n > 0, "pwrite");
    done += static_cast<std::size_t>(n);
  }
  files.open_input(name);
}

namespace {

/// Checks every cue a stream hands on.
class CheckingSink final : public CueSink {
 public:
  void put(const Cue& cue) override {
    require(cue.text.size() <= kMaxTextLength, "a cue's text is a text");
    require(cue.end_failure == 0 || !cue.end_given, "only an end read ahead can fail");
    ++cues;
  }
  std::size_t cues = 0;
};

}  // namespace

void check_stream(std::string_view bytes, void (*stream)(Files&, CueSink&)) {
  Files files;
  open_bytes_as_input(files, bytes);
  CheckingSink sink;
  try {
    stream(files, sink);
  } catch (const Failure&) {
    // A failure of the program's own ends the run quietly.
  }
}

namespace {

/// Keeps the times of every cue handed on, and whether any had text.
class TimesSink final : public CueSink {
 public:
  void put(const Cue& cue) override {
    require(cue.text.size() <= kMaxTextLength, "a cue's text is a text");
    require(cue.end_given && cue.end_failure == 0, "a cue with its own end");
    times.emplace_back(cue.start, cue.end);
    any_text = any_text || !cue.text.empty();
  }
  std::vector<std::pair<float, float>> times;
  bool any_text = false;
};

}  // namespace

void check_reader(std::string_view bytes,
                  void (*header)(Files&, const ReadingSettings&, ScriptInfo&),
                  void (*stream)(Files&, const ReadingSettings&, CueSink&),
                  void (*times)(Files&, CueSink&), bool (*shows_text)(Files&, const ReadingSettings&)) {
  Files files;
  open_bytes_as_input(files, bytes);
  const ReadingSettings reading;
  ScriptInfo script;
  try {
    header(files, reading, script);
  } catch (const Failure&) {
    return;
  }
  TimesSink streamed;
  TimesSink timed;
  bool shows = false;
  try {
    // The header pass has already read these same bytes, so a failure from here on is a finding,
    // not a quiet end.
    stream(files, reading, streamed);
    times(files, timed);
    shows = shows_text(files, reading);
  } catch (const Failure&) {
    require(false, "no pass fails after the header pass");
  }
  // Compares count, order and exact float values; a NaN time would fail here, as it equals
  // nothing.
  require(streamed.times == timed.times, "the times pass gives the stream's cues");
  // Holds one way only: a cue may have text that does not count as showing.
  require(!shows || streamed.any_text, "text that shows is a cue's");
  float latest_end = 0;
  float latest = -std::numeric_limits<float>::infinity();
  bool in_sequence = true;
  for (std::size_t i = 0; i < streamed.times.size(); ++i) {
    const auto [start, end] = streamed.times[i];
    // The first end is taken as it is, so a negative one is not hidden by the initial 0, which
    // stands only when there are no cues.
    latest_end = i == 0 ? end : std::max(latest_end, end);
    // A start may equal the latest time so far but not precede it: 0–5 then 5–6 is in sequence,
    // 0–5 then 3–4 is not.
    in_sequence = in_sequence && start >= latest;
    latest = std::max({latest, start, end});
  }
  require(script.last_event_end && *script.last_event_end == latest_end, "the latest end");
  require(script.cues_in_sequence == in_sequence, "the cues' order");
}

// The views point into `text`, which must outlive them. "a\r\n\nb" gives "a", "" and "b"; "a\n"
// gives only "a", as nothing is left after the line end.
std::vector<std::string_view> reference_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
  return lines;
}

bool reads_reference_lines(Files& files, const std::vector<std::string_view>& expected) {
  files.rewind_input();
  LineReader& input = files.input();
  std::size_t count = 0;
  std::string_view line;
  while (!input.at_end()) {
    // Checked before the read, so that expected[count] is in range on both the failing and the
    // normal path.
    require(count < expected.size(), "no more lines than the reference");
    try {
      input.read_line(line);
    } catch (const Failure& failure) {
      require(failure.number() == failure::kBadArgument, "only an overlong line fails");
      require(expected[count].size() > kMaxTextLength, "the line is overlong");
      return false;
    }
    require(expected[count].size() <= kMaxTextLength, "an overlong line fails");
    require(line == expected[count], "a line equals the reference's");
    ++count;
  }
  require(count == expected.size(), "every line of the reference");
  return true;
}

}  // namespace qs::fuzzing
