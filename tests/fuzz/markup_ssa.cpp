// Caption markup translated for SSA output.
#include "markup_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return qs::fuzzing::translate_markup(qs::TargetMarkup::kSsa, data, size);
}
