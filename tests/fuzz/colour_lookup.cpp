// Colour lookup: the first byte chooses the RealText or the SSA form, the
// rest is the colour value as a tag or a style sheet gives it.
#include "common/conversion_state.h"
#include "common/failure.h"
#include "fuzz_support.h"
#include "translate/translate.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxTextLength + 1) return 0;
  fuzzing::FreshState fresh;
  ConversionState& state = fresh.state;
  state.output_format = (data[0] & 1) != 0 ? format::kSsa : format::kRealText;
  state.colour_value = Text(fuzzing::as_text(data + 1, size - 1));
  try {
    convert_colour(state);
  } catch (const Failure&) {
    return 0;
  }
  if (state.output_format == format::kSsa) {
    fuzzing::require(state.colour_value.size() <= 6, "an SSA colour is at most six digits");
  }
  fuzzing::require(state.colour_value.size() <= kMaxTextLength, "a colour is a text");
  return 0;
}
