// The SSA and JACOsub outputs as ffmpeg reads them: converted to SRT, they
// must carry the cue times and visible texts of the SAMI input.
#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/testing.h"

namespace qs {
namespace {

using testing::TempDir;

struct Cue {
  long start_ms;
  long end_ms;
  std::string text;  // visible text; "\n" where the caption breaks its line
};

// The captions of tests/fixtures/clients/markup.smi that show text: each ends
// where the next SYNC begins, the last five seconds after its start.
const std::vector<Cue> kMarkupCues = {
    {1000, 2500, "Italic and bold"},
    {2500, 4000, "Red and green"},
    {5250, 7000, "Big small"},
    {7000, 9010, "First line\nsecond line\nthird line"},
    {9500, 12345, "Words spaced blue"},
    {12345, 17345, "The end"},
};

// Converts markup.smi with the built program; `answers` are the menu choice
// and the prompt answers. Returns the path of the output `name`.
std::string convert(const TempDir& dir, const std::string& answers, const std::string& name) {
  testing::write_file(dir / "movie.smi", testing::fixture("clients/markup.smi"));
  const testing::RunResult run = testing::run_quillshift(dir.path(), {"movie.smi"}, answers);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_NE(std::string::npos, run.out.find("CONVERSION COMPLETE")) << run.out;
  return dir / name;
}

long srt_time_ms(const std::string& text) {  // hh:mm:ss,mmm
  return std::stol(text.substr(0, 2)) * 3600000 + std::stol(text.substr(3, 2)) * 60000 +
         std::stol(text.substr(6, 2)) * 1000 + std::stol(text.substr(9, 3));
}

// The text without its tags and brace blocks (override codes, JACOsub
// comments), blanks and CRs trimmed per line.
std::string visible(const std::string& text) {
  std::string plain;
  char closing = '\0';
  for (const char c : text) {
    if (closing != '\0') {
      if (c == closing) closing = '\0';
    } else if (c == '<') {
      closing = '>';
    } else if (c == '{') {
      closing = '}';
    } else {
      plain += c;
    }
  }
  std::string out;
  std::istringstream lines(plain);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find_first_not_of(" \r");
    const std::size_t last = line.find_last_not_of(" \r");
    if (!out.empty()) out += "\n";
    if (first != std::string::npos) out += line.substr(first, last - first + 1);
  }
  return out;
}

// A line of ffmpeg's SRT, which ends its lines with CR LF.
bool next_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// `ffmpeg <input_options> -i <path> -f srt -`, read back as cues.
std::vector<Cue> ffmpeg_srt(const std::string& path, const std::string& input_options = "") {
  TempDir scratch;
  const std::string errors = scratch / "stderr";
  int status = -1;
  const std::string srt = testing::run_command(
      "ffmpeg -nostdin -v error " + input_options + " -i '" + path + "' -f srt - 2>'" + errors + "'",
      &status);
  EXPECT_EQ(0, status) << srt << testing::read_file(errors);
  std::vector<Cue> cues;
  std::istringstream in(srt);
  std::string line;
  while (next_line(in, line)) {
    const std::size_t arrow = line.find(" --> ");
    if (arrow == std::string::npos) continue;
    Cue cue{srt_time_ms(line.substr(0, arrow)), srt_time_ms(line.substr(arrow + 5)), ""};
    std::string text;
    while (next_line(in, line) && !line.empty()) text += (text.empty() ? "" : "\n") + line;
    cue.text = visible(text);
    cues.push_back(cue);
  }
  return cues;
}

TEST(FfmpegClient, ReadsSsaTimesAndTexts) {
  TempDir dir;
  const std::vector<Cue> cues = ffmpeg_srt(convert(dir, "3\n\n\n", "movie.ssa"));
  ASSERT_EQ(kMarkupCues.size(), cues.size());
  for (std::size_t i = 0; i < cues.size(); ++i) {
    SCOPED_TRACE("cue " + std::to_string(i + 1));
    EXPECT_EQ(kMarkupCues[i].start_ms / 10, cues[i].start_ms / 10);
    EXPECT_EQ(kMarkupCues[i].end_ms / 10, cues[i].end_ms / 10);
    EXPECT_EQ(kMarkupCues[i].text, cues[i].text);
  }
}

// JACOsub writes a line break as "\n", which ffmpeg shows as one.
TEST(FfmpegClient, ReadsJacosubTimesAndTexts) {
  TempDir dir;
  const std::vector<Cue> cues = ffmpeg_srt(convert(dir, "4\n\n\n", "movie.js"));
  ASSERT_EQ(kMarkupCues.size(), cues.size());
  for (std::size_t i = 0; i < cues.size(); ++i) {
    SCOPED_TRACE("cue " + std::to_string(i + 1));
    EXPECT_EQ(kMarkupCues[i].start_ms / 10, cues[i].start_ms / 10);
    EXPECT_EQ(kMarkupCues[i].end_ms / 10, cues[i].end_ms / 10);
    EXPECT_EQ(kMarkupCues[i].text, cues[i].text);
  }
}

// JACOsub converted from real-shaped scripts with character references,
// tildes and line breaks, as ffmpeg reads it: "\n" a line break, "\~" a
// tilde, the references' characters in UTF-8 (unknown ones as written), and
// nothing of the breaks at either end of a caption. (ffmpeg shows the "{}"
// comment of each event and part of SSA's override blocks; they are not
// compared.)
TEST(FfmpegClient, ReadsJacosubBreaksTildesAndReferences) {
  const struct {
    std::string script;  // under tests/fixtures/sami/real
    std::vector<Cue> cues;
  } scripts[] = {
      {"refs_cafe.smi",
       {{1000, 3500, "\"Welcome back,\" she said.\nTom & Jerry's caf\xc3\xa9."},
        {4000, 6500, "\xc3\x89" "cole de danse"},  // "<Ballet>" reads as a tag here
        {6500, 9000, "Wait~\nDon't go~ ~"},
        {9000, 12000, "First line\nsecond line \xc3\xa9t\xc3\xa9 \xe2\x80\xa6 \xc2\xa9"},
        {12000, 14500, "Top\nbottom \xc3\x89 &EACUTE; &bogus; &amp"}}},
      {"jacosub_breaks_fansub.ssa",
       {{1000, 3000, "Top line\nBottom line"},
        {3000, 5500, "Wait~\nDon't go~"},
        {6000, 8000, "Above the picture"},
        {8000, 10000, "One\nsoft break, one\nhard"},
        {10000, 12000, "~ Song of the sea ~"},
        {12000, 14000, "Tom &amp; Jerry"}}},
  };
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.script);
    TempDir dir;
    const std::string stem = script.script.substr(0, script.script.find('.'));
    testing::write_file(dir / script.script, testing::fixture("sami/real/" + script.script));
    const testing::RunResult run =
        testing::run_quillshift(dir.path(), {"-q", "--to", "jacosub", script.script}, "");
    ASSERT_EQ(0, run.status) << run.err;
    const std::vector<Cue> cues = ffmpeg_srt(dir / (stem + ".js"));
    ASSERT_EQ(script.cues.size(), cues.size());
    for (std::size_t i = 0; i < cues.size(); ++i) {
      SCOPED_TRACE("cue " + std::to_string(i + 1));
      EXPECT_EQ(script.cues[i].start_ms, cues[i].start_ms);
      EXPECT_EQ(script.cues[i].end_ms, cues[i].end_ms);
      EXPECT_EQ(script.cues[i].text, cues[i].text);
    }
  }
}

// With "#TIMERES 30" ffmpeg reads each fraction in thirtieths of a second, so
// the times are written in those units: each reads back within 1/30 s.
TEST(FfmpegClient, ReadsJacosubTimesInTheTimeResolution) {
  TempDir dir;
  const std::string path = convert(dir, "4\n30\n\n", "movie.js");
  EXPECT_NE(std::string::npos, testing::read_file(path).find("\r\n#TIMERES 30\r\n"));
  const std::vector<Cue> cues = ffmpeg_srt(path);
  ASSERT_EQ(kMarkupCues.size(), cues.size());
  for (std::size_t i = 0; i < cues.size(); ++i) {
    SCOPED_TRACE("cue " + std::to_string(i + 1));
    // Fractions are truncated to whole thirtieths: never late, at most 1/30 s early.
    EXPECT_LE(cues[i].start_ms, kMarkupCues[i].start_ms);
    EXPECT_GT(cues[i].start_ms * 30, kMarkupCues[i].start_ms * 30 - 1000);
    EXPECT_LE(cues[i].end_ms, kMarkupCues[i].end_ms);
    EXPECT_GT(cues[i].end_ms * 30, kMarkupCues[i].end_ms * 30 - 1000);
    EXPECT_EQ(kMarkupCues[i].text, cues[i].text);
  }
}

// ffmpeg's RealText reader takes a fraction of one digit as hundredths (it
// reads "1.5" as 1.05 s) and a time without a digit before the point (".5")
// as 0, so the captions of realtext.smi start at whole seconds or at two
// fraction digits, none below 1 s. Its cue ends come from the window's
// duration, not from the captions, and are not compared.
TEST(FfmpegClient, ReadsRealTextStartTimesAndTexts) {
  const std::vector<std::pair<long, std::string>> captions = {
      {1000, "Italic and bold"},
      {2250, "Red and green"},
      {3000, ""},  // the blank caption, written as one blank
      {4750, "Big small"},
      {6000, "First line\nsecond line\nthird line"},
      {7010, "Words spaced blue"},
      {10990, "This caption runs on for well over ninety-five visible characters, so it is set in "
              "a smaller font."},
      {12000, "The end"},
  };
  TempDir dir;
  testing::write_file(dir / "movie.smi", testing::fixture("clients/realtext.smi"));
  const testing::RunResult run = testing::run_quillshift(dir.path(), {"movie.smi"}, "2\n\n\n\n\n");
  ASSERT_EQ(0, run.status) << run.out << run.err;
  const std::vector<Cue> cues = ffmpeg_srt(dir / "movie.rt");
  // The font and center lines before the first time line make one empty
  // event of their own, at 0.
  ASSERT_EQ(captions.size() + 1, cues.size());
  EXPECT_EQ(0, cues[0].start_ms);
  EXPECT_EQ("", cues[0].text);
  for (std::size_t i = 0; i < captions.size(); ++i) {
    SCOPED_TRACE("caption " + std::to_string(i + 1));
    EXPECT_EQ(captions[i].first, cues[i + 1].start_ms);
    EXPECT_EQ(captions[i].second, cues[i + 1].text);
  }
}

// SSA scripts as ffmpeg reads them, and the SAMI, SSA and JACOsub outputs
// converted from them: the same cues, times to the hundredth and visible
// texts, line breaks included.
TEST(FfmpegClient, SsaInputAndItsOutputsCarryTheSameCues) {
  const struct {
    std::string script;   // under tests/fixtures/ssa
    std::string options;  // ffmpeg's options for reading it and its outputs
  } scripts[] = {
      {"harbour_v4", "-sub_charenc CP1252"},  // v4 layout, Windows-1252 text
      {"ferry_v4plus", ""},                   // v4+ layout, UTF-8 after a byte-order mark
      {"cr_only", ""},                        // CR-only line ends
  };
  const struct {
    std::string answers;
    std::string suffix;
  } outputs[] = {{"1\n\n", ".smi"}, {"3\n\n\n", "-1.ssa"}, {"4\n\n\n", ".js"}};
  for (const auto& script : scripts) {
    TempDir dir;
    std::string bytes = testing::fixture("ssa/" + script.script + ".ssa");
    testing::write_file(dir / "movie.ssa", bytes);
    // ffmpeg ends lines at LF only: it reads a CR-only script as a copy with LF.
    std::string reference = dir / "movie.ssa";
    if (bytes.find('\n') == std::string::npos) {
      std::replace(bytes.begin(), bytes.end(), '\r', '\n');
      reference = dir / "reference.ass";
      testing::write_file(reference, bytes);
    }
    const std::vector<Cue> expected = ffmpeg_srt(reference, script.options);
    ASSERT_FALSE(expected.empty());
    for (const auto& output : outputs) {
      SCOPED_TRACE(script.script + output.suffix);
      const testing::RunResult run = testing::run_quillshift(dir.path(), {"movie.ssa"}, output.answers);
      ASSERT_EQ(0, run.status) << run.out << run.err;
      const std::vector<Cue> cues = ffmpeg_srt(dir / ("movie" + output.suffix), script.options);
      ASSERT_EQ(expected.size(), cues.size());
      for (std::size_t i = 0; i < cues.size(); ++i) {
        SCOPED_TRACE("cue " + std::to_string(i + 1));
        EXPECT_EQ(expected[i].start_ms / 10, cues[i].start_ms / 10);
        EXPECT_EQ(expected[i].end_ms / 10, cues[i].end_ms / 10);
        EXPECT_EQ(expected[i].text, cues[i].text);
      }
    }
  }
}

// An SSA script and the RealText file converted from it, both as ffmpeg reads
// them: the same cues, with the same start and end times and visible texts.
// ffmpeg's RealText reader takes a fraction of one digit as hundredths ("1.5"
// as 1.05 s) and a time without a digit before the point as 0, so the events
// of these scripts start and end at whole seconds or at times of two fraction
// digits, none below 1 s (checked on the written file first); and their
// Timer is 100 or absent, since ffmpeg does not apply the script's speed.
TEST(FfmpegClient, SsaInputAndItsRealTextOutputCarryTheSameCues) {
  const struct {
    std::string script;   // under tests/fixtures/clients
    std::string options;  // ffmpeg's options for reading it and its output
  } scripts[] = {
      {"realtext_v4", "-sub_charenc CP1252"},  // v4 layout, Windows-1252 text
      {"realtext_v4plus", ""},                 // v4+ layout, UTF-8 after a byte-order mark
  };
  const std::regex time_value("(begin|end)=\"([^\"]*)\"");
  const std::regex readable("[1-9][0-9]*(\\.[0-9][0-9])?");
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.script);
    TempDir dir;
    testing::write_file(dir / "movie.ssa", testing::fixture("clients/" + script.script + ".ssa"));
    const std::vector<Cue> expected = ffmpeg_srt(dir / "movie.ssa", script.options);
    ASSERT_FALSE(expected.empty());
    const testing::RunResult run = testing::run_quillshift(dir.path(), {"movie.ssa"}, "2\n\n\n\n\n");
    ASSERT_EQ(0, run.status) << run.out << run.err;

    const std::string realtext = testing::read_file(dir / "movie.rt");
    std::size_t times = 0;
    for (auto it = std::sregex_iterator(realtext.begin(), realtext.end(), time_value);
         it != std::sregex_iterator(); ++it) {
      EXPECT_TRUE(std::regex_match((*it)[2].str(), readable)) << (*it)[0];
      ++times;
    }
    EXPECT_EQ(2 * expected.size(), times);

    // The font and center lines before the first time line make one empty
    // event of their own, at 0.
    const std::vector<Cue> cues = ffmpeg_srt(dir / "movie.rt", script.options);
    ASSERT_EQ(expected.size() + 1, cues.size());
    EXPECT_EQ(0, cues[0].start_ms);
    EXPECT_EQ("", cues[0].text);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("cue " + std::to_string(i + 1));
      EXPECT_EQ(expected[i].start_ms, cues[i + 1].start_ms);
      EXPECT_EQ(expected[i].end_ms, cues[i + 1].end_ms);
      EXPECT_EQ(expected[i].text, cues[i + 1].text);
    }
  }
}

}  // namespace
}  // namespace qs
