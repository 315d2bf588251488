#include <gtest/gtest.h>

#include <string>

#include "translate/translate.h"

namespace qs {
namespace {

/// The translator a cue text is meant to go through.
enum class Direct { kNone, kCaptionMarkup, kSsaOverrides, kDialogueToPlain, kDialogueToTags };

struct TranslationRow {
  Markup from;
  TargetMarkup to;
  Direct direct;
};

// Every markup a reader hands on, into every output's markup. SAMI captions
// written as SAMI stand as they are; SSA dialogue into SSA and JACOsub goes
// through the caption markup rules, which pass its codes on as text and
// translate or drop any HTML-like tags in it, and into JACOsub its line
// breaks become JACOsub's; into SubRip and WebVTT it takes their own
// dialogue translation.
constexpr TranslationRow kRows[] = {
    {Markup::kSamiTags, TargetMarkup::kSami, Direct::kNone},
    {Markup::kSamiTags, TargetMarkup::kRealText, Direct::kCaptionMarkup},
    {Markup::kSamiTags, TargetMarkup::kSsa, Direct::kCaptionMarkup},
    {Markup::kSamiTags, TargetMarkup::kPlain, Direct::kCaptionMarkup},
    {Markup::kSsaOverrides, TargetMarkup::kSami, Direct::kSsaOverrides},
    {Markup::kSsaOverrides, TargetMarkup::kRealText, Direct::kSsaOverrides},
    {Markup::kSsaOverrides, TargetMarkup::kSsa, Direct::kCaptionMarkup},
    {Markup::kSsaOverrides, TargetMarkup::kPlain, Direct::kDialogueToPlain},
    {Markup::kSamiTags, TargetMarkup::kSrt, Direct::kCaptionMarkup},
    {Markup::kSamiTags, TargetMarkup::kWebVtt, Direct::kCaptionMarkup},
    {Markup::kSsaOverrides, TargetMarkup::kSrt, Direct::kDialogueToTags},
    {Markup::kSsaOverrides, TargetMarkup::kWebVtt, Direct::kDialogueToTags},
};

TEST(cue_translation, picks_the_translator_of_each_markup_and_output) {
  // Tags and codes of both markups, which every translator and target turn
  // into a different text, and a style whose every value differs from the
  // default, so that the style handed on shows.
  const std::string caption =
      "<i>Hi</i> <font size=+1>big</font><br>{\\i1}x{\\fnTimes}y\\N{\\c&H0000FF&}z{\\fs30}w";
  MarkupStyle style;
  style.font_size = 20;
  style.font_family = "Verdana";
  style.text_color = "yellow";
  style.html_font_size = "+0";
  for (const TranslationRow& row : kRows) {
    SCOPED_TRACE(::testing::Message() << "markup " << static_cast<int>(row.from) << ", target "
                                      << static_cast<int>(row.to));
    const CueTranslation translation = cue_translation(row.from, row.to);
    if (row.direct == Direct::kNone) {
      EXPECT_EQ(nullptr, translation);
      continue;
    }
    ASSERT_NE(nullptr, translation);
    Text expected = caption;
    if (row.direct == Direct::kCaptionMarkup) {
      translate_caption_markup(expected, row.to, style);
    } else if (row.direct == Direct::kDialogueToTags) {
      translate_dialogue_into_subtitle_tags(expected, row.to, style);
    } else if (row.direct == Direct::kDialogueToPlain) {
      translate_dialogue_to_plain(expected, style);
    } else {
      translate_ssa_overrides(expected, row.to, style);
    }
    // A translator that left the caption as it is would not tell the rows
    // apart.
    EXPECT_NE(caption, expected);
    Text text = caption;
    translation(text, style);
    EXPECT_EQ(expected, text);
  }
}

TEST(cue_translation, a_further_paragraph_leaves_realtext_however_its_class_key_is_spaced) {
  // Real files write "<P Class = ENCC>" too; RealText drops the tag as it
  // drops "<P Class=ENCC>". Other spellings stay as text.
  const CueTranslation translation = cue_translation(Markup::kSamiTags, TargetMarkup::kRealText);
  const struct {
    std::string caption;
    std::string as_written;  // the same caption with the key written "<p class="
  } cases[] = {
      {"Annyeong<br><P Class = ENCC>Hello", "Annyeong<br><p class=ENCC>Hello"},
      {"A<br><p  class=ENCC>B", "A<br><p class=ENCC>B"},
      {"A<br><P CLASS =  ENCC>B", "A<br><p class=ENCC>B"},
      {"A<br><P Class=ENCC>B", "A<br><P Class=ENCC>B"},
      {"A<br><Pclass = X>B", "A<br><Pclass = X>B"},
      {"A<br><P Classic=X>B", "A<br><P Classic=X>B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    Text text = c.caption;
    translation(text, MarkupStyle{});
    Text expected = c.as_written;
    translate_caption_markup(expected, TargetMarkup::kRealText, MarkupStyle{});
    EXPECT_EQ(expected, text);
  }
  Text text = "Annyeong<br><P Class = ENCC>Hello";
  translation(text, MarkupStyle{});
  EXPECT_EQ(std::string::npos, text.find("Class")) << text;
}

}  // namespace
}  // namespace qs
