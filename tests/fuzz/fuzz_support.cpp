#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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
  require(ftruncate(memory, 0) == 0, "ftruncate");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(memory, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(done));
    require(n > 0, "pwrite");
    done += static_cast<std::size_t>(n);
  }
  files.open_input(name);
}

namespace {

int g_trailers = 0;

void check_cue(ConversionState& state) {
  require(state.cue_text.size() <= kMaxTextLength, "a cue's text is a text");
  require(g_trailers == 0, "no cue after the trailer");
}
void count_trailer(ConversionState&) { ++g_trailers; }
void no_header(ConversionState&) {}

}  // namespace

void check_stream(std::string_view bytes, float input_format,
                  void (*stream)(ConversionState&, const Writer&)) {
  FreshState fresh;
  ConversionState& state = fresh.state;
  state.input_format = input_format;
  state.output_format = format::kSsa;
  const Writer checker{format::kSsa, no_header, check_cue, count_trailer};
  open_bytes_as_input(fresh.files, bytes);
  g_trailers = 0;
  try {
    stream(state, checker);
  } catch (const Failure&) {
    return;
  }
  require(g_trailers == 1, "the stream ends with the trailer");
}

}  // namespace qs::fuzzing
