// The outputs as ffmpeg reads them: converted to SRT, they must carry the cue
// times and visible texts of the input.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/ffmpeg_reading.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::compared_text;
using testing::decode_references;
using testing::ffmpeg_srt_as_written;
using testing::ffmpeg_ssa_layout;
using testing::ffmpeg_webvtt_layout;
using testing::is_utf8;
using testing::kOpenEnd;
using testing::overlaps;
using testing::References;
using testing::TempDir;
using testing::visible;
using testing::webvtt_blanks;
using testing::without_drawings;
using Cue = testing::ClientCue;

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

// The cues as ffmpeg reads them, with their visible texts.
std::vector<Cue> ffmpeg_srt(const std::string& path, const std::string& input_options = "") {
  std::vector<Cue> cues = ffmpeg_srt_as_written(path, input_options);
  for (Cue& cue : cues) cue.text = visible(cue.text);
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

// ffmpeg's RealText reader takes the digits after the point as hundredths,
// however many there are, and a time without a digit before the point as 0;
// the program writes a time with the fewest digits, so a time of whole
// tenths ("3.5") reads as that many hundredths (3.05 s) and one below a
// second (".5") as 0. The reading of `ms` written so.
long realtext_reading_ms(long ms) {
  const long written = (ms + 5) / 10 * 10;
  if (written < 1000) return 0;
  const long fraction = written % 1000;
  return written - fraction + (fraction % 100 == 0 ? fraction / 10 : fraction);
}

// `text` with what each of its lines shows up to a "}" left over dropped:
// ffmpeg's JACOsub reader takes some SSA override codes that JACOsub output
// carries as text for its own (the "\b" of "\blur" for its bold directive)
// and shows the rest of their block.
std::string without_block_rest(const std::string& text) {
  std::istringstream in(text);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (const std::size_t brace = line.rfind('}'); brace != std::string::npos) {
      const std::size_t from = line.find_first_not_of(' ', brace + 1);
      line.erase(0, from == std::string::npos ? line.size() : from);
    }
    if (!kept.empty()) kept += '\n';
    kept += line;
  }
  return kept;
}

// Every script under tests/fixtures/sami/real and tests/fixtures/ssa/real
// (the *.smi, *.ssa and *.ass there; the *.expected are outputs) as ffmpeg
// reads it (the scripts of ssa/real as ffmpeg_ssa_layout copies them), and
// each of its four outputs as ffmpeg reads them: the same cues showing text,
// each start and end within 10 ms and the same visible text, line by line.
TEST(FfmpegClient, RealShapedScriptsAndTheirOutputsCarryTheSameCues) {
  // ffmpeg's options for a script in a legacy 8-bit code page and its
  // outputs, which keep the script's bytes.
  const std::vector<std::pair<std::string, std::string>> code_pages = {
      {"cp949_korean.smi", "-sub_charenc CP949"},
      {"cp1252_accents.srt", "-sub_charenc CP1252"},
  };
  const struct {
    std::string format;     // the value of --to
    std::string extension;  // of the output file
    std::string options;    // ffmpeg's options for reading it
  } outputs[] = {
      {"sami", ".smi", ""},
      {"realtext", ".rt", "-f realtext"},
      {"ssa", ".ssa", ""},
      {"jacosub", ".js", "-f jacosub"},
  };
  // ffmpeg's SAMI reader takes a SYNC key only as "Start=" with no blank
  // before the "=" (it reads "<SYNC Start = 1000>" as 0), and its RealText
  // reader takes "<br />", with a blank before the slash, for an unknown tag
  // rather than a line break: it reads copies that spell them its way. Its
  // JACOsub reader hands a comment in braces on to its SSA form, reading the
  // backslash codes inside as JACOsub's ("{\\bord2}" shows as "{ord2}"): it
  // reads copies without the comments (the event's "{}" and the SSA
  // override blocks kept as comments).
  const std::regex spaced_sync_key("(<sync[ \\t]+start)[ \\t]*=[ \\t]*", std::regex::icase);
  const std::regex spaced_break("<br[ \\t]+/>", std::regex::icase);
  const std::regex jacosub_comment("\\{[^}\r\n]*\\}");

  std::vector<std::pair<std::string, std::string>> scripts;  // directory, name
  for (const std::string directory : {"sami/real", "ssa/real", "srt/real", "webvtt/real"}) {
    std::vector<std::string> names;
    const std::filesystem::path path = std::filesystem::path(QS_FIXTURES) / directory;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".smi" || extension == ".ssa" || extension == ".ass" || extension == ".srt" ||
          extension == ".vtt") {
        names.push_back(entry.path().filename().string());
      }
    }
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 3u) << directory;
    for (const std::string& name : names) scripts.emplace_back(directory, name);
  }

  for (const auto& [directory, script] : scripts) {
    SCOPED_TRACE(directory + "/" + script);
    const std::string stem = script.substr(0, script.rfind('.'));
    const std::string extension = script.substr(script.rfind('.'));
    const bool ssa_input = extension == ".ssa" || extension == ".ass";
    // SubRip and WebVTT cues, as SSA events, have ends of their own.
    const bool own_ends = extension != ".smi";
    const bool ssa_layout = directory == "ssa/real";
    const std::string bytes = testing::fixture(directory + "/" + script);
    const bool utf16 = bytes.rfind("\xff\xfe", 0) == 0 || bytes.rfind("\xfe\xff", 0) == 0;
    const bool unicode = utf16 || is_utf8(bytes);
    std::string charset;
    for (const auto& [name, options] : code_pages)
      if (name == script) charset = options;
    ASSERT_TRUE(unicode || !charset.empty()) << "a script in a legacy code page needs its ffmpeg option here";

    const References references = unicode ? References::kAll : References::kMarkup;
    const bool markup_input = extension == ".smi";

    TempDir dir;
    testing::write_file(dir / script, bytes);
    testing::write_file(dir / ("reference" + extension),
                        ssa_layout                ? ffmpeg_ssa_layout(without_drawings(bytes))
                        : ssa_input               ? without_drawings(bytes)
                        : extension == ".vtt"     ? ffmpeg_webvtt_layout(bytes)
                        : extension == ".srt"     ? bytes
                                                  : std::regex_replace(bytes, spaced_sync_key, "$1="));
    const std::vector<Cue> input =
        ffmpeg_srt_as_written(dir / ("reference" + extension), charset + (ssa_layout ? " -f ass" : ""));
    // Events on screen together become a timeline in the outputs that show
    // one caption at a time, with no cue for cue match: those outputs are
    // compared moment by moment (EventsOnScreenTogetherShowInEveryOutput).
    const bool overlapping = overlaps(input);

    for (const auto& output : outputs) {
      const testing::RunResult run =
          testing::run_quillshift(dir.path(), {"-q", "--to", output.format, script}, "");
      ASSERT_EQ(0, run.status) << output.format << ": " << run.err;
      const bool same_format = output.format == (ssa_input ? "ssa" : extension == ".smi" ? "sami" : "");
      std::string name = stem + (same_format ? "-1" : "") + output.extension;
      SCOPED_TRACE(name);
      const bool markup_output = output.format == "sami" || output.format == "realtext";
      if (overlapping && markup_output) continue;
      std::vector<Cue> expected;
      for (const Cue& cue : input) {
        const std::string text = compared_text(extension == ".vtt" ? webvtt_blanks(cue.text) : cue.text,
                                               markup_input ? references : References::kNone);
        // An event of the copy that lies wholly before 0 has no length there.
        const bool before_zero = ssa_layout && cue.end_ms <= 0;
        if (!text.empty() && !before_zero) expected.push_back({cue.start_ms, cue.end_ms, text});
      }
      ASSERT_FALSE(expected.empty());

      if (output.format == "realtext") {
        testing::write_file(dir / "reference.rt",
                            std::regex_replace(testing::read_file(dir / name), spaced_break, "<br/>"));
        name = "reference.rt";
      }
      if (output.format == "ssa") {
        testing::write_file(dir / "reference-output.ssa", without_drawings(testing::read_file(dir / name)));
        name = "reference-output.ssa";
      }
      if (output.format == "jacosub") {
        testing::write_file(dir / "reference.js",
                            std::regex_replace(testing::read_file(dir / name), jacosub_comment, ""));
        name = "reference.js";
      }
      std::vector<Cue> cues;
      for (const Cue& cue : ffmpeg_srt_as_written(dir / name, charset + " " + output.options)) {
        std::string text = compared_text(cue.text, markup_output ? references : References::kNone);
        if (output.format == "jacosub") text = without_block_rest(text);
        if (!text.empty()) cues.push_back({cue.start_ms, cue.end_ms, text});
      }
      ASSERT_EQ(expected.size(), cues.size());
      for (std::size_t i = 0; i < cues.size(); ++i) {
        SCOPED_TRACE("cue " + std::to_string(i + 1));
        const auto expect_near = [](long wanted, long read, const char* what) {
          EXPECT_LE(std::labs(wanted - read), 10) << what << " read as " << read << " ms, not " << wanted;
        };
        const bool open_end = expected[i].end_ms - expected[i].start_ms == kOpenEnd;
        if (output.format == "realtext") {
          expect_near(realtext_reading_ms(expected[i].start_ms), cues[i].start_ms, "start");
          // ffmpeg ends every RealText event of a SAMI script at its start
          // plus the window's duration, as read; only the events of an SSA
          // script carry ends of their own.
          if (own_ends && !open_end) {
            expect_near(realtext_reading_ms(expected[i].end_ms), cues[i].end_ms, "end");
          }
        } else {
          expect_near(expected[i].start_ms, cues[i].start_ms, "start");
          // The program ends an open caption five seconds after its start,
          // which ffmpeg's reading of the script cannot confirm.
          if (!open_end) expect_near(expected[i].end_ms, cues[i].end_ms, "end");
        }
        EXPECT_EQ(expected[i].text, cues[i].text);
      }
    }
  }
}

// Every real-shaped script of each format that is read (the fixtures of
// sami/real, ssa/real, srt/real and webvtt/real) as ffmpeg reads it, and its
// SubRip and WebVTT outputs as ffmpeg reads them: the same cues that show
// text, cues on screen together included, each start and end to the
// millisecond, and the same visible text. The outputs carry the characters
// that a SAMI script's references name (ffmpeg decodes none of them there),
// and a WebVTT output is UTF-8 (a script in a code page is converted with
// its character set named).
TEST(FfmpegClient, RealShapedScriptsAndTheirSubRipAndWebVttOutputsCarryTheSameCues) {
  const std::map<std::string, std::string> code_pages = {
      {"cp949_korean.smi", "CP949"},
      {"cp1252_accents.srt", "CP1252"},
  };
  const std::regex spaced_sync_key("(<sync[ \\t]+start)[ \\t]*=[ \\t]*", std::regex::icase);
  const std::regex escaped_brace("\\\\([{}])");
  const auto by_start = [](std::vector<Cue>& cues) {
    std::sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) {
      return std::tie(a.start_ms, a.end_ms, a.text) < std::tie(b.start_ms, b.end_ms, b.text);
    });
  };

  std::size_t scripts = 0;
  for (const std::string directory : {"sami/real", "ssa/real", "srt/real", "webvtt/real"}) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QS_FIXTURES) / directory)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".expected") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 2u) << directory;
    for (const std::string& script : names) {
      SCOPED_TRACE(directory + "/" + script);
      ++scripts;
      const std::string stem = script.substr(0, script.rfind('.'));
      const std::string extension = script.substr(script.rfind('.'));
      const bool sami_input = extension == ".smi";
      const bool ssa_input = extension == ".ssa" || extension == ".ass";
      const bool ssa_layout = directory == "ssa/real";
      const std::string bytes = testing::fixture(directory + "/" + script);
      const bool utf16 = bytes.rfind("\xff\xfe", 0) == 0 || bytes.rfind("\xfe\xff", 0) == 0;
      const auto code_page = code_pages.find(script);
      const std::string charset = code_page == code_pages.end() ? "" : code_page->second;
      ASSERT_TRUE(utf16 || is_utf8(bytes) || !charset.empty())
          << "a script in a legacy code page needs its character set here";

      TempDir dir;
      testing::write_file(dir / script, bytes);
      testing::write_file(dir / ("reference" + extension),
                          ssa_layout   ? ffmpeg_ssa_layout(without_drawings(bytes))
                          : ssa_input  ? without_drawings(bytes)
                          : sami_input ? std::regex_replace(bytes, spaced_sync_key, "$1=")
                          : extension == ".vtt" ? ffmpeg_webvtt_layout(bytes)
                                       : bytes);
      const std::string sub_charenc = charset.empty() ? "" : "-sub_charenc " + charset;
      const std::vector<Cue> input = ffmpeg_srt_as_written(
          dir / ("reference" + extension), sub_charenc + (ssa_layout ? " -f ass" : ""));

      for (const std::string to : {"srt", "vtt"}) {
        SCOPED_TRACE(to);
        const bool charset_named = to == "vtt" && !charset.empty();
        std::vector<std::string> args = {"-q", "--to", to};
        if (charset_named) args.insert(args.end(), {"--from-charset", charset});
        args.push_back(script);
        const testing::RunResult run = testing::run_quillshift(dir.path(), args, "");
        ASSERT_EQ(0, run.status) << run.err;
        const bool same_format = extension == "." + to;
        const std::string name = stem + (same_format ? "-1." : ".") + to;

        // The references of a SAMI script, as the output decodes them: all of
        // them in a UTF-8 output, those of the markup alone in one that keeps
        // an 8-bit script's bytes.
        const References references = !sami_input ? References::kNone
                                      : utf16 || is_utf8(bytes) || charset_named
                                          ? References::kAll
                                          : References::kMarkup;
        std::vector<Cue> expected;
        for (const Cue& cue : input) {
          const std::string text =
              compared_text(extension == ".vtt" ? webvtt_blanks(cue.text) : cue.text, references);
          // An event of the copy wholly before 0 has no length there, and a
          // cue without length never shows.
          const bool before_zero = ssa_layout && cue.end_ms <= 0;
          if (!text.empty() && !before_zero && cue.end_ms > cue.start_ms) {
            expected.push_back({cue.start_ms, cue.end_ms, text});
          }
        }
        ASSERT_FALSE(expected.empty());
        std::vector<Cue> cues;
        for (const Cue& cue : ffmpeg_srt_as_written(dir / name, charset_named ? "" : sub_charenc)) {
          // ffmpeg's WebVTT reader writes a brace of the text "\{" and "\}",
          // as its SSA form would take it for an override block otherwise.
          std::string written = cue.text;
          if (to == "vtt") written = std::regex_replace(written, escaped_brace, "$1");
          const std::string text = compared_text(written, References::kNone);
          if (!text.empty()) cues.push_back({cue.start_ms, cue.end_ms, text});
        }
        by_start(expected);
        by_start(cues);
        ASSERT_EQ(expected.size(), cues.size());
        for (std::size_t i = 0; i < cues.size(); ++i) {
          SCOPED_TRACE("cue " + std::to_string(i + 1));
          EXPECT_EQ(expected[i].start_ms, cues[i].start_ms);
          // The program ends an open caption five seconds after its start,
          // which ffmpeg's reading of the script cannot confirm.
          if (expected[i].end_ms - expected[i].start_ms != kOpenEnd) {
            EXPECT_EQ(expected[i].end_ms, cues[i].end_ms);
          }
          EXPECT_EQ(expected[i].text, cues[i].text);
        }
      }
    }
  }
  EXPECT_GE(scripts, 30u);
}

// A CP949 script converted with --from-charset CP949: ffmpeg reads its SSA
// and SAMI outputs as the UTF-8 they are, told no character set, and shows
// the same Korean text at the same times as when it reads the script itself
// told that it is CP949.
TEST(FfmpegClient, TheUtf8OutputsOfACp949ScriptShowItsKoreanText) {
  TempDir dir;
  testing::write_file(dir / "korean.smi", testing::fixture("sami/real/cp949_korean.smi"));
  std::vector<Cue> expected;
  for (const Cue& cue : ffmpeg_srt_as_written(dir / "korean.smi", "-sub_charenc CP949")) {
    const std::string text = compared_text(cue.text, References::kAll);
    if (!text.empty()) expected.push_back({cue.start_ms, cue.end_ms, text});
  }
  ASSERT_EQ(4u, expected.size());
  EXPECT_EQ("\xEB\xB0\xB0\xEA\xB0\x80 \xEB\x93\xA4\xEC\x96\xB4\xEC\x98\xA8\xEB\x8B\xA4!",
            expected[0].text);  // "배가 들어온다!"
  const struct {
    std::string format;
    std::string output;
    References references;  // those that SAMI keeps as written; SSA shows them
  } outputs[] = {{"ssa", "korean.ssa", References::kNone}, {"sami", "korean-1.smi", References::kAll}};
  for (const auto& output : outputs) {
    SCOPED_TRACE(output.output);
    const testing::RunResult run = testing::run_quillshift(
        dir.path(), {"-q", "--to", output.format, "--from-charset", "CP949", "korean.smi"}, "");
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(is_utf8(testing::read_file(dir / output.output)));
    std::vector<Cue> cues;
    for (const Cue& cue : ffmpeg_srt_as_written(dir / output.output, "")) {
      const std::string text = compared_text(cue.text, output.references);
      if (!text.empty()) cues.push_back({cue.start_ms, cue.end_ms, text});
    }
    ASSERT_EQ(expected.size(), cues.size());
    for (std::size_t i = 0; i < cues.size(); ++i) {
      SCOPED_TRACE("cue " + std::to_string(i + 1));
      EXPECT_LE(std::labs(expected[i].start_ms - cues[i].start_ms), 10);
      EXPECT_LE(std::labs(expected[i].end_ms - cues[i].end_ms), 10);
      EXPECT_EQ(expected[i].text, cues[i].text);
    }
  }
}

// The lines of text that show at `ms` among `cues` (ffmpeg's readings),
// each compared as compared_text takes it, sorted: those of every cue on
// screen, or, for an output that shows one caption at a time (`single`),
// those of the one that started last; with `block_rest`, each as
// without_block_rest leaves it.
std::vector<std::string> lines_showing(const std::vector<Cue>& cues, long ms, bool single,
                                       bool block_rest = false) {
  std::vector<const Cue*> showing;
  for (const Cue& cue : cues) {
    if (cue.start_ms <= ms && ms < cue.end_ms) showing.push_back(&cue);
  }
  if (single && !showing.empty()) {
    const Cue* last = showing.front();
    for (const Cue* cue : showing)
      if (cue->start_ms >= last->start_ms) last = cue;
    showing = {last};
  }
  std::vector<std::string> lines;
  for (const Cue* cue : showing) {
    std::istringstream in(compared_text(cue->text, References::kNone));
    for (std::string line; std::getline(in, line);) {
      lines.push_back(block_rest ? without_block_rest(line) : line);
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The scripts under tests/fixtures/ssa/real, several events on screen at
// once or out of start order, as ffmpeg reads them, and each of their four
// outputs: at every moment, sampled every 10 ms from the first start to the
// last end (5 ms past the boundaries, all at whole hundredths), the same
// lines of text show. SSA and JACOsub show every event on screen; SAMI and
// RealText show one caption at a time, the last started (ffmpeg ends a SAMI
// caption where the next starts, and a RealText one without an end after
// the window's duration), whose text in a timeline is that of every event
// on screen. ffmpeg's RealText reader takes a fraction of one digit as
// hundredths and a time below 1 s as 0: the scripts' times are whole
// seconds or of two fraction digits, none below 1 s (checked on the
// written file).
TEST(FfmpegClient, EventsOnScreenTogetherShowInEveryOutput) {
  const struct {
    std::string format;     // the value of --to
    std::string extension;  // of the output file
    std::string options;    // ffmpeg's options for reading it
    bool single;            // one caption at a time
  } outputs[] = {
      {"sami", ".smi", "", true},
      {"realtext", ".rt", "-f realtext", true},
      {"ssa", ".ssa", "", false},
      {"jacosub", ".js", "-f jacosub", false},
  };
  const std::regex time_value("(begin|end)=\"([^\"]*)\"");
  const std::regex readable("[1-9][0-9]*(\\.[0-9][1-9])?");
  // The ASS scripts and the SubRip files.
  std::vector<std::string> scripts;
  for (const std::string directory : {"ssa/real", "srt/real"}) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QS_FIXTURES) / directory)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".ass" || extension == ".srt") names.push_back(directory + "/" + entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 3u);
    scripts.insert(scripts.end(), names.begin(), names.end());
  }

  for (const std::string& path : scripts) {
    SCOPED_TRACE(path);
    const std::string script = path.substr(path.rfind('/') + 1);
    const std::string stem = script.substr(0, script.rfind('.'));
    const bool ssa_input = script.ends_with(".ass");
    TempDir dir;
    const std::string bytes = testing::fixture(path);
    testing::write_file(dir / script, bytes);
    // ffmpeg reads an ASS script in the layout it takes (ffmpeg_ssa_layout).
    const std::string reference = ssa_input ? "reference.ass" : "reference.srt";
    testing::write_file(dir / reference, ssa_input ? ffmpeg_ssa_layout(bytes) : bytes);
    const std::string charset = script == "cp1252_accents.srt" ? "-sub_charenc CP1252" : "";
    const std::vector<Cue> input = ffmpeg_srt_as_written(dir / reference, ssa_input ? "-f ass" : charset);
    ASSERT_FALSE(input.empty());
    // Scripts whose events never overlap are compared cue for cue
    // (RealShapedScriptsAndTheirOutputsCarryTheSameCues).
    if (!overlaps(input)) continue;
    long first = input.front().start_ms;
    long last = input.front().end_ms;
    for (const Cue& cue : input) {
      first = std::min(first, cue.start_ms);
      last = std::max(last, cue.end_ms);
    }
    for (const auto& output : outputs) {
      SCOPED_TRACE(output.format);
      const testing::RunResult run =
          testing::run_quillshift(dir.path(), {"-q", "--to", output.format, script}, "");
      ASSERT_EQ(0, run.status) << run.err;
      const std::string name = dir / (stem + (ssa_input && output.format == "ssa" ? "-1" : "") + output.extension);
      if (output.format == "realtext") {
        // ffmpeg reads "2.5" as 2.05 s and ".5" as 0: the times of the SSA
        // scripts here are all written in a form it reads right. Millisecond
        // times (SubRip) are not always, and their timeline is then seen in
        // SAMI alone.
        const std::string realtext = testing::read_file(name);
        bool ffmpeg_reads_times = true;
        for (auto it = std::sregex_iterator(realtext.begin(), realtext.end(), time_value);
             it != std::sregex_iterator(); ++it) {
          const bool read_right = std::regex_match((*it)[2].str(), readable);
          if (ssa_input) {
            EXPECT_TRUE(read_right) << (*it)[0];
          }
          ffmpeg_reads_times = ffmpeg_reads_times && read_right;
        }
        if (!ffmpeg_reads_times) continue;
      }
      const std::vector<Cue> cues = ffmpeg_srt_as_written(name, charset + " " + output.options);
      int differing = 0;
      for (long ms = first + 5; ms < last && differing < 5; ms += 10) {
        const std::vector<std::string> wanted = lines_showing(input, ms, false);
        const std::vector<std::string> shown =
            lines_showing(cues, ms, output.single, output.format == "jacosub");
        if (wanted == shown) continue;
        ++differing;
        std::string message = "at " + std::to_string(ms) + " ms:";
        for (const std::string& line : wanted) message += " [" + line + "]";
        message += " shows";
        for (const std::string& line : shown) message += " [" + line + "]";
        ADD_FAILURE() << message;
      }
    }
  }
}

}  // namespace
}  // namespace qs
