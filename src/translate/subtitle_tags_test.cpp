#include <gtest/gtest.h>

#include <string>

#include "common/failure.h"
#include "support/testing.h"
#include "translate/translate.h"

namespace qs {
namespace {

struct TagCase {
  Markup from;
  std::string caption;
  std::string srt;  // lines joined by "\n"
  std::string vtt;
};

std::string translated(const TagCase& c, TargetMarkup target, bool utf8 = true) {
  Text text = c.caption;
  MarkupStyle style;
  style.text_is_utf8 = utf8;
  if (c.from == Markup::kSamiTags) {
    translate_into_subtitle_tags(text, target, style);
  } else {
    translate_dialogue_into_subtitle_tags(text, target, style);
  }
  return text;
}

constexpr Markup kSami = Markup::kSamiTags;
constexpr Markup kSsa = Markup::kSsaOverrides;
const std::string kZwsp = "\xE2\x80\x8B";

// SAMI captions and SSA dialogue into both outputs' tags.
const TagCase kCases[] = {
    // Italic, bold and underline stay, lower-cased; other tags go.
    {kSami, "<I>Hi</I> <B>there</b> <u>you</U>", "<i>Hi</i> <b>there</b> <u>you</u>",
     "<i>Hi</i> <b>there</b> <u>you</u>"},
    {kSami, "<P Class=ENCC><span>Plain</span> <ruby>text</ruby>", "Plain text", "Plain text"},
    // Colours: a name through the table, "#rrggbb", bare digits, quoted or
    // not; WebVTT takes the nearest default colour class.
    {kSami, "<font color=yellow>Sun</font>", "<font color=\"#ffff00\">Sun</font>",
     "<c.yellow>Sun</c>"},
    {kSami, "<FONT COLOR=\"#FF8000\">Dusk</FONT>", "<font color=\"#ff8000\">Dusk</font>",
     "<c.yellow>Dusk</c>"},
    {kSami, "<font face='Arial' color = '00ff80' size=3>Sea</font>",
     "<font color=\"#00ff80\">Sea</font>", "<c.cyan>Sea</c>"},
    {kSami, "<font color=#f0f>Rose", "<font color=\"#ff00ff\">Rose</font>", "<c.magenta>Rose</c>"},
    {kSami, "<font color=navy>Deep</font>", "<font color=\"#0000ff\">Deep</font>",
     "<c.blue>Deep</c>"},
    {kSami, "<font color=gray>Mist</font>", "<font color=\"#808080\">Mist</font>",
     "<c.white>Mist</c>"},
    // A font without a colour (or one no colour at all) goes with its end
    // tag; an end tag without its start goes.
    {kSami, "<font size=+1>Big</font> <font color=nocolour>odd</font></i>", "Big odd", "Big odd"},
    {kSami, "<font face=x><font color=red>A</font>B</font>", "<font color=\"#ff0000\">A</font>B",
     "<c.red>A</c>B"},
    // Breaks in every spelling; no empty line, no blank at a line's ends.
    {kSami, "One<br>Two<BR/>Three<br />Four<Br clear=all>Five", "One\nTwo\nThree\nFour\nFive",
     "One\nTwo\nThree\nFour\nFive"},
    {kSami, "<br><br> First  <br> <br><br>  Second <br>", "First\nSecond", "First\nSecond"},
    {kSami, "&nbsp;<br>Under&nbsp;it<br>&nbsp;&NBSP;", "Under it", "Under it"},
    // Start tags go after a break, end tags before it.
    {kSami, "<i>Hello<br></i><b>World</b>", "<i>Hello</i>\n<b>World</b>",
     "<i>Hello</i>\n<b>World</b>"},
    {kSami, "Every <i><br>night</i>", "Every\n<i>night</i>", "Every\n<i>night</i>"},
    // A caption without visible text is empty.
    {kSami, "&nbsp;", "", ""},
    {kSami, "<i> </i><br><font color=red></font>", "", ""},
    // References decoded; WebVTT writes "&", "<" and ">" as references, so
    // that no "-->" stands in a cue. A "<" that begins no tag is text.
    {kSami, "Tom &amp; Jerry&apos;s caf&eacute; &lt;Ballet&gt; &#201; &bogus;",
     "Tom & Jerry's caf\xC3\xA9 <" + kZwsp + "Ballet> \xC3\x89 &bogus;",
     "Tom &amp; Jerry's caf\xC3\xA9 &lt;Ballet&gt; \xC3\x89 &amp;bogus;"},
    {kSami, "A --&gt; B &lt;3 x < y", "A --> B <3 x < y", "A --&gt; B &lt;3 x &lt; y"},
    {kSami, "Cut <i>off", "Cut <i>off</i>", "Cut <i>off</i>"},
    {kSami, "Gone <font color=red", "Gone", "Gone"},
    // SSA dialogue: its codes into the same tags, blocks and drawings gone,
    // \N and \n breaks, \h a blank, its own "&", "<" and ">" as they are.
    {kSsa, "{\\i1}Tilt{\\i0} {\\b1}bold{\\b0} {\\u1}under{\\u0}", "<i>Tilt</i> <b>bold</b> under",
     "<i>Tilt</i> <b>bold</b> under"},
    {kSsa, "{\\c&H00FFFF&}Gold{\\c&HFF0000&} blue", "<font color=\"#ffff00\">Gold<font color=\"#0000ff\"> blue</font></font>",
     "<c.yellow>Gold<c.blue> blue</c></c>"},
    {kSsa, "it's warm {\\1c&H00FFFF&}inside", "it's warm <font color=\"#ffff00\">inside</font>",
     "it's warm <c.yellow>inside</c>"},
    {kSsa, "{\\pos(10,20)\\fad(200,0)}Come in,\\N{\\fs20}it's\\hwarm\\n\\Ninside",
     "Come in,\nit's warm\ninside", "Come in,\nit's warm\ninside"},
    {kSsa, "{\\p1}m 0 0 l 10 0 10 10{\\p0}Sign", "Sign", "Sign"},
    {kSsa, "{\\p1}m 0 0 l 10 0 10 10", "", ""},
    {kSsa, "AT&T &amp; <b>x</b> -->", "AT&T &amp; <" + kZwsp + "b>x<" + kZwsp + "/b> -->",
     "AT&amp;T &amp;amp; &lt;b&gt;x&lt;/b&gt; --&gt;"},
    {kSsa, "{TL note} The road\\N", "{TL note} The road", "{TL note} The road"},
};

TEST(subtitle_tags, sami_captions_and_ssa_dialogue_into_subrip_and_webvtt) {
  for (const TagCase& c : kCases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.srt, translated(c, TargetMarkup::kSrt));
    EXPECT_EQ(c.vtt, translated(c, TargetMarkup::kWebVtt));
  }
}

TEST(subtitle_tags, references_beyond_the_markups_own_stay_in_an_eight_bit_script) {
  const TagCase c{kSami, "caf\xE9 &eacute; &#201; &amp; &lt;x&gt;", "", ""};
  EXPECT_EQ("caf\xE9 &eacute; &#201; & <x>", translated(c, TargetMarkup::kSrt, false));
  EXPECT_EQ("caf\xE9 &amp;eacute; &amp;#201; &amp; &lt;x&gt;",
            translated(c, TargetMarkup::kWebVtt, false));
}

TEST(subtitle_tags, the_other_outputs_are_left_alone_and_a_text_too_long_fails) {
  Text text = "<i>x</i>";
  translate_into_subtitle_tags(text, TargetMarkup::kSami, MarkupStyle{});
  translate_dialogue_into_subtitle_tags(text, TargetMarkup::kSsa, MarkupStyle{});
  EXPECT_EQ("<i>x</i>", text);
  // Every "&" of WebVTT's text grows into five bytes.
  testing::expect_failure(failure::kBadArgument, [] {
    Text ampersands(10000, '&');
    translate_into_subtitle_tags(ampersands, TargetMarkup::kWebVtt, MarkupStyle{});
  });
}

TEST(subtitle_tags, colours_in_the_hex_form) {
  const struct {
    const char* value;
    const char* hex;
  } cases[] = {
      {"white", "#ffffff"}, {"\"Yellow\"", "#ffff00"}, {"#FFEFE1", "#ffefe1"}, {"00FF00", "#00ff00"},
      {"#abc", "#aabbcc"},  {"abc", ""},               {"#12345", ""},         {"purplish", ""},
      {"", ""},             {"#gg0000", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.hex, convert_colour(c.value, ColourForm::kHex));
  }
}

}  // namespace
}  // namespace qs
