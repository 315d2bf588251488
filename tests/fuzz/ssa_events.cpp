// The SSA event stream over a whole file, handing each event to a writer that
// only checks it.
#include "common/conversion_state.h"
#include "common/failure.h"
#include "common/writer.h"
#include "fuzz_support.h"
#include "readers/readers.h"

using namespace qs;

namespace {

int g_trailers = 0;

void check_cue(ConversionState& state) {
  fuzzing::require(state.cue_text.size() <= kMaxTextLength, "an event text is a text");
  fuzzing::require(g_trailers == 0, "no event after the trailer");
}
void count_trailer(ConversionState&) { ++g_trailers; }
void no_header(ConversionState&) {}

constexpr Writer kChecker{format::kSami, no_header, check_cue, count_trailer};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietConsole console;
  Files files;
  ConversionState state(console, files);
  set_defaults(state);
  state.input_format = format::kSsa;
  state.output_format = format::kSami;
  fuzzing::open_bytes_as_input(files, fuzzing::as_text(data, size));
  g_trailers = 0;
  try {
    read_ssa_events(state, kChecker);
  } catch (const Failure&) {
    return 0;
  }
  fuzzing::require(g_trailers == 1, "the stream ends with the trailer");
  return 0;
}
