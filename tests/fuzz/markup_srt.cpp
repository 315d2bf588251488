// SAMI captions and SSA dialogue translated into the tags of SubRip cues.
#include "subtitle_tags_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return qs::fuzzing::translate_subtitle_tags(qs::TargetMarkup::kSrt, data, size);
}
