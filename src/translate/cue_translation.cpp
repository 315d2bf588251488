// The one table of cue text translations: for each markup a reader hands
// on, the translation that each output's markup takes.
#include "translate/translate.h"

namespace qs {

namespace {

template <TargetMarkup kTarget>
void caption_markup(Text& text, const MarkupStyle& style) {
  translate_caption_markup(text, kTarget, style);
}

template <TargetMarkup kTarget>
void ssa_overrides(Text& text, const MarkupStyle& style) {
  translate_ssa_overrides(text, kTarget, style);
}

// Rows by Markup, columns by TargetMarkup. SSA dialogue into SSA and
// JACOsub takes the caption markup rules: its override codes pass through
// them as text, while any HTML-like tags in it are translated or dropped;
// into JACOsub its line breaks between lines of text become JACOsub's.
constexpr CueTranslation kTranslations[2][4] = {
    // SAMI tags into: SAMI, RealText, SSA, plain text
    {nullptr, caption_markup<TargetMarkup::kRealText>, caption_markup<TargetMarkup::kSsa>,
     caption_markup<TargetMarkup::kPlain>},
    // SSA override codes into: SAMI, RealText, SSA, plain text
    {ssa_overrides<TargetMarkup::kSami>, ssa_overrides<TargetMarkup::kRealText>,
     caption_markup<TargetMarkup::kSsa>, translate_dialogue_to_plain},
};

}  // namespace

CueTranslation cue_translation(Markup from, TargetMarkup to) {
  return kTranslations[static_cast<int>(from)][static_cast<int>(to)];
}

}  // namespace qs
