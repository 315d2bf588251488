// The SSA override translation: the first byte chooses the output (SAMI or
// RealText, whose colour rules differ), the rest is the dialogue text as the
// event stream hands it over.
#include "common/conversion_state.h"
#include "common/failure.h"
#include "fuzz_support.h"
#include "translate/translate.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size - 1 > kMaxTextLength) return 0;
  fuzzing::FreshState fresh;
  ConversionState& state = fresh.state;
  state.input_format = format::kSsa;
  state.output_format = data[0] % 2 == 0 ? format::kSami : format::kRealText;
  state.cue_text = Text(fuzzing::as_text(data + 1, size - 1));
  try {
    translate_ssa_overrides(state);
  } catch (const Failure&) {
    return 0;
  }
  fuzzing::require(state.cue_text.size() <= kMaxTextLength, "a translated dialogue is a text");
  return 0;
}
