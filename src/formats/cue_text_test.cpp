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
    float end = 0;
    const bool written =
        prepare_timed_cue(testing::reader_cue(1000, 2000, c.text, c.markup), c.output, script, text, end);
    EXPECT_EQ(!c.written.empty(), written);
    if (written) {
      EXPECT_EQ(c.written, text);
    }
    EXPECT_EQ(2000, end);
  }
}

}  // namespace
}  // namespace qs
