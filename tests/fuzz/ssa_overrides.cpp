// The SSA override translation: the first byte chooses the output (SAMI or
// RealText, whose colour rules differ), the rest is the dialogue text as the
// event stream hands it over. Texts of up to kCompared bytes that translate
// are also translated by the plain version of the rules, which must give the
// same text.
#include "common/conversion_state.h"
#include "common/failure.h"
#include "fuzz_support.h"
#include "support/markup_reference.h"
#include "translate/translate.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size - 1 > kMaxTextLength) return 0;
  fuzzing::FreshState fresh;
  ConversionState& state = fresh.state;
  state.input_format = format::kSsa;
  state.output_format = data[0] % 2 == 0 ? format::kSami : format::kRealText;
  const Text text(fuzzing::as_text(data + 1, size - 1));
  state.cue_text = text;
  try {
    translate_ssa_overrides(state);
  } catch (const Failure& f) {
    fuzzing::require(f.number() == failure::kBadArgument, "a dialogue fails as a bad argument only");
    return 0;
  }
  fuzzing::require(state.cue_text.size() <= kMaxTextLength, "a translated dialogue is a text");
  if (text.size() > fuzzing::kCompared) return 0;
  const reference::OverrideStyle style{state.font_family, state.text_color, state.html_font_size};
  fuzzing::require(reference::ssa_overrides(state.output_format, text, style) == state.cue_text,
                   "the plain rules give the same dialogue");
  return 0;
}
