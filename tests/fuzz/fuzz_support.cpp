#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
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
// What the stream handed the writer, cue by cue.
std::string g_seen;

void check_cue(ConversionState& state) {
  require(state.cue_text.size() <= kMaxTextLength, "a cue's text is a text");
  require(g_trailers == 0, "no cue after the trailer");
  g_seen += std::to_string(state.cue_start) + "," + std::to_string(state.cue_end) + "," +
            std::to_string(state.input_line_sync) + "|" + state.cue_text + "|" +
            std::string(state.input_line) + "\n";
}
void count_trailer(ConversionState&) { ++g_trailers; }
void no_header(ConversionState&) {}

/// One run of `stream` over `bytes` read in chunks of `chunk_bytes`: what
/// it handed the writer and its failure number (0 for none).
std::pair<std::string, int> run_stream(std::string_view bytes, float input_format,
                                       void (*stream)(ConversionState&, const Writer&),
                                       std::size_t chunk_bytes) {
  FreshState fresh;
  ConversionState& state = fresh.state;
  state.input_format = input_format;
  state.output_format = format::kSsa;
  const Writer checker{format::kSsa, no_header, check_cue, count_trailer, nullptr};
  open_bytes_as_input(fresh.files, bytes);
  fresh.files.set_chunk_bytes(chunk_bytes);
  g_trailers = 0;
  g_seen.clear();
  int failure = 0;
  try {
    stream(state, checker);
    require(g_trailers == 1, "the stream ends with the trailer");
  } catch (const Failure& f) {
    failure = f.number();
  }
  return {g_seen, failure};
}

}  // namespace

void check_stream(std::string_view bytes, float input_format,
                  void (*stream)(ConversionState&, const Writer&)) {
  // Read in one piece, then in small chunks (of a size the input picks):
  // the same cues and the same end.
  const auto whole = run_stream(bytes, input_format, stream, std::size_t{1} << 30);
  const auto chunked = run_stream(bytes, input_format, stream, 1 + bytes.size() % 61);
  require(whole == chunked, "a stream read in chunks hands the same cues as read in one piece");
}

}  // namespace qs::fuzzing
