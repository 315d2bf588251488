#pragma once
// The caption markup translation for one output: the fuzzer's bytes are the
// caption text as the SAMI caption stream hands it over. Captions of up to
// kCompared bytes are also translated by the plain version of the rules,
// which must give the same text, or fail the same way.
#include "common/failure.h"
#include "fuzz_support.h"
#include "support/markup_reference.h"
#include "translate/translate.h"

namespace qs::fuzzing {

inline int translate_markup(TargetMarkup target, const std::uint8_t* data, std::size_t size) {
  if (size > kMaxTextLength) return 0;
  const Text caption(as_text(data, size));
  Text text = caption;
  bool failed = false;
  try {
    translate_caption_markup(text, target, MarkupStyle{});
  } catch (const Failure& f) {
    require(f.number() == failure::kBadArgument, "a caption fails as a bad argument only");
    failed = true;
  }
  require(failed || text.size() <= kMaxTextLength, "a translated caption is a text");
  if (size > kCompared) return 0;

  const std::optional<std::string> expected = reference::caption_markup(target, caption);
  require(failed == !expected.has_value(), "the plain rules fail where the translation fails");
  require(failed || *expected == text, "the plain rules give the same caption");
  return 0;
}

}  // namespace qs::fuzzing
