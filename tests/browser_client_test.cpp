// WebVTT as a real browser reads it: Debian's headless chromium loads each
// file as the subtitle track of a <video> (support/browser.h), and the cues
// of the track carry the times and visible texts of the script converted.
#include <gtest/gtest-spi.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "support/browser.h"
#include "support/ffmpeg_reading.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::BrowserCue;
using testing::BrowserTrack;
using testing::ClientCue;
using testing::References;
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

// A text as compared: what compared_text leaves, a non-breaking space (which
// WebVTT writes as "&nbsp;") taken for a blank.
std::string shown_text(std::string text) {
  for (std::size_t at; (at = text.find("\xc2\xa0")) != std::string::npos;) text.replace(at, 2, " ");
  return testing::compared_text(text, References::kNone);
}

// Cues in one order, whatever order the readings give them in: by start,
// end, then text.
void sort_cues(std::vector<ClientCue>& cues) {
  std::sort(cues.begin(), cues.end(), [](const ClientCue& a, const ClientCue& b) {
    return std::tie(a.start_ms, a.end_ms, a.text) < std::tie(b.start_ms, b.end_ms, b.text);
  });
}

// The cues one a line, for a failure.
std::string listed(const std::vector<ClientCue>& cues) {
  std::string out;
  for (const ClientCue& cue : cues) {
    std::string text = cue.text;
    std::replace(text.begin(), text.end(), '\n', '|');
    out += "  " + std::to_string(cue.start_ms) + " --> " + std::to_string(cue.end_ms) + "  " + text + "\n";
  }
  return out;
}

// Every script under tests/fixtures/sami/real and tests/fixtures/ssa/real
// (and srt/real and webvtt/real, when there are any), converted to WebVTT
// and all the outputs loaded in one browser run: each track has the cues
// that show text of the script as ffmpeg reads it, with the same start and
// end to the millisecond and the same visible text, line by line. Events on
// screen together stay cues of their own. A script in a legacy code page is
// converted told its character set, since a browser reads WebVTT as UTF-8.
// ffmpeg's own misreadings are worked around as in the ffmpeg client test:
// it reads the copies of the scripts that spell the SAMI SYNC key its way,
// leave out the SSA drawings, and lay the scripts of ssa/real out as it
// takes them (ffmpeg_ssa_layout); the program ends an open last SAMI
// caption five seconds after its start, which ffmpeg cannot confirm.
TEST(BrowserClient, RealShapedScriptsConvertedToWebVttShowTheirCues) {
  // The character set of a script in a legacy 8-bit code page, for ffmpeg's
  // -sub_charenc and the program's --from-charset.
  const std::vector<std::pair<std::string, std::string>> code_pages = {{"cp949_korean.smi", "CP949"},
                                                                      {"cp1252_accents.srt", "CP1252"}};
  const std::regex spaced_sync_key("(<sync[ \\t]+start)[ \\t]*=[ \\t]*", std::regex::icase);

  struct Script {
    std::string label;  // directory/name
    std::vector<ClientCue> expected;
  };
  std::vector<Script> scripts;
  std::vector<std::filesystem::path> outputs;
  TempDir converted;
  for (const std::string directory : {"sami/real", "ssa/real", "srt/real", "webvtt/real"}) {
    const std::filesystem::path path = std::filesystem::path(QS_FIXTURES) / directory;
    const bool required = directory == "sami/real" || directory == "ssa/real";
    if (!required && !std::filesystem::exists(path)) continue;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".smi" || extension == ".ssa" || extension == ".ass" || extension == ".srt" ||
          extension == ".vtt")
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    if (required) {
      ASSERT_GE(names.size(), 5u) << directory;
    }

    for (const std::string& name : names) {
      const std::string label = directory + "/" + name;
      SCOPED_TRACE(label);
      const std::string extension = name.substr(name.rfind('.'));
      const std::string bytes = testing::fixture(label);
      const bool utf16 = bytes.rfind("\xff\xfe", 0) == 0 || bytes.rfind("\xfe\xff", 0) == 0;
      std::string charset;
      for (const auto& [script, set] : code_pages)
        if (script == name) charset = set;
      ASSERT_TRUE(utf16 || testing::is_utf8(bytes) || !charset.empty())
          << "a script in a legacy code page needs its character set here";

      const std::map<std::string, std::string> files = testing::converted_alone(
          name, bytes, "vtt",
          charset.empty() ? std::vector<std::string>{} : std::vector<std::string>{"--from-charset", charset});
      std::vector<std::string> webvtt;
      for (const auto& [file, written] : files)
        if (file.ends_with(".vtt")) webvtt.push_back(file);
      ASSERT_EQ(1u, webvtt.size()) << "the run leaves no WebVTT file, or several";
      std::string flat = label;
      std::replace(flat.begin(), flat.end(), '/', '_');
      outputs.push_back(converted / (flat + ".vtt"));
      testing::write_file(outputs.back(), files.at(webvtt.front()));

      // The input as ffmpeg reads it.
      const bool ssa_layout = directory == "ssa/real";
      const bool ssa_input = extension == ".ssa" || extension == ".ass";
      const bool markup_input = extension == ".smi";
      std::string reference = bytes;
      std::string options = charset.empty() ? "" : "-sub_charenc " + charset;
      if (ssa_layout) {
        reference = testing::ffmpeg_ssa_layout(testing::without_drawings(bytes));
        options += " -f ass";
      } else if (ssa_input) {
        reference = testing::without_drawings(bytes);
      } else if (markup_input) {
        reference = std::regex_replace(bytes, spaced_sync_key, "$1=");
      } else if (extension == ".vtt") {
        reference = testing::ffmpeg_webvtt_layout(bytes);
      }
      TempDir dir;
      testing::write_file(dir / ("reference" + extension), reference);
      std::vector<ClientCue> expected;
      for (const ClientCue& cue : testing::ffmpeg_srt_as_written(dir / ("reference" + extension), options)) {
        // ffmpeg decodes no reference of a SAMI script; the program's output
        // carries their characters, in UTF-8 whatever the script's code page.
        std::string text = extension == ".vtt" ? testing::webvtt_blanks(cue.text) : cue.text;
        if (markup_input) {
          for (std::size_t at; (at = text.find("&nbsp;")) != std::string::npos;) text.replace(at, 6, " ");
          text = testing::decode_references(text, References::kAll);
        }
        text = shown_text(text);
        // An event of the copy that lies wholly before 0 has no length there,
        // and a cue without length (a SAMI caption that the next one at the
        // same time replaces) never shows: a WebVTT cue ends after it starts.
        const bool before_zero = ssa_layout && cue.end_ms <= 0;
        const bool shows = cue.end_ms > cue.start_ms;
        if (!text.empty() && !before_zero && shows) expected.push_back({cue.start_ms, cue.end_ms, text});
      }
      ASSERT_FALSE(expected.empty());
      sort_cues(expected);
      scripts.push_back({label, expected});
    }
  }

  const std::vector<BrowserTrack> tracks = testing::browser_tracks(outputs);
  ASSERT_EQ(scripts.size(), tracks.size());
  for (std::size_t s = 0; s < scripts.size(); ++s) {
    SCOPED_TRACE(scripts[s].label + " as " + outputs[s].filename().string());
    if (!tracks[s].loaded) continue;  // a failure names it already
    std::vector<ClientCue> cues;
    for (const BrowserCue& cue : tracks[s].cues) {
      const std::string text = shown_text(cue.shown);
      // A cue ending at 0 never shows (as an event of the input wholly before 0).
      if (!text.empty() && cue.end_ms > 0) cues.push_back({cue.start_ms, cue.end_ms, text});
    }
    sort_cues(cues);
    const std::vector<ClientCue>& expected = scripts[s].expected;
    if (expected.size() != cues.size()) {
      ADD_FAILURE() << "the input has " << expected.size() << " cues that show text:\n"
                    << listed(expected) << "the browser shows " << cues.size() << ":\n"
                    << listed(cues);
      continue;
    }
    for (std::size_t i = 0; i < cues.size(); ++i) {
      SCOPED_TRACE("cue " + std::to_string(i + 1) + " of the input, starting at " +
                   std::to_string(expected[i].start_ms) + " ms");
      EXPECT_EQ(expected[i].start_ms, cues[i].start_ms);
      if (expected[i].end_ms - expected[i].start_ms != testing::kOpenEnd) {
        EXPECT_EQ(expected[i].end_ms, cues[i].end_ms);
      }
      EXPECT_EQ(expected[i].text, cues[i].text);
    }
  }
}

}  // namespace
}  // namespace qs
