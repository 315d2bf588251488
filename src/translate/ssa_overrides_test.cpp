#include <random>
#include <string>
#include <vector>

#include "common/number.h"
#include "support/markup_reference.h"
#include "support/testing.h"
#include "translate/translate.h"

namespace qs {
namespace {

// By default in the start-up style: font_family arial, text_color white,
// html_font_size -1.
Text translate(TargetMarkup target, const std::string& caption, const MarkupStyle& style = {}) {
  Text text = caption;
  translate_ssa_overrides(text, target, style);
  return text;
}

struct OverrideCase {
  std::string in;
  std::string sami;      // for SAMI output
  std::string realtext;  // for RealText output, when it differs
};

TEST(translate_ssa_overrides, one_row_per_pass) {
  const OverrideCase cases[] = {
      {"{\\k20}Ka{\\k30}ra", "Kara", ""},
      {"a{\\r}b", "a</font>b", ""},
      {"{\\an8}Top", "Top", ""},
      {"{\\fe128}x", "x", ""},
      {"{\\fnTimes New Roman}x", "<font face=\"Times New Roman\">x<font face=\"arial\">", ""},
      {"{\\i1}Hello", "<i>Hello", ""},
      {"Hello{\\i0}", "Hello</i>", ""},
      {"{\\b1}Bold", "<b>Bold", ""},
      {"{\\b1}Bold{\\b0} text", "<b>Bold</b> text", ""},
      {"one\\Ntwo\\nthree", "one<br>two<br>three", ""},
      {"one\\N\\Ntwo\\N{\\k1}\\n\\Nthree", "one<br>two<br>three", ""},
      {"{\\c&H0000FF&}Red", "<font color=#FF0000>Red",
       "<font color=#FF0000>Red<font color=white>"},
      {"{\\fs20}Big", "<font size=+1>Big<font size=-1>", ""},
  };
  for (const OverrideCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.sami, translate(TargetMarkup::kSami, c.in));
    EXPECT_EQ(c.realtext.empty() ? c.sami : c.realtext, translate(TargetMarkup::kRealText, c.in));
  }
}

TEST(translate_ssa_overrides, edge_cases) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\\i1\\b1}x", "<i>x"},  // the bold switch in the same block is lost
      {"{\\I1}x{\\I0}", "<i>x</i>"},
      {"{\\fs10}a{\\fs40}b", "<font size=-2>a<font size=+3>b<font size=-1><font size=-1>"},
      {"{\\k20} Hello", "Hello"},
      {" keep  its blanks ", " keep  its blanks "},
      {"{\\alpha&H80&}x", "x"},
      {"{\\kf50}x{\\K20}y", "xy"},
      {"{\\C&hAbCdEf&}x", "<font color=#EfCdAb>x"},
      {"{\\c&HFF}Red", "<font color=#ed}RFF>Red"},  // six characters, whatever they are
      {"x{\\c&HAB", "x<font color=#AB>"},
      {"{\\fnArial", "<font face=\"Arial\"><font face=\"arial\">"},
      {"{\\i1 x", "<i>"},  // an unclosed block reaches to the end
      {"{\\k", ""},
      {"a \\N", "a <br>"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(out, translate(TargetMarkup::kSami, in));
  }
}

// Drawings, the override blocks that no pass takes and the text's own "&",
// "<" and ">": a drawing ("m" and "l" commands) after a block with a \p code
// of 1 or more is no text up to a block that ends it; the blocks left go
// last, with the trim; the text shows as the dialogue shows it, beside the
// tags the passes write.
TEST(translate_ssa_overrides, drawings_left_blocks_and_references) {
  const OverrideCase cases[] = {
      {"{\\p1}m 0 0 l 100 0 100 100 0 100", "", ""},
      {"{\\p1}m 0 0 l 10 0 10 10{\\p0} Sign", "Sign", ""},
      {"Left {\\p2}m 0 0 l 8 8{\\p0}right", "Left right", ""},
      {"{\\an7\\pos(20,30)\\p1}m 0 0 l 5 5", "", ""},
      {"{\\pos(352,340)\\p1}m 0 0 b 1 1 2 2 3 3{\\pos(1,1)\\p0}Under", "Under", ""},
      {"{\\i1\\p1}m 0 0 l 1 1{\\p0}Tilted", "<i>Tilted", ""},
      {"{\\P1}m 0 0 l 1 1{\\p 0}Caps", "Caps", ""},
      {"{\\p1}m 0 0{\\c&H0000FF&}l 1 1\\N{\\p0}Red", "<font color=#FF0000>Red",
       "<font color=#FF0000>Red<font color=white>"},
      {"{\\p1\\p0}still text", "still text", ""},
      {"{\\p}not a drawing", "not a drawing", ""},
      // \pos and \pbo are no \p codes.
      {"{\\pos(10,20)}Text", "Text", ""},
      {"{\\pbo5}m 0 0 shows", "m 0 0 shows", ""},
      {"{\\move(10,20,30,40)}{\\fad(200,200)}Fading ", "Fading", ""},
      {"{\\bord2}{\\blur1}x", "x", ""},
      {"Left {\\shad3}", "Left", ""},
      {"{\\i1}Hi {\\pos(1,1)}{\\fs20}there {\\blur2}",
       "<i>Hi <font size=+1>there <font size=-1>", ""},
      {"A\\N{\\fad(1,1)}\\NB", "A<br><br>B", ""},
      {"{TYPE} stays {comment}{}", "{TYPE} stays {comment}{}", ""},
      {"Tom & Jerry", "Tom &amp; Jerry", ""},
      {"Fish <and> chips", "Fish &lt;and&gt; chips", ""},
      {" Tom &amp; Jerry ", " Tom &amp;amp; Jerry ", ""},
      {"{\\i1}<i>&{\\i0}\\N{\\fnA&B}<b>", "<i>&lt;i&gt;&amp;</i><br><font face=\"A&B\">&lt;b&gt;<font face=\"arial\">", ""},
      {"{\\c&H00FF00&}Green & {x<y>}", "<font color=#00FF00>Green &amp; {x&lt;y&gt;}",
       "<font color=#00FF00>Green &amp; {x&lt;y&gt;}<font color=white>"},
      {"{\\p1}m 0 0 & <l> 1 1{\\p0}&", "&amp;", ""},
  };
  for (const OverrideCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.sami, translate(TargetMarkup::kSami, c.in));
    EXPECT_EQ(c.realtext.empty() ? c.sami : c.realtext, translate(TargetMarkup::kRealText, c.in));
  }

  // A line full of "&" grows five times over: past the longest text it fails.
  testing::expect_failure(5, [] { translate(TargetMarkup::kSami, std::string(7000, '&')); });
}

TEST(translate_ssa_overrides, sizes) {
  const std::pair<const char*, const char*> sizes[] = {
      {"0", "-2"},    {"12", "-2"},  {"12.5", "12.5"}, {"13", "-1"}, {"15", "-1"},
      {"15.5", "15.5"}, {"16", "+0"}, {"19", "+0"},    {"20", "+1"}, {"23", "+1"},
      {"24", "+2"},   {"35", "+2"},  {"36", "+3"},     {"42", "+3"}, {"43", "+4"},
      {"47", "+4"},   {"100", "+4"}, {" 20", "+1"},    {"cx120", "-2"}, {"-5", "-2"},
  };
  for (const auto& [value, relative] : sizes) {
    SCOPED_TRACE(value);
    EXPECT_EQ(std::string("<font size=") + relative + ">x<font size=-1>",
              translate(TargetMarkup::kSami, std::string("{\\fs") + value + "}x"));
  }
}

TEST(translate_ssa_overrides, only_for_sami_and_realtext_output) {
  for (TargetMarkup output : {TargetMarkup::kSsa, TargetMarkup::kPlain}) {
    EXPECT_EQ("{\\i1}x\\N", translate(output, "{\\i1}x\\N"));
  }
}

TEST(translate_ssa_overrides, appended_tags_follow_the_style) {
  MarkupStyle style;
  style.font_family = "Verdana";
  style.text_color = "yellow";
  EXPECT_EQ("<font face=\"X\">a<font color=#00FF00>b<font face=\"Verdana\"><font color=yellow>",
            translate(TargetMarkup::kRealText, "{\\fnX}a{\\c&H00FF00&}b", style));
}

// Captions that fill a whole text: the passes end at once and never grow
// the text past what it can hold.
TEST(translate_ssa_overrides, long_captions) {
  std::string blocks;
  while (blocks.size() + 6 <= kMaxTextLength) blocks += "{\\k20}";
  EXPECT_EQ("", translate(TargetMarkup::kSami, blocks));

  std::string breaks = "a";
  for (int i = 0; i < 8190; ++i) breaks += "\\N";
  EXPECT_EQ("a<br>", translate(TargetMarkup::kSami, breaks));

  // Each break grows by two characters: past 32,767 the text fails.
  std::string too_many(16000 * 2, 'x');
  for (std::size_t i = 0; i < too_many.size(); i += 2) too_many.replace(i, 2, "\\N");
  testing::expect_failure(5, [&] { translate(TargetMarkup::kSami, too_many); });
}

// The override translation against its plain version (support/markup_reference.h).
using Style = reference::OverrideStyle;

std::string plain_overrides(TargetMarkup target, const std::string& text, const Style& style = {}) {
  return reference::ssa_overrides(target, text, style);
}

TEST(translate_ssa_overrides, matches_the_plain_restarting_loop) {
  const std::vector<std::string> fragments = {
      "{\\k20}", "{\\k", "{\\r}", "{\\an8}", "{\\a", "{\\fe1}", "{\\fnArial}", "{\\fn",
      "{\\i1}", "{\\I0}", "{\\b1}", "{\\B0}", "\\N", "\\n", "\\", "N", "n", "<br>", "<BR>",
      "<br><br>", "<br", ">", "{\\c&H0000FF&}", "{\\c&H", "{\\C&hAbC", "&h", "{\\fs20}",
      "{\\fs12.5}", "{\\fs", "}", "{", "{\\", " ", "  ", "x", "Ab", "{\\pos(1,2)}", "c", "f",
      "s", "k", "K", "i1", "b0", "r", "a", "e", "&H", "<b", "r>", "{\\p1}", "{\\p0}", "\\p",
      "{\\an7\\p2}", "m 0 0", "&", "{TYPE}", "{\\pbo1}", "{\\P1", "{\\move(1,2,3,4)}",
  };
  std::mt19937 random(20261223);
  std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
  std::uniform_int_distribution<int> count(0, 14);
  for (int round = 0; round < 20000; ++round) {
    std::string caption;
    for (int n = count(random); n > 0; --n) caption += fragments[pick(random)];
    for (TargetMarkup output : {TargetMarkup::kSami, TargetMarkup::kRealText}) {
      SCOPED_TRACE(caption);
      ASSERT_EQ(plain_overrides(output, caption), translate(output, caption));
    }
  }
}

// Captions of the shape of real dialogue, which the translation makes in
// one forward pass (drawings, blocks left for the last pass and text with
// "&", "<" and ">" among them), and near them the shapes that must take the
// passes: codes that removing a block joins, blocks inside blocks, short
// colours, unclosed blocks, blanks at either end, runs of breaks, style
// texts that hold codes.
TEST(translate_ssa_overrides, usual_captions_match_the_plain_restarting_loop) {
  const std::vector<std::string> fragments = {
      "{\\k20}", "{\\K10}", "{\\kf50}", "{\\r}", "{\\rDefault}", "{\\an8}", "{\\alpha&H80&}",
      "{\\fe1}", "{\\fnTimes New Roman}", "{\\fn Arial }", "{\\i1}", "{\\I0}", "{\\b1}",
      "{\\B0}", "\\N", "\\n", "{\\c&H0000FF&}", "{\\C&hAbCdEf&}", "{\\c&HFF}", "{\\c&H123456}",
      "{\\fs20}", "{\\fs12.5}", "{\\FS43}", "{\\fs}", "{\\pos(1,2)}", "{\\bord2}", "{\\p1}",
      "{\\p0}", "{\\P2}", "{\\p}", "m 0 0 l 10 10", "{\\fad(200,200)}", "{TYPE}", "&", "<", ">",
      "Tom & Jerry", "{x}", "{}",
      "{\\}", "{\\nx}", "{\\i1\\b1}", "{{\\k}\\i1}", "}", " ", "  ", "x", "Ab", "N", "n",
      ",", "&H", "r>", "<br>", "\\", "{", "{\\i1", "{\\k\\N}", "{x<y}", "{\\an7\\p1}",
      "{\\pos(1,2)\\p0}", "{\\p1",
  };
  const std::vector<Style> styles = {
      {}, {"Verdana", "yellow", "+2"}, {"a\\Nb", "white", "-1"}, {"arial", "{\\i1}", "-1"},
      {"arial", "white", "<br><br>"}, {"", "", ""},
  };
  std::mt19937 random(20261224);
  // Mostly the usual fragments (the first 37), now and then any.
  std::uniform_int_distribution<std::size_t> usual(0, 36);
  std::uniform_int_distribution<std::size_t> any(0, fragments.size() - 1);
  std::uniform_int_distribution<int> count(0, 12);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::size_t> style_pick(0, styles.size() - 1);
  for (int round = 0; round < 40000; ++round) {
    std::string caption;
    for (int n = count(random); n > 0; --n) {
      caption += fragments[percent(random) < 90 ? usual(random) : any(random)];
      if (percent(random) < 30) caption += percent(random) < 50 ? " " : "word";
    }
    const Style& style = styles[percent(random) < 80 ? 0 : style_pick(random)];
    for (TargetMarkup output : {TargetMarkup::kSami, TargetMarkup::kRealText}) {
      SCOPED_TRACE(caption);
      MarkupStyle markup_style;
      markup_style.font_family = style.font_family;
      markup_style.text_color = style.text_color;
      markup_style.html_font_size = style.html_font_size;
      ASSERT_EQ(plain_overrides(output, caption, style), translate(output, caption, markup_style))
          << "style " << style.font_family << " " << style.text_color << " " << style.html_font_size;
    }
  }
}

// The worst shapes of SSA dialogue: a line of override blocks, a line of
// breaks, and blocks that removing others joins into new codes.
TEST(translate_ssa_overrides, worst_shapes_match_the_plain_restarting_loop) {
  const auto repeated = [](const std::string& unit, std::size_t count) {
    std::string caption;
    for (std::size_t i = 0; i < count; ++i) caption += unit;
    return caption;
  };
  for (const std::string& caption :
       {repeated("{\\k20}", 5000), repeated("\\N", 5000), repeated("{{\\k}\\i1}a{\\b1}", 2000),
        repeated("{\\fnTimes New Roman}{\\c&H00FF00&}\\n\\N{\\fs40}x", 100)}) {
    for (TargetMarkup output : {TargetMarkup::kSami, TargetMarkup::kRealText}) {
      ASSERT_EQ(plain_overrides(output, caption), translate(output, caption))
          << "caption beginning " << caption.substr(0, 40);
    }
  }
}

}  // namespace
}  // namespace qs
