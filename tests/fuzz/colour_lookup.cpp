// Colour lookup: the first byte chooses the RealText or the SSA form, the
// rest is the colour value as a tag or a style sheet gives it.
#include "common/failure.h"
#include "fuzz_support.h"
#include "translate/translate.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxTextLength + 1) return 0;
  const ColourForm form = (data[0] & 1) != 0 ? ColourForm::kSsa : ColourForm::kName;
  Text colour;
  try {
    colour = convert_colour(fuzzing::as_text(data + 1, size - 1), form);
  } catch (const Failure&) {
    return 0;
  }
  if (form == ColourForm::kSsa) {
    fuzzing::require(colour.size() <= 6, "an SSA colour is at most six digits");
  }
  fuzzing::require(colour.size() <= kMaxTextLength, "a colour is a text");
  return 0;
}
