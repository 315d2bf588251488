#pragma once
// The caption markup translation for one output: the fuzzer's bytes are the
// caption text as the SAMI caption stream hands it over.
#include "common/conversion_state.h"
#include "common/failure.h"
#include "fuzz_support.h"
#include "translate/translate.h"

namespace qs::fuzzing {

inline int translate_markup(float output_format, const std::uint8_t* data, std::size_t size) {
  if (size > kMaxTextLength) return 0;
  FreshState fresh;
  ConversionState& state = fresh.state;
  state.input_format = format::kSami;
  state.output_format = output_format;
  state.cue_text = Text(as_text(data, size));
  try {
    translate_caption_markup(state);
  } catch (const Failure&) {
    return 0;
  }
  require(state.cue_text.size() <= kMaxTextLength, "a translated caption is a text");
  return 0;
}

}  // namespace qs::fuzzing
