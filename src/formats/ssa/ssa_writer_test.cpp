#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "formats/format_table.h"
#include "formats/script.h"
#include "formats/ssa/ssa.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::crlf_lines;
using testing::read_file;

// A SAMI-to-SSA conversion of `movie` inside a temporary directory, with the
// script as the SAMI header reader leaves it for a style sheet that sets
// nothing, and the default answers.
struct SsaWriter : ::testing::Test {
  OutputJob job() { return OutputJob{files, script, settings, dir / "movie", "movie", ""}; }
  // The staged file's bytes; the file is removed, since no output is ever
  // written over an existing file.
  std::string staged() {
    files.close_output(2);
    return testing::take_file(dir / "movie.sm0");
  }
  void open_output() { files.create_output(2, dir / "movie.sm0"); }

  testing::TempDir dir;
  Files files;
  ScriptInfo script;
  Settings settings;
};

/// A SAMI caption as its reader hands it on, the end resolved from the next
/// caption's start.
Cue sami_caption(float start, float end, std::string_view text) {
  return Cue{.start = start, .end = end, .text = text, .markup = Markup::kSamiTags};
}

std::vector<std::string> header_lines(const std::string& play_res_y, const std::string& style) {
  return {
      "[Script Info]",
      "; This is a Sub Station Alpha v4 script.",
      "; For Sub Station Alpha info and downloads,",
      "; go to http://www.eswat.demon.co.uk",
      "; or email kotus@eswat.demon.co.uk",
      "Title: ",
      "Original Script:Converted by Wrenfeather",
      "Original Translation: Unknown",
      "Original Editing: Unknown",
      "Original Timing: Unknown",
      "Original Script Checking:Unknown",
      "Synch Point: Unknown",
      "Script Updated By: Unknown",
      "Update Details: Unknown",
      "ScriptType: v4.00",
      "Collisions: Normal",
      "PlayResY: " + play_res_y,
      "PlayDepth: 0",
      "Timer: 100",
      "",
      "[V4 Styles]",
      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, "
      "BackColour, Bold,Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
      "MarginV, AlphaLevel, Encoding",
      style,
      "",
      "[Events]",
      "Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text",
  };
}

TEST_F(SsaWriter, HeaderFollowsPlayResY) {
  struct Case {
    float play_res_y;
    std::string res_text;
    std::string margins;
  };
  // The margins are a thirtieth of the height.
  const Case cases[] = {
      {240, "240", "8,8,8"},
      {480, "480", "16,16,16"},
      {250, "250", "8.333333,8.333333,8.333333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.res_text);
    settings.play_res_y = c.play_res_y;
    write_ssa_header(job());
    EXPECT_EQ(crlf_lines(header_lines(c.res_text, "Style: Default,arial,12,16777215,65535,65535,"
                                                  "0,-1,0,1,1,0,2," + c.margins + ",0,0")),
              staged());
  }
}

// An SSA script's own play resolution stands in for Play Res Y taken by
// default, its PlayResX on the line after; an answer given, or a script
// without a PlayResY of its own, keeps the answer and writes no PlayResX.
TEST_F(SsaWriter, ScriptsOwnPlayResolutionForTheDefaultAnswer) {
  struct Case {
    float answer;
    bool given;
    float script_x;
    float script_y;
    std::vector<std::string> res_lines;
    std::string margins;
  };
  const Case cases[] = {
      {240, false, 1920, 1080, {"PlayResY: 1080", "PlayResX: 1920"}, "36,36,36"},
      {240, false, 0, 480, {"PlayResY: 480"}, "16,16,16"},
      {240, false, 640, 0, {"PlayResY: 240"}, "8,8,8"},
      {240, false, 1920, -1080, {"PlayResY: 240"}, "8,8,8"},
      {240, false, -1920, 1080, {"PlayResY: 1080"}, "36,36,36"},
      {240, false, 0, 0, {"PlayResY: 240"}, "8,8,8"},
      {240, true, 1920, 1080, {"PlayResY: 240"}, "8,8,8"},
      {480, true, 1920, 1080, {"PlayResY: 480"}, "16,16,16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.res_lines.front() + (c.given ? ", answered" : ", by default"));
    settings.play_res_y = c.answer;
    settings.play_res_y_given = c.given;
    script.play_res_x = c.script_x;
    script.play_res_y = c.script_y;
    write_ssa_header(job());
    std::vector<std::string> lines = header_lines(
        "", "Style: Default,arial,12,16777215,65535,65535,0,-1,0,1,1,0,2," + c.margins + ",0,0");
    const auto res = std::find(lines.begin(), lines.end(), "PlayResY: ");
    ASSERT_NE(lines.end(), res);
    lines.insert(lines.erase(res), c.res_lines.begin(), c.res_lines.end());
    EXPECT_EQ(crlf_lines(lines), staged());
  }
}

TEST_F(SsaWriter, HeaderCarriesTitleAuthorAndColour) {
  struct Case {
    std::string text_color;
    std::string primary;
  };
  // The script's colour in SSA form, BBGGRR digits: red is 0000FF, yellow
  // 00FFFF. Digits given with "#" are only put in that order, unchecked, so
  // letters that are no hexadecimal digits read as 0; a name the colour
  // table does not know (" red", with its blank) is yellow.
  const Case cases[] = {{"red", "255"},  {"yellow", "65535"}, {"#00ff80", "8453888"},
                        {"#white", "0"}, {" red", "65535"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text_color);
    script.title = "Movie, take 1";
    script.author = "Jo Smith";
    script.text_color = c.text_color;
    script.font_family = "Times New Roman";
    script.font_size = 20;
    settings.ssa_timer = 62.5;
    write_ssa_header(job());
    const std::string file = staged();
    EXPECT_NE(std::string::npos, file.find("\r\nTitle: Movie, take 1\r\n"));
    EXPECT_NE(std::string::npos, file.find("\r\nOriginal Script:Jo Smith\r\n"));
    EXPECT_NE(std::string::npos, file.find("\r\nTimer: 62.5\r\n"));
    EXPECT_NE(std::string::npos, file.find("\r\nStyle: Default,Times New Roman,20," + c.primary +
                                           ",65535,65535,0,-1,0,1,1,0,2,8,8,8,0,0\r\n"));
  }
}

TEST_F(SsaWriter, StyleNamesTheFirstFontOfTheFamily) {
  struct Case {
    std::string font_family;
    std::string font_name;
  };
  // Cut at the first comma, blanks kept.
  const Case cases[] = {
      {"Verdana, Arial", "Verdana"},
      {" Arial, Helvetica", " Arial"},
      {"Times New Roman", "Times New Roman"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font_family);
    script.font_family = c.font_family;
    write_ssa_header(job());
    EXPECT_NE(std::string::npos,
              staged().find("\r\nStyle: Default," + c.font_name +
                            ",12,16777215,65535,65535,0,-1,0,1,1,0,2,8,8,8,0,0\r\n"));
  }
}

TEST_F(SsaWriter, SamiCaptionIsTranslatedAndWrittenWithItsEnd) {
  struct Case {
    float start;
    float end;
    std::string text;
    std::string written;  // empty: no line
  };
  const Case cases[] = {
      {1000, 3500, "Hello, world, again",
       "Dialogue: Marked=0,0:00:01.00,0:00:03.50,*Default,,0000,0000,0000,,Hello, world, again"},
      // The last caption, ended by the body end: its reader gives it five
      // seconds.
      {61000, 66000, "Last",
       "Dialogue: Marked=0,0:01:01.00,0:01:06.00,*Default,,0000,0000,0000,,Last"},
      {1000, 3500, "<i>Hi</i> <b>there</b><br>now",
       "Dialogue: Marked=0,0:00:01.00,0:00:03.50,*Default,,0000,0000,0000,,"
       "{\\i1}Hi{\\i0} {\\b1}there{\\b0}\\Nnow"},
      {1000, 3500, "&nbsp;", ""},
      {1000, 3500, "&NBSP;", ""},
      {1000, 3500, "&nbsp;and more", ""},
      {1000, 3500, "  nbsp", ""},
      {1000, 3500, "Hi NBSP",  // past the first six characters
       "Dialogue: Marked=0,0:00:01.00,0:00:03.50,*Default,,0000,0000,0000,,Hi NBSP"},
      {1000, 3500, "</P>", ""},
      {1000, 3500, "", ""},
      {-1, 3500, "Negative", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    open_output();
    write_ssa_cue(job(), sami_caption(c.start, c.end, c.text));
    EXPECT_EQ(c.written.empty() ? "" : crlf_lines({c.written}), staged());
  }
}

// The caption stream could not read the next caption's start, this one's
// end: the cue fails as the reading did.
TEST_F(SsaWriter, EndThatFailedToReadFails) {
  open_output();
  Cue cue = sami_caption(1000, 0, "Hello");
  cue.end_failure = 5;
  testing::expect_failure(5, [&] { write_ssa_cue(job(), cue); });
}

TEST_F(SsaWriter, SsaInputKeepsItsEventTimes) {
  open_output();
  const Cue cue{.start = 1500,
                .end = 3000,
                .end_given = true,
                .text = "{\\i1}Hi{\\i0}",
                .markup = Markup::kSsaOverrides};
  write_ssa_cue(job(), cue);
  EXPECT_EQ(crlf_lines({"Dialogue: Marked=0,0:00:01.50,0:00:03.00,*Default,,0000,0000,0000,,"
                        "{\\i1}Hi{\\i0}"}),
            staged());
}

TEST_F(SsaWriter, TimerLineOfAnSsaInput) {
  struct Case {
    std::optional<float> timer_factor;
    float answer;
    std::string line;
  };
  // The script's own Timer line, read as a speed factor, replaces the
  // answer; without one the answer's percentage stands.
  const Case cases[] = {
      {1, 100, "Timer: 100"},
      {.955f, 100, "Timer: 95.5"},
      {1.5f, 62.5f, "Timer: 150"},
      {std::nullopt, 100, "Timer: 100"},
      {std::nullopt, 62.5f, "Timer: 62.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    script.timer_factor = c.timer_factor;
    settings.ssa_timer = c.answer;
    write_ssa_header(job());
    EXPECT_NE(std::string::npos, staged().find("\r\n" + c.line + "\r\n"));
  }
}

TEST_F(SsaWriter, WholeFileIsNamedAtTheEnd) {
  testing::write_file(dir / "movie.smi", "<SAMI>\r\n");
  files.open_input(dir / "movie.smi");
  write_ssa_header(job());
  write_ssa_cue(job(), sami_caption(500, 2500, "One"));
  write_ssa_cue(job(), sami_caption(2500, 7500, "Two"));
  write_ssa_trailer(job());
  std::vector<std::string> lines = header_lines(
      "240", "Style: Default,arial,12,16777215,65535,65535,0,-1,0,1,1,0,2,8,8,8,0,0");
  lines.push_back("Dialogue: Marked=0,0:00:00.50,0:00:02.50,*Default,,0000,0000,0000,,One");
  lines.push_back("Dialogue: Marked=0,0:00:02.50,0:00:07.50,*Default,,0000,0000,0000,,Two");
  EXPECT_EQ(crlf_lines(lines), read_file(dir / "movie.ssa"));
  EXPECT_FALSE(std::filesystem::exists(dir / "movie.sm0"));
}

}  // namespace
}  // namespace qs
