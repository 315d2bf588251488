#include "formats/cue_text.h"

#include <string>

#include "support/testing.h"

namespace qs {
namespace {

struct TimedCase {
  std::string text;
  Markup markup;
  TargetMarkup output;
  bool utf8;
  std::string written;  // empty: the cue is not written
};

// The references of SAMI captions are decoded after the test for a caption
// that only blanks the screen, which sees them as written: "&lt;nbsp&gt;"
// is shown, "&nbsp;" is not. SSA dialogue is written as it stands.
TEST(prepare_timed_cue, sami_references_decoded_after_the_blank_caption_test) {
  const TimedCase cases[] = {
      {"&quot;Caf&eacute;&quot; &amp; &#201;", Markup::kSamiTags, TargetMarkup::kSsa, true,
       "\"Caf\xc3\xa9\" & \xc3\x89"},
      {"&quot;Caf&eacute;&quot; &amp; &#201;", Markup::kSamiTags, TargetMarkup::kSsa, false,
       "\"Caf&eacute;\" & &#201;"},
      {"<i>&lt;3</i>&#126;", Markup::kSamiTags, TargetMarkup::kPlain, true, "<3\\~"},
      {"&lt;nbsp&gt;", Markup::kSamiTags, TargetMarkup::kSsa, true, "<nbsp>"},
      {"&nbsp;", Markup::kSamiTags, TargetMarkup::kPlain, true, ""},
      {"<P Class=ENUSCC>&NBSP;", Markup::kSamiTags, TargetMarkup::kSsa, true, ""},
      {"Tom &amp; Jerry", Markup::kSsaOverrides, TargetMarkup::kSsa, true, "Tom &amp; Jerry"},
      {"Tom &amp; Jerry", Markup::kSsaOverrides, TargetMarkup::kPlain, true, "Tom &amp; Jerry"},
  };
  for (const TimedCase& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptInfo script;
    script.text_is_utf8 = c.utf8;
    Text text;
    float start = 0;
    float end = 0;
    const bool written = prepare_timed_cue(testing::reader_cue(1000, 2000, c.text, c.markup),
                                           c.output, script, text, start, end);
    EXPECT_EQ(!c.written.empty(), written);
    if (written) {
      EXPECT_EQ(c.written, text);
    }
    EXPECT_EQ(1000, start);
    EXPECT_EQ(2000, end);
  }
}

// Times before the video's start: an SSA event (its end given) that ends at
// or before 0 is not written, and one that starts before 0 shows from 0; a
// SAMI caption that starts before 0 is not written, whatever its end.
TEST(prepare_timed_cue, times_before_zero) {
  const struct {
    float start, end;
    Markup markup;
    bool written;
    float written_start;
  } cases[] = {
      {-6840, -1200, Markup::kSsaOverrides, false, 0},
      {-6840, 0, Markup::kSsaOverrides, false, 0},
      {0, 0, Markup::kSsaOverrides, false, 0},
      {5000, -1, Markup::kSsaOverrides, false, 0},
      {-500, 2000, Markup::kSsaOverrides, true, 0},
      {0, 1, Markup::kSsaOverrides, true, 0},
      {1500, 3000, Markup::kSsaOverrides, true, 1500},
      {-1, 3500, Markup::kSamiTags, false, 0},
      {0, 0, Markup::kSamiTags, true, 0},
      {1000, -5, Markup::kSamiTags, true, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
    ScriptInfo script;
    Text text;
    float start = 0;
    float end = 0;
    EXPECT_EQ(c.written, prepare_timed_cue(testing::reader_cue(c.start, c.end, "x", c.markup),
                                           TargetMarkup::kSsa, script, text, start, end));
    if (c.written) {
      EXPECT_EQ(c.written_start, start);
      EXPECT_EQ(c.end, end);
    }
  }
}

}  // namespace
}  // namespace qs
