// The caption markup translator against a plain version of the same rules
// that searches every key again from the start of the rewritten text, over
// many random captions, for all three targets. The translator resumes its
// search just before a replaced tag instead; the results must not differ.
#include <functional>
#include <optional>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/number.h"
#include "support/markup_reference.h"
#include "support/testing.h"
#include "translate/translate.h"

namespace qs {
namespace {

/// The reference's result, or nullopt when it fails with number 5.
std::optional<std::string> reference(TargetMarkup target, const std::string& caption) {
  return reference::caption_markup(target, caption);
}

/// The translator's result, or nullopt when it fails with number 5.
std::optional<std::string> translated(TargetMarkup target, const std::string& caption) {
  Text text = caption;
  try {
    translate_caption_markup(text, target, MarkupStyle{});
    return text;
  } catch (const Failure& f) {
    EXPECT_EQ(failure::kBadArgument, f.number());
    return std::nullopt;
  }
}

// --------------------------------------------------------------- the tests

constexpr TargetMarkup kTargets[] = {TargetMarkup::kRealText, TargetMarkup::kSsa, TargetMarkup::kPlain};

// Pieces of captions: the keys of every list in both letter cases, parts of
// keys, tag ends, blanks, colour and size values, and plain words.
const std::vector<std::string> kPieces = {
    "<", ">", ">", " ", " ", "  ", "   ", "x", "Hello", "W", std::string(50, 'w'), "\"",
    "<font color=", "<FONT COLOR=", "<color=", "<font", " color=", "red", "RED", "#FF8000",
    "#00ff00", "nocolour", "<font size=", "+1", "-2", "7", "10", "<font face=", "<font charset=",
    "<i>", "</i>", "<I", "<b>", "</B>", "<b", "<br>", "<BR>", "<br/>", "<br", "<p class=",
    "</p>", "</P", "/p>", "<table align=", "</table>", "</sync>", "<SYNC Start=1>", "</font>",
    "</font", "&nbsp;", "nbsp", "{\\i1}", "<img src=x>", "<big>", "~", "<br />", "<Br",
};

std::string random_caption(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> count(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::string caption;
  for (std::size_t n = count(random); n > 0; --n) caption += kPieces[pick(random)];
  return caption;
}

TEST(CaptionMarkupReference, KnownCasesAgree) {
  const std::vector<std::pair<std::string, std::string>> realtext_cases = {
      {"x<</p>/p>y", "xy"},  // a removal completes the tag before it
      {"a<<p class=x>p class=y>b", "ab"},
      {"<</table>/table>", ""},
      {"  <p class=x>  a  </p>  ", "a"},
  };
  for (const auto& [caption, text] : realtext_cases) {
    SCOPED_TRACE(caption);
    EXPECT_EQ(text, reference(TargetMarkup::kRealText, caption));
    EXPECT_EQ(text, translated(TargetMarkup::kRealText, caption));
  }
  for (TargetMarkup target : kTargets) {
    for (const std::string caption :
         {"<<i>i>x", "<<br>br>x", "<   <b>  b>", "<font color=<font color=x>>y",
          // Closed tags between blanks: removing them joins blanks into pairs.
          "a <i> b", " <b> x </b> ", "<i>  </i>", "x <br> <br>  y", "<u> </u> <u> </u>",
          // Found by the fuzzer.
          "do.<br> !\x82" "i <font color=\"# ><\xff\x90" "e><tr>be1+be1+0\"></fon>t>."}) {
      SCOPED_TRACE(caption);
      EXPECT_EQ(reference(target, caption), translated(target, caption)) << "target " << static_cast<int>(target);
    }
  }
}

TEST(CaptionMarkupReference, RandomCaptionsAgreeForEveryTarget) {
  std::mt19937 random(20261223);
  int failures_seen = 0;
  for (int i = 0; i < 15000; ++i) {
    const std::string caption = random_caption(random);
    for (TargetMarkup target : kTargets) {
      const std::optional<std::string> expected = reference(target, caption);
      if (!expected) ++failures_seen;
      ASSERT_EQ(expected, translated(target, caption)) << "target " << static_cast<int>(target) << ", caption " << caption;
    }
  }
  // The pieces make unclosed value tags often enough that failure 5 is
  // compared too.
  EXPECT_GT(failures_seen, 1000);
}

// Pieces of captions of the usual shape: closed tags that do not nest (of
// every key in both letter cases, with values, and tags no key takes),
// words, single blanks and a stray ">".
const std::vector<std::string> kShapedPieces = {
    "<i>", "</i>", "<I>", "</I >", "<b>", "</B>", "<big>", "<img src=x>", "<br>", "<BR>", "<br/>",
    "<u>", "</u>", "<font color=red>", "<FONT COLOR=Red>", "<font color=\"#FF8000\">",
    "<font color=#00ff00 size=2>", "<font color=nocolour>", "<font color=\"red\" size=+1>",
    "<color=blue>", "<COLOR=#123>", "<font size=+1>", "<font size=7>", "<font size=x>",
    "<font face=Times New Roman>", "<font charset=128>", "</font>", "<font>", "<p class=x>",
    "</p>", "<P Class=ENUSCC>", "<table align=center>", "</table>", "</sync>", "<SYNC Start=1>",
    "<span style=x>", "Hello", "x", "W", std::string(50, 'w'), ">", "&nbsp;", "{\\i1}", "\"",
    " ", " ", " ", " ", "~", "<br />", "<BR/>",
};

/// A caption of shaped pieces without blank pairs; most begin and end with
/// a word or a tag.
std::string shaped_caption(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> count(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, kShapedPieces.size() - 1);
  std::string caption;
  for (std::size_t n = count(random); n > 0; --n) {
    const std::string& piece = kShapedPieces[pick(random)];
    if (piece == " " && !caption.empty() && caption.back() == ' ') continue;
    caption += piece;
  }
  if (random() % 4 != 0) {
    while (!caption.empty() && caption.front() == ' ') caption.erase(0, 1);
    while (!caption.empty() && caption.back() == ' ') caption.pop_back();
  }
  return caption;
}

/// True for a caption whose every "<" is closed by a ">" before the next
/// "<", without blank pairs and without a blank at either end.
bool usual_shape(const std::string& caption) {
  bool open = false;
  for (char c : caption) {
    if (c == '<') {
      if (open) return false;
      open = true;
    } else if (c == '>') {
      open = false;
    }
  }
  return !open && caption.find("  ") == std::string::npos &&
         (caption.empty() || (caption.front() != ' ' && caption.back() != ' '));
}

// Captions of the usual shape are translated in one pass over them; the
// rest of the random captions are mostly of other shapes.
TEST(CaptionMarkupReference, CaptionsOfTheUsualShapeAgreeForEveryTarget) {
  std::mt19937 random(1223);
  int usual = 0;
  for (int i = 0; i < 15000; ++i) {
    const std::string caption = shaped_caption(random);
    if (usual_shape(caption)) ++usual;
    for (TargetMarkup target : kTargets) {
      ASSERT_EQ(reference(target, caption), translated(target, caption))
          << "target " << static_cast<int>(target) << ", caption " << caption;
    }
  }
  EXPECT_GT(usual, 9000);
}

// Long captions near the limit of a text: growth past it is failure 5 in
// both.
TEST(CaptionMarkupReference, LongCaptionsAgree) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::uniform_int_distribution<std::size_t> pick_shaped(0, kShapedPieces.size() - 1);
  for (int i = 0; i < 12; ++i) {
    // Half of them of the usual shape, up to the end they are cut at.
    std::string caption;
    while (caption.size() < kMaxTextLength) {
      caption += i % 2 == 0 ? kPieces[pick(random)] : kShapedPieces[pick_shaped(random)];
    }
    caption.resize(kMaxTextLength - static_cast<std::size_t>(i) * 3);
    for (TargetMarkup target : kTargets) {
      ASSERT_EQ(reference(target, caption), translated(target, caption)) << "target " << static_cast<int>(target) << ", caption " << i;
    }
  }
}

// The worst shapes a caption takes, whole and mixed with the pieces that
// make new keys (blanks in values, "<" in values, removals that join two
// halves of a tag).
TEST(CaptionMarkupReference, WorstShapesAgree) {
  const auto repeated = [](std::string_view unit, std::size_t count, std::string_view before = "",
                           std::string_view after = "") {
    std::string caption(before);
    for (std::size_t i = 0; i < count && caption.size() + unit.size() + after.size() <= kMaxTextLength; ++i) {
      caption += unit;
    }
    return caption + std::string(after);
  };
  const std::vector<std::string> captions = {
      repeated("<", 32000),
      repeated("  ", 16000, "x", "x"),
      repeated("<i>a</i><b>b</b><font color=red>c</font><br>", kMaxTextLength),
      repeated("{\\k20}", 5000),
      repeated("<font face=Times New Roman>a  b</font><<p class=x>i>c", kMaxTextLength),
      repeated("<font face=<i>x</i>", 1500),
      repeated("<  <b>  b> <br><BR>", 1500),
      // Closed tags whose passes grow the text past the limit on the way,
      // although it would end within it.
      repeated("<color=red>", 1500, "", "<color=" + std::string(16259, 'x') + ">"),
      repeated("<i>", 3000, "", repeated("</font>", 3395)),
      // Tildes that JACOsub writes as two bytes each: within the limit, and
      // one past it.
      repeated("~<br>", kMaxTextLength / 5, "", "x"),
      repeated("~", kMaxTextLength / 2 + 1),
  };
  for (const std::string& caption : captions) {
    for (TargetMarkup target : kTargets) {
      ASSERT_EQ(reference(target, caption), translated(target, caption))
          << "target " << static_cast<int>(target) << ", caption beginning " << caption.substr(0, 60);
    }
  }
}

// Blank pairs are looked for many bytes at a time: a caption of single
// blanks between letters, of every length up to a few looks, without a pair
// and with one pair at every place, with and without a tag before it.
TEST(CaptionMarkupReference, BlankPairsAtEveryPlaceAgree) {
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string letters_and_blanks;
    for (std::size_t i = 0; i < size; ++i) letters_and_blanks += i % 2 == 0 ? 'a' : ' ';
    std::vector<std::string> captions = {letters_and_blanks};
    for (std::size_t place = 0; place + 1 < size; ++place) {
      std::string caption = letters_and_blanks;
      caption[place] = ' ';
      caption[place + 1] = ' ';
      captions.push_back(caption);
    }
    for (const std::string& caption : captions) {
      for (const std::string before : {"", "<i>", "<P Class=x>"}) {
        for (TargetMarkup target : kTargets) {
          ASSERT_EQ(reference(target, before + caption), translated(target, before + caption))
              << "target " << static_cast<int>(target) << ", caption \"" << before + caption << "\"";
        }
      }
    }
  }
}

}  // namespace
}  // namespace qs
