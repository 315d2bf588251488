/*
 * Runs the writer's calls in their order, header, cues, trailer, on a temporary directory and
 * compares the finished file byte for byte; a second test checks the stop for a script that is not
 * UTF-8.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/stop.h"
#include "formats/format_table.h"
#include "formats/script.h"
#include "formats/webvtt/webvtt.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::crlf_lines;
using testing::reader_cue;

struct WebVttWriter : ::testing::Test {
  // Built anew at each call, so a test changes `settings` or `script` before calling it.
  OutputJob job() { return OutputJob{files, script, settings, dir / "movie", "movie", ""}; }

  testing::TempDir dir;
  Files files;
  ScriptInfo script;
  Settings settings;
};

TEST_F(WebVttWriter, TheHeaderThenEachCueWithItsLines) {
  // The offset adds 250 ms to both times: 1000 becomes 1250 and 3500 becomes 3750.
  settings.offset_seconds = 0.25f;
  write_webvtt_header(job());
  EXPECT_TRUE(write_webvtt_cue(job(), reader_cue(1000, 3500, "<font color=#FF0000>A --&gt; B</font><br>C &amp; D")));
  // A cue of nothing but a no-break space returns false and leaves no block in the expected file.
  EXPECT_FALSE(write_webvtt_cue(job(), reader_cue(3500, 4000, "&nbsp;")));
  EXPECT_TRUE(write_webvtt_cue(
      job(), reader_cue(4000, 9000, "{\\i1}x{\\i0} < y", Markup::kSsaOverrides)));
  // The output gets its final name "movie.vtt" only here, so the file is read after this call.
  write_webvtt_trailer(job());
  EXPECT_EQ(crlf_lines({"WEBVTT", "",                                             //
                        "00:00:01.250 --> 00:00:03.750", "<c.red>A --&gt; B</c>", "C &amp; D", "",
                        "00:00:04.250 --> 00:00:09.250", "<i>x</i> &lt; y", ""}),
            testing::take_file(dir / "movie.vtt"));
  const OutputTimes times = webvtt_output_times(job(), reader_cue(1000, 3500, "x"));
  EXPECT_FLOAT_EQ(1250, times.start);
  EXPECT_FLOAT_EQ(3750, times.end);
}

// A script of an 8-bit character set read as it stands cannot be written
// as UTF-8: the run stops before the output is created.
TEST_F(WebVttWriter, AScriptThatIsNotUtf8StopsBeforeAnythingIsWritten) {
  script.text_is_utf8 = false;
  try {
    write_webvtt_header(job());
    FAIL() << "no stop";
  } catch (const Stop& stop) {
    EXPECT_EQ(1, stop.status);
    EXPECT_EQ("the script is not UTF-8, and WebVTT is UTF-8 only: name its character set with "
              "--from-charset",
              stop.message);
  }
  // Not even a staged file may be left, which holds only while the check comes before
  // `create_output`.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace qs
