#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "formats/format_table.h"
#include "formats/script.h"
#include "formats/srt/srt.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::crlf_lines;
using testing::reader_cue;

struct SrtWriter : ::testing::Test {
  OutputJob job() { return OutputJob{files, script, settings, dir / "movie", "movie", ""}; }
  /// Writes a whole output of `cues` and gives its bytes; the file is
  /// removed, as no output is written over an existing one.
  std::string output(const std::vector<Cue>& cues, std::vector<bool>* wrote = nullptr) {
    write_srt_header(job());
    for (const Cue& cue : cues) {
      const bool with_text = write_srt_cue(job(), cue);
      if (wrote != nullptr) wrote->push_back(with_text);
    }
    write_srt_trailer(job());
    return testing::take_file(dir / "movie.srt");
  }

  testing::TempDir dir;
  Files files;
  ScriptInfo script;
  Settings settings;
};

TEST_F(SrtWriter, NumberedCuesWithTheirLines) {
  std::vector<bool> wrote;
  const std::string bytes =
      output({reader_cue(1000, 3500, "<i>Hello</i><br>there"), reader_cue(3500, 4000, "&nbsp;"),
              reader_cue(4000, 9000, "{\\b1}Bold{\\b0}\\Nline", Markup::kSsaOverrides),
              reader_cue(9000, 9500, "{\\p1}m 0 0 l 1 1", Markup::kSsaOverrides)},
             &wrote);
  EXPECT_EQ(crlf_lines({"1", "00:00:01,000 --> 00:00:03,500", "<i>Hello</i>", "there", "",  //
                        "2", "00:00:04,000 --> 00:00:09,000", "<b>Bold</b>", "line", ""}),
            bytes);
  EXPECT_EQ((std::vector<bool>{true, false, true, false}), wrote);
}

TEST_F(SrtWriter, EachOutputCountsItsOwnCues) {
  const std::vector<Cue> cues = {reader_cue(0, 1000, "a"), reader_cue(1000, 2000, "b")};
  const std::string first = output(cues);
  EXPECT_EQ(first, output(cues));
  EXPECT_NE(std::string::npos, first.find("\r\n\r\n2\r\n00:00:01,000"));
}

// Times rounded to the nearest millisecond, the hours in two digits up to
// 99 and in as many as they take from 100 on; the offset added to both
// times (seconds times 1000, in 32-bit float); then a cue that ends at or
// before 0 is dropped, one with its own end that starts before 0 shows
// from 0, a caption that ends where the next starts is dropped once it
// starts before 0, and a cue that would end at or before its start does
// not show.
TEST_F(SrtWriter, TimesAsTheOutputWritesThem) {
  struct Case {
    float offset;
    Cue cue;
    std::string timing;  // empty: not written
  };
  const auto event = [](float start, float end) { return reader_cue(start, end, "x", Markup::kSsaOverrides); };
  const Case cases[] = {
      {0, reader_cue(1234.4f, 5678.5f, "x"), "00:00:01,234 --> 00:00:05,679"},
      {0, event(359999008.0f, 360000000.0f), "99:59:59,008 --> 100:00:00,000"},
      {0, event(4e9f, 4.1e9f), "1111:06:40,000 --> 1138:53:20,000"},
      {1.5f, reader_cue(1234, 2000, "x"), "00:00:02,734 --> 00:00:03,500"},
      {-2, event(1000, 3000), "00:00:00,000 --> 00:00:01,000"},
      {-2, event(1000, 2000), ""},
      {-2, reader_cue(1000, 3000, "x"), ""},
      {-2, reader_cue(2000, 3000, "x"), "00:00:00,000 --> 00:00:01,000"},
      {0, reader_cue(7000, 7000, "x"), ""},
      {0, event(5000, 4000), ""},
      {0, event(1000.2f, 1000.4f), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timing);
    settings.offset_seconds = c.offset;
    const OutputTimes times = srt_output_times(job(), c.cue);
    EXPECT_FLOAT_EQ(c.cue.start + c.offset * 1000, times.start);
    EXPECT_FLOAT_EQ(c.cue.end + c.offset * 1000, times.end);
    const std::string bytes = output({c.cue});
    EXPECT_EQ(c.timing.empty() ? "" : crlf_lines({"1", c.timing, "x", ""}), bytes);
  }
}

TEST_F(SrtWriter, TheEndOfACaptionThatCouldNotBeReadFails) {
  Cue cue = reader_cue(1000, 2000, "x");
  cue.end_failure = 62;
  write_srt_header(job());
  testing::expect_failure(62, [&] { write_srt_cue(job(), cue); });
  files.close_output(channel::kOutput);
}

}  // namespace
}  // namespace qs
