#include "formats/cue_timing.h"

#include <string>

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(read_cue_timing, timing_lines_of_both_styles) {
  constexpr std::int64_t kNone = -1;
  struct Case {
    std::string line;
    std::int64_t srt_start, srt_end;  // kNone: no SubRip timing line
    std::int64_t vtt_start, vtt_end;  // kNone: no WebVTT timing line
  };
  const Case cases[] = {
      {"00:00:01,500 --> 00:00:03,000", 1500, 3000, kNone, kNone},
      {"00:00:01.500 --> 00:00:03.000", 1500, 3000, 1500, 3000},
      {"01:02:03,004 --> 10:00:00,999", 3723004, 36000999, kNone, kNone},
      // Hours of one digit, or many; minutes and seconds of one digit.
      {"1:2:3,4 --> 123:00:00,000", 3723400, 442800000, kNone, kNone},
      // Short fractions are decimal fractions; past three digits, dropped.
      {"0:00:00,5 --> 0:00:00,05", 500, 50, kNone, kNone},
      {"0:00:00.1234 --> 0:00:01.9999", 123, 1999, 123, 1999},
      // Blanks and tabs around the arrow, or none; anything after the end.
      {"  00:00:01,000-->00:00:02,000", 1000, 2000, kNone, kNone},
      {"00:00:01,000\t-->  00:00:02,000  X1:100 X2:600 Y1:20 Y2:50", 1000, 2000, kNone, kNone},
      {"00:00:01.000 --> 00:00:02.000 align:start position:10%", 1000, 2000, 1000, 2000},
      // WebVTT without hours: minutes of two digits at most.
      {"01:02.500 --> 59:59.999", kNone, kNone, 62500, 3599999},
      {"01:02.500 --> 01:00:00.000 line:0", kNone, kNone, 62500, 3600000},
      {"001:02.500 --> 01:03.000", kNone, kNone, kNone, kNone},
      // Minutes and seconds past 59 count as given.
      {"00:99:99,000 --> 00:00:00,000", 6039000, 0, kNone, kNone},
      // Not timing lines.
      {"00:00:01 --> 00:00:02", kNone, kNone, kNone, kNone},
      {"00:00:01, --> 00:00:02,000", kNone, kNone, kNone, kNone},
      {"00:00:01,000 -> 00:00:02,000", kNone, kNone, kNone, kNone},
      {"00:00:01,000 --> ", kNone, kNone, kNone, kNone},
      {"00:00:01,000", kNone, kNone, kNone, kNone},
      {"00:000:01,000 --> 00:00:02,000", kNone, kNone, kNone, kNone},
      {"00:00:01:000 --> 00:00:02:000", kNone, kNone, kNone, kNone},
      {"x00:00:01,000 --> 00:00:02,000", kNone, kNone, kNone, kNone},
      {"-00:00:01,000 --> 00:00:02,000", kNone, kNone, kNone, kNone},
      {"1000000000:00:00,000 --> 0:00:00,000", kNone, kNone, kNone, kNone},
      {"999999999:00:00,000 --> 0:00:00,000", 3599999996400000, 0, kNone, kNone},
      {"", kNone, kNone, kNone, kNone},
      {"-->", kNone, kNone, kNone, kNone},
      {"1", kNone, kNone, kNone, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CueTimes srt{-7, -7};
    EXPECT_EQ(c.srt_start != kNone, read_cue_timing(c.line, TimingStyle::kSrt, srt));
    EXPECT_EQ(c.srt_start != kNone ? c.srt_start : -7, srt.start);
    EXPECT_EQ(c.srt_start != kNone ? c.srt_end : -7, srt.end);
    CueTimes vtt{-7, -7};
    EXPECT_EQ(c.vtt_start != kNone, read_cue_timing(c.line, TimingStyle::kWebVtt, vtt));
    EXPECT_EQ(c.vtt_start != kNone ? c.vtt_start : -7, vtt.start);
    EXPECT_EQ(c.vtt_start != kNone ? c.vtt_end : -7, vtt.end);
  }
}

TEST(tagged_text_shows, outside_tags_blanks_and_nbsp) {
  for (const char* shown : {"a", "<i>a</i>", "&nbsp;x", " &amp; ", "&nbspx", "<br>.", "&NBSP;&"}) {
    EXPECT_TRUE(tagged_text_shows(shown)) << shown;
  }
  for (const char* blank : {"", " \t ", "<i> </i>", "&nbsp;", "&nbsp", "&NBSP;<br>&nbsp;", "<b",
                            "<font color=\"red\">\t</font>"}) {
    EXPECT_FALSE(tagged_text_shows(blank)) << blank;
  }
}

TEST(CueTextGatherer, lines_joined_and_empty_lines_left_out) {
  CueTextGatherer<true> kept;
  CueTextGatherer<false> counted;
  const auto line = [&](std::string_view piece) {
    kept.begin_line();
    counted.begin_line();
    kept.put(piece);
    counted.put(piece);
    kept.end_line();
    counted.end_line();
  };
  line("");
  line("one");
  line("");
  line("two");
  EXPECT_EQ("one<br>two", kept.text());
  EXPECT_EQ(kept.text().size(), counted.size());
  kept.clear();
  EXPECT_EQ("", kept.text());

  // A text longer than a text can hold fails, counted or kept.
  const std::string long_line(kMaxTextLength - 3, 'x');
  CueTextGatherer<false> fits;
  fits.begin_line();
  fits.put(long_line);
  fits.end_line();
  fits.begin_line();  // "<br>" and one more byte make it too long
  fits.put("y");
  EXPECT_THROW(fits.end_line(), Failure);
  CueTextGatherer<true> too_long;
  too_long.begin_line();
  too_long.put(long_line);
  too_long.put("1234");
  EXPECT_THROW(too_long.end_line(), Failure);
}

}  // namespace
}  // namespace qs
