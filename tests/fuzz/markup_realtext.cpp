// Caption markup translated for RealText output.
#include "markup_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return qs::fuzzing::translate_markup(qs::TargetMarkup::kRealText, data, size);
}
