// The SSA header reader over a whole file: the first byte chooses the output
// (RealText also takes the duration) and the prompt's Timer, the rest is the
// file.
#include "common/conversion_state.h"
#include "common/failure.h"
#include "fuzz_support.h"
#include "readers/readers.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzzing::FreshState fresh;
  ConversionState& state = fresh.state;
  state.input_format = format::kSsa;
  state.output_format = static_cast<float>(data[0] % 4 + 1);
  state.ssa_timer = data[0] >= 128 ? 100 : 0;
  state.offset_seconds = static_cast<float>(data[0] % 7) - 3;
  fuzzing::open_bytes_as_input(fresh.files, fuzzing::as_text(data + 1, size - 1));
  try {
    read_ssa_header(state);
  } catch (const Failure&) {
    return 0;
  }
  for (const Text* field : {&state.title, &state.author, &state.copyright, &state.duration_text,
                            &state.ssa_font_name}) {
    fuzzing::require(field->size() <= kMaxTextLength, "header values are texts");
  }
  fuzzing::require(state.cue_start == 0 && state.cue_end == 0 && state.input_line.empty(),
                   "the header pass leaves the cue fields clean");
  return 0;
}
