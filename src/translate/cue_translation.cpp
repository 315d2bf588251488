// The one table of cue text translations: for each markup a reader hands
// on, the translation that each output's markup takes.
#include "translate/translate.h"

namespace qs {

namespace {

template <TargetMarkup kTarget>
void caption_markup(Text& text, const MarkupStyle& style) {
  translate_caption_markup(text, kTarget, style);
}

/// SAMI captions into RealText: a further paragraph's tag, which RealText
/// drops, is found by its class key however it is spaced.
void sami_into_realtext(Text& text, const MarkupStyle& style) {
  for (std::size_t lt = text.find('<'); lt != Text::npos; lt = text.find('<', lt + 1)) {
    const std::string_view from = std::string_view(text).substr(lt);
    const std::size_t key = sami_class_key(from);
    if (key != 0 && !(key == 9 && starts_with_lower(from, "<p class="))) {
      text.replace(lt, key, "<p class=");
    }
  }
  translate_caption_markup(text, TargetMarkup::kRealText, style);
}

template <TargetMarkup kTarget>
void dialogue_subtitle_tags(Text& text, const MarkupStyle& style) {
  translate_dialogue_into_subtitle_tags(text, kTarget, style);
}

template <TargetMarkup kTarget>
void ssa_overrides(Text& text, const MarkupStyle& style) {
  translate_ssa_overrides(text, kTarget, style);
}

// Rows by Markup, columns by TargetMarkup. SSA dialogue into SSA and
// JACOsub takes the caption markup rules: its override codes pass through
// them as text, while any HTML-like tags in it are translated or dropped;
// into JACOsub its line breaks between lines of text become JACOsub's.
// Into SubRip and WebVTT it is made SAMI's tags first, and those theirs.
constexpr CueTranslation kTranslations[2][6] = {
    // SAMI tags into: SAMI, RealText, SSA, plain text, SubRip, WebVTT
    {nullptr, sami_into_realtext, caption_markup<TargetMarkup::kSsa>,
     caption_markup<TargetMarkup::kPlain>, caption_markup<TargetMarkup::kSrt>,
     caption_markup<TargetMarkup::kWebVtt>},
    // SSA override codes into: SAMI, RealText, SSA, plain text, SubRip, WebVTT
    {ssa_overrides<TargetMarkup::kSami>, ssa_overrides<TargetMarkup::kRealText>,
     caption_markup<TargetMarkup::kSsa>, translate_dialogue_to_plain,
     dialogue_subtitle_tags<TargetMarkup::kSrt>, dialogue_subtitle_tags<TargetMarkup::kWebVtt>},
};

}  // namespace

std::size_t sami_class_key(std::string_view text) {
  if (text.size() < 9 || text[0] != '<' || lower_byte(text[1]) != 'p' || text[2] != ' ') return 0;
  std::size_t at = 3;
  while (at < text.size() && text[at] == ' ') ++at;
  if (!starts_with_lower(text.substr(at), "class")) return 0;
  at += 5;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at >= text.size() || text[at] != '=') return 0;
  ++at;
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

CueTranslation cue_translation(Markup from, TargetMarkup to) {
  return kTranslations[static_cast<int>(from)][static_cast<int>(to)];
}

}  // namespace qs
