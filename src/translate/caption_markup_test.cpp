/*
 * Pins the exact text that the caption translator gives for the SSA, plain (JACOsub) and RealText
 * targets, and the text that the dialogue-to-plain translation gives. Most tests hand a table of
 * input and output pairs to a shared helper, which runs each input through a fresh Text with the
 * default MarkupStyle. The dialogue tests call their translator directly, because it takes no
 * target. Results are compared byte for byte, so blanks count as much as codes. Input that cannot
 * be translated must raise failure number 5.
 */
#include <string>

#include "support/testing.h"
#include "translate/translate.h"

namespace qs {
namespace {

struct MarkupCase {
  std::string in;
  std::string out;
};

// Works on a copy because the translator rewrites its argument in place. A Failure passes through
// to the caller, which the expect_failure checks rely on.
Text translate(TargetMarkup target, const std::string& caption) {
  Text text = caption;
  translate_caption_markup(text, target, MarkupStyle{});  // font_size 12
  return text;
}

// Uses EXPECT rather than ASSERT, so one wrong case does not hide those after it; the trace names
// the input that failed.
void expect_translations(TargetMarkup target, const std::vector<MarkupCase>& cases) {
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.out, translate(target, c.in));
  }
}

// Keys match as prefixes: in "<big>" the "<b" turns into "{\b1" and the rest stays, giving
// "{\b1ig}". A colour value is looked up whole, so "red size=+1" is unknown and becomes yellow,
// 00FFFF, while the quoted "red" is cut at its closing quote and gives 0000FF. In "a < b and c >
// d" everything from "<" to ">" goes, and the two blanks left over shrink to one.
TEST(translate_caption_markup, ssa_override_codes) {
  expect_translations(TargetMarkup::kSsa, {
      {"<i>Hello</i> world", "{\\i1}Hello{\\i0} world"},
      {"<b>bold</b>", "{\\b1}bold{\\b0}"},
      {"<big>x", "{\\b1ig}x"},
      {"<img src=x>y", "{\\i1mg src=x}y"},
      {"<font color=red>Hi</font>", "{\\c&H0000FF}Hi{\\r}"},
      {"<FONT COLOR=Red>Hi</FONT>", "{\\c&H0000FF}Hi{\\r}"},
      {"<font color=\"#FF8000\">Hi", "{\\c&H0080FF}Hi"},
      {"<font color=nocolour>Hi", "{\\c&H00FFFF}Hi"},
      {"<font color=red size=+1>x", "{\\c&H00FFFF}x"},
      {"<font color=\"red\" size=+1>x", "{\\c&H0000FF}x"},
      {"<font face=\"Arial\">x</font>", "{\\fn\"Arial\"}x{\\r}"},
      {"<font charset=128>x", "{\\fe128}x"},
      {"Line one<br>Line two", "Line one\\NLine two"},
      {"Line one<BR>Line two", "Line one\\NLine two"},
      {"Line one<br/>Line two", "Line one\\NLine two"},
      {"<P Class=ENUSCC> Hello", "Hello"},
      {"a < b and c > d", "a d"},
      {"a   b  c", "a b c"},
      {"  lead", "lead"},
      {" lead", " lead"},  // no replacement, no trim
      {"{\\i1}Hi{\\i0}", "{\\i1}Hi{\\i0}"},
  });
}

// Signed values +0 to +4 add 2, 4, 8, 16 and 32 to the font size of 12, giving 14, 16, 20, 28 and
// 44. They are no shorthand for the unsigned ones: "+1" gives 16, but "4" gives 14. Quotes around
// a value are ignored.
TEST(translate_caption_markup, ssa_size_rule_from_font_size_12) {
  const std::pair<const char*, const char*> sizes[] = {
      {"-2", "10"}, {"-1", "12"}, {"+0", "14"}, {"+1", "16"}, {"+2", "20"},
      {"+3", "28"}, {"+4", "44"}, {"1", "8"},   {"2", "10"},  {"3", "12"},
      {"4", "14"},  {"5", "18"},  {"6", "24"},  {"7", "36"},  {"9", "9"},
      {"10", "8"},  {"\"+1\"", "16"},
  };
  for (const auto& [value, points] : sizes) {
    SCOPED_TRACE(value);
    EXPECT_EQ(std::string("{\\fs") + points + "}x",
              translate(TargetMarkup::kSsa, std::string("<font size=") + value + ">x"));
  }
}

TEST(translate_caption_markup, jacosub_keeps_visible_text) {
  expect_translations(TargetMarkup::kPlain, {
      {"<P Class=ENUSCC>Hello</P>", "Hello"},
      {"<i>a</i>  b", "a b"},
      {"a < b and c > d", "a d"},
      {"{\\i1}Hi", "{\\i1}Hi"},
      {" lead", " lead"},  // no tag, no trim
  });
}

// JACOsub's line break is "\n" and its hard space "~", the tilde itself
// "\~".
TEST(translate_caption_markup, jacosub_line_breaks_and_tildes) {
  // In "a<b<br>>c" the tag runs from "<b" to the first ">", so "<br" goes with it and the second
  // ">" stays as text.
  expect_translations(TargetMarkup::kPlain, {
      {"Hello<br>World", "Hello\\nWorld"},
      {"Line one<BR>Line two", "Line one\\nLine two"},
      {"Line one<br/>Line two", "Line one\\nLine two"},
      {"Line one<br />Line two", "Line one\\nLine two"},
      {"<i>First</i> line<br><b>second</b>", "First line\\nsecond"},
      {"Hello <br>  World ", "Hello\\nWorld"},  // no blanks at the ends of a line
      {"a<br><br>b", "a\\n\\nb"},
      {"a<br> <i></i> <br>b", "a\\n\\nb"},
      // Breaks at either end go with their tags.
      {"<P Class=ENUSCC><br>Hello<br>", "Hello"},
      {"<br> <br>Hello  there <br/>", "Hello there"},
      {"<br><br>", ""},
      {"Hi <br", "Hi"},
      // A "<br" inside another tag is part of that tag.
      {"a<b<br>>c", "a>c"},
      {"x~y", "x\\~y"},
      {"~<br>~", "\\~\\n\\~"},
      {"<i>~</i>", "\\~"},
  });
  // Each tilde grows to two bytes, so half the limit still fits, while one tilde more ends past it
  // and must fail.
  const std::string half(kMaxTextLength / 2, '~');
  EXPECT_EQ(2 * half.size(), translate(TargetMarkup::kPlain, half).size());
  testing::expect_failure(5, [&] { translate(TargetMarkup::kPlain, half + "~"); });
}

// One call handles both kinds of break as well as tildes: "a<br>b\Nc" becomes "a\nb\nc". Override
// blocks between two breaks keep their place.
TEST(translate_dialogue_to_plain, ssa_breaks_between_text_become_jacosubs) {
  const std::pair<const char*, const char*> cases[] = {
      {"Hello\\NWorld", "Hello\\nWorld"},
      {"Hello\\nWorld", "Hello\\nWorld"},
      {"a\\N\\Nb", "a\\n\\nb"},
      {"a\\N{\\i1}\\N{\\i0}b", "a\\n{\\i1}\\n{\\i0}b"},
      {"a<br>b\\Nc", "a\\nb\\nc"},
      {"x~\\Ny", "x\\~\\ny"},
      // At either end, with nothing shown but blanks and override blocks
      // beside them, they stay as they are.
      {"\\NHello\\N", "\\NHello\\N"},
      {"{\\an8}\\NHello \\N{\\i0}", "{\\an8}\\NHello \\N{\\i0}"},
      {"\\N\\N", "\\N\\N"},
      // Inside a block it is no break; an unclosed "{" is text.
      {"a{\\N}b", "a{\\N}b"},
      {"{a\\Nb", "{a\\nb"},
      {"{\\i1}Hi", "{\\i1}Hi"},
  };
  for (const auto& [dialogue, plain] : cases) {
    SCOPED_TRACE(dialogue);
    Text text = dialogue;
    translate_dialogue_to_plain(text, MarkupStyle{});
    EXPECT_EQ(plain, text);
  }
}

// A drawing shows no text: its commands go, up to a block that ends it,
// while the override blocks stay as JACOsub comments.
TEST(translate_dialogue_to_plain, drawings_go_and_their_blocks_stay) {
  // A block without "\p0", such as the colour change in the fourth case, does not end the drawing,
  // so "l 2 2" goes too. The tilde after "{\p0}" is text again and is escaped. "\pbo3" does not
  // start a drawing, so the text after it stays.
  const std::pair<const char*, const char*> cases[] = {
      {"{\\p1}m 0 0 l 100 0 100 100 0 100", "{\\p1}"},
      {"{\\an7\\pos(10,10)\\p1}m 0 0 l 1 1{\\p0}Sign", "{\\an7\\pos(10,10)\\p1}{\\p0}Sign"},
      {"Top\\N{\\p2}m 0 0 l 9 9\\N{\\p0}Bottom", "Top\\n{\\p2}{\\p0}Bottom"},
      {"{\\p1}m 0 0 ~ l 1 1{\\c&H0000FF&}l 2 2{\\p0}~", "{\\p1}{\\c&H0000FF&}{\\p0}\\~"},
      {"{\\pos(1,2)}{\\pbo3}m 0 0 is text", "{\\pos(1,2)}{\\pbo3}m 0 0 is text"},
  };
  for (const auto& [dialogue, plain] : cases) {
    SCOPED_TRACE(dialogue);
    Text text = dialogue;
    translate_dialogue_to_plain(text, MarkupStyle{});
    EXPECT_EQ(plain, text);
  }
}

// The target decides what counts as a tag: SSA drops an unclosed "<u", while RealText keeps it as
// text.
TEST(translate_caption_markup, unclosed_tag_without_value_reaches_the_end) {
  expect_translations(TargetMarkup::kSsa, {{"Hi <br", "Hi \\N"}, {"Hi <u", "Hi"}, {"<", ""}});
  expect_translations(TargetMarkup::kPlain, {{"x <font color=red", "x"}});
  expect_translations(TargetMarkup::kRealText, {{"Hi <p class=x", "Hi"}, {"x <u", "x <u"}});
}

// "<i" and "</font" fail for SSA although they carry no value, unlike "<br". The plain target just
// removes an unclosed "<font color=red".
TEST(translate_caption_markup, unclosed_tag_with_value_is_failure_5) {
  for (const char* caption : {"<font color=red", "x<font size=3", "<i", "a</font"}) {
    SCOPED_TRACE(caption);
    testing::expect_failure(5, [&] { translate(TargetMarkup::kSsa, caption); });
  }
  testing::expect_failure(5, [&] { translate(TargetMarkup::kRealText, "<font color=red"); });
  testing::expect_failure(5, [&] { translate(TargetMarkup::kRealText, "<color=red"); });
}

// The outer tag ends at the first ">", so "<font face=<font face=x>>y" first becomes "{\fn<font
// face=x}>y". The inner tag then ends at the remaining ">" with the value "x}", which gives
// "{\fn{\fnx}}y".
TEST(translate_caption_markup, tag_values_holding_their_own_key_end) {
  expect_translations(TargetMarkup::kSsa, {{"<font face=<font face=x>>y", "{\\fn{\\fnx}}y"}});
  expect_translations(TargetMarkup::kRealText,
                      {{"<font color=#<font color=x>>y",
                        "<font color=#<font color=yellow>>y<font color=white>"}});
}

// Digits match the colour table only when they hold no letter: 000000 becomes black, while FF0000
// keeps its "#" form, even with " size=+1" behind it. Each caption with a colour also gets a
// closing white tag.
TEST(translate_caption_markup, realtext_colours_and_removed_tags) {
  expect_translations(TargetMarkup::kRealText, {
      {"<font color=RED>x", "<font color=red>x<font color=white>"},
      {"<font color=#FF0000>x", "<font color=#FF0000>x<font color=white>"},
      {"<font color=#000000>x", "<font color=black>x<font color=white>"},
      {"<color=navy>x", "<font color=navy>x<font color=white>"},
      {"<font color=\"red\" size=+1>x", "<font color=red>x<font color=white>"},
      {"<font color=red size=+1>x", "<font color=yellow>x<font color=white>"},
      {"<font color=#FF0000 size=+1>x", "<font color=#FF0000 size=+1>x<font color=white>"},
      {"<P Class=ENUSCC>Hello</P>", "Hello"},
      {"<table align=center>a  b</table></SYNC>", "a b"},
      {"<i>a</i><br>b", "<i>a</i><br>b"},
  });
}

// Tags do not count towards the length: 94 letters inside "<i>" stay unwrapped, while 95 bare ones
// are wrapped. Two breaks also wrap a caption, as does one break after 50 letters but not after
// 49. A caption that already opens with a size tag gets only the closing one.
TEST(translate_caption_markup, realtext_long_or_many_line_captions_get_smaller) {
  const std::string wrapped_open = "<font size=-2>";
  const std::string wrapped_close = "<font size=-1>";
  const auto wrapped = [&](const std::string& text) { return wrapped_open + text + wrapped_close; };
  const std::string c49(49, 'a');
  const std::string c50(50, 'a');
  expect_translations(TargetMarkup::kRealText, {
      {std::string(96, 'x'), wrapped(std::string(96, 'x'))},
      {std::string(95, 'x'), wrapped(std::string(95, 'x'))},
      {std::string(94, 'x'), std::string(94, 'x')},
      {"<i>" + std::string(94, 'x') + "</i>", "<i>" + std::string(94, 'x') + "</i>"},
      {"a<br>b<br>c", wrapped("a<br>b<br>c")},
      {"a<br/>b<br/>c", "a<br/>b<br/>c"},  // only "<br>" counts as a break
      {c50 + "<br>b", wrapped(c50 + "<br>b")},
      {c49 + "<br>b", c49 + "<br>b"},
      {"<font size=+1>" + std::string(100, 'x'),
       "<font size=+1>" + std::string(100, 'x') + "<font size=-1>"},
      {"<font size=+1>a<br>b<br>c", "<font size=+1>a<br>b<br>c<font size=-1>"},
  });
}

}  // namespace
}  // namespace qs
