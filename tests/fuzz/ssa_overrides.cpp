// The SSA override translation: the first byte chooses the output (SAMI or
// RealText, whose colour rules differ), the rest is the dialogue text as the
// event stream hands it over. Texts of up to kCompared bytes that translate
// are also translated by the plain version of the rules, which must give the
// same text.
#include "common/failure.h"
#include "fuzz_support.h"
#include "support/markup_reference.h"
#include "translate/translate.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size - 1 > kMaxTextLength) return 0;
  const TargetMarkup target = data[0] % 2 == 0 ? TargetMarkup::kSami : TargetMarkup::kRealText;
  const Text text(fuzzing::as_text(data + 1, size - 1));
  const MarkupStyle style;
  Text translated = text;
  try {
    translate_ssa_overrides(translated, target, style);
  } catch (const Failure& f) {
    fuzzing::require(f.number() == failure::kBadArgument, "a dialogue fails as a bad argument only");
    return 0;
  }
  fuzzing::require(translated.size() <= kMaxTextLength, "a translated dialogue is a text");
  if (text.size() > fuzzing::kCompared) return 0;
  const reference::OverrideStyle plain_style{std::string(style.font_family),
                                             std::string(style.text_color),
                                             std::string(style.html_font_size)};
  fuzzing::require(reference::ssa_overrides(target, text, plain_style) == translated,
                   "the plain rules give the same dialogue");
  return 0;
}
