// WebVTT as a real browser reads it: Debian's headless chromium loads each
// file as the subtitle track of a <video> (support/browser.h), and the cues
// of the track carry the times and visible texts of the script converted.
#include <gtest/gtest-spi.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/browser.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::BrowserCue;
using testing::BrowserTrack;
using testing::TempDir;

// The hand-written tracks read back as written: identifiers (the raw text
// of the line, "&" included), settings, the text with its tags and
// references as written and as shown, a cue over several lines, times past
// the first hour and in the short form without hours; a byte-order mark and
// CR LF line ends; and a file that is not WebVTT, which fails to load with a
// failure that names it, in the same run.
TEST(BrowserClient, ReadsHandWrittenTracks) {
  const std::vector<BrowserCue> lighthouse = {
      {1000, 3250, "opening", "The lamp is lit.", "The lamp is lit.", ""},
      {3500, 6000, "storm-warning", "<i>Storm warning</i> for the coast.", "Storm warning for the coast.",
       "line:0 align:start"},
      {6000, 9125, "", "<c.yellow>Harbour master:</c>\nBring the boats in,\nall of them, now.",
       "Harbour master:\nBring the boats in,\nall of them, now.", "position:20% size:60%"},
      {9500, 11000, "fish & chips", "Fish &amp; chips at the &lt;Anchor&gt;.", "Fish & chips at the <Anchor>.",
       ""},
      {3598000, 3601000, "", "Midnight bell.", "Midnight bell.", ""},
      {3723004, 3725999, "", "Night falls.", "Night falls.", "vertical:rl"},
      {43200000, 43201500, "", "<v Keeper>Still watching.</v>", "Still watching.", ""},
  };
  const std::vector<BrowserCue> ferry = {
      {500, 2000, "1", "\xc3\x89" "cole de danse \xe2\x80\x94 caf\xc3\xa9",
       "\xc3\x89" "cole de danse \xe2\x80\x94 caf\xc3\xa9", ""},
      {60010, 62020, "2", "<b>Bold</b> and <u>under</u>", "Bold and under", "align:end"},
  };
  TempDir dir;
  testing::write_file(dir / "not_webvtt.vtt", "1\n00:00:01,000 --> 00:00:02,000\nSubRip, not WebVTT\n");
  const std::filesystem::path fixtures = std::filesystem::path(QS_FIXTURES) / "clients" / "webvtt";
  const std::vector<std::filesystem::path> files = {fixtures / "lighthouse.vtt", dir / "not_webvtt.vtt",
                                                    fixtures / "ferry_crlf_bom.vtt"};
  std::vector<BrowserTrack> tracks;
  EXPECT_NONFATAL_FAILURE(tracks = testing::browser_tracks(files), "not_webvtt.vtt as a WebVTT track");
  ASSERT_EQ(3u, tracks.size());
  EXPECT_FALSE(tracks[1].loaded);
  EXPECT_TRUE(tracks[1].cues.empty());
  const std::vector<BrowserCue>* wanted[] = {&lighthouse, nullptr, &ferry};
  for (std::size_t t : {0u, 2u}) {
    SCOPED_TRACE(files[t].filename().string());
    ASSERT_TRUE(tracks[t].loaded);
    ASSERT_EQ(wanted[t]->size(), tracks[t].cues.size());
    for (std::size_t i = 0; i < tracks[t].cues.size(); ++i) {
      SCOPED_TRACE("cue " + std::to_string(i + 1));
      const BrowserCue& want = (*wanted[t])[i];
      const BrowserCue& cue = tracks[t].cues[i];
      EXPECT_EQ(want.start_ms, cue.start_ms);
      EXPECT_EQ(want.end_ms, cue.end_ms);
      EXPECT_EQ(want.id, cue.id);
      EXPECT_EQ(want.text, cue.text);
      EXPECT_EQ(want.shown, cue.shown);
      EXPECT_EQ(want.settings, cue.settings);
    }
  }
}

}  // namespace
}  // namespace qs
