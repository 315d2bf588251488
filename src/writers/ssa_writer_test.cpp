/*
 * Checks the Sub Station Alpha writer at three levels: the header alone, single Dialogue lines,
 * and a whole file through to its final name. The fixture sets up a SAMI input, and tests about
 * SSA input switch the format. Header tests let write_ssa_header create the staged file, while cue
 * tests open it themselves so that it holds nothing but the cue's line. Reading the staged file
 * also closes and removes it, which lets a loop create the same name again in its next round.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "support/testing.h"
#include "writers/writers.h"

namespace qs {
namespace {

using testing::crlf_lines;
using testing::read_file;

// A SAMI-to-SSA conversion of `movie` inside a temporary directory, with the
// state as the SAMI header reader and the default prompts leave it.
struct SsaWriter : ::testing::Test {
  SsaWriter() {
    state.target_name = dir / "movie";
    state.input_stem = state.target_name;
    state.input_base_name = "movie";
    state.input_format = format::kSami;
    state.output_format = format::kSsa;
    // A percentage here, not a factor: the input is not SSA, so the header writes it unchanged as
    // "Timer: 100".
    state.ssa_timer = 100;
    state.ssa_font_name = "arial";
    state.text_color = "FFFFFF";
  }
  // The staged file's bytes; the file is removed, since no output is ever
  // written over an existing file.
  std::string staged() {
    // Closing comes first, so that buffered text reaches the file before it is read.
    fixture.files.close_output(2);
    std::string bytes = read_file(dir / "movie.sm0");
    std::filesystem::remove(dir / "movie.sm0");
    return bytes;
  }
  void open_output() { fixture.files.create_output(2, dir / "movie.sm0"); }

  // Declared before the fixture, so it is destroyed after it. A test that ends with its output
  // still open, as the failing one does, then has its files closed before the directory goes.
  testing::TempDir dir;
  testing::StateFixture fixture;
  ConversionState& state = fixture.state;
};

// The header for an empty title, the replaced author name and a timer of 100; the two values that
// vary are passed in. The first Format line is one string from three pieces, with no blank between
// "Bold," and "Italic".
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
  const Case cases[] = {
      {240, "240", "8,8,8"},
      {480, "480", "16,16,16"},
      {250, "250", "8.333333,8.333333,8.333333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.res_text);
    // Set again in each round, because write_ssa_header replaces this name in the state itself.
    state.author = "Wrenfeather";
    state.play_res_y = c.play_res_y;
    // The writer takes the margins from this value, not from the PlayResY, so the test keeps the
    // two in step: 480 / 30 gives 16, and 250 / 30 is written as 8.333333.
    state.ssa_style_size = c.play_res_y / 30;
    write_ssa_header(state);
    EXPECT_EQ(dir / "movie.sm0", state.ssa_output_path);
    EXPECT_EQ("Converted by Wrenfeather", state.author);
    EXPECT_EQ(crlf_lines(header_lines(c.res_text, "Style: Default,arial,12,16777215,65535,65535,"
                                                  "0,-1,0,1,1,0,2," + c.margins + ",0,0")),
              staged());
  }
}

TEST_F(SsaWriter, HeaderCarriesTitleAuthorAndColour) {
  struct Case {
    std::string text_color;
    std::string primary;
  };
  // BBGGRR digits: red is 0000FF, yellow 00FFFF; a colour name holds no
  // hexadecimal digit, as for SSA input, and reads as 0.
  const Case cases[] = {{"0000FF", "255"}, {"00FFFF", "65535"}, {"80ff00", "8453888"},
                        {"white", "0"}};
  // The digits are read as one hexadecimal number whatever their case: 80ff00 is 128 * 65536 + 255
  // * 256 = 8453888.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text_color);
    state.title = "Movie, take 1";
    state.author = "Jo Smith";
    state.text_color = c.text_color;
    state.ssa_font_name = "Times New Roman";
    state.font_size = 20;
    state.ssa_timer = 62.5;
    write_ssa_header(state);
    const std::string file = staged();
    EXPECT_NE(std::string::npos, file.find("\r\nTitle: Movie, take 1\r\n"));
    EXPECT_NE(std::string::npos, file.find("\r\nOriginal Script:Jo Smith\r\n"));
    EXPECT_NE(std::string::npos, file.find("\r\nTimer: 62.5\r\n"));
    EXPECT_NE(std::string::npos, file.find("\r\nStyle: Default,Times New Roman,20," + c.primary +
                                           ",65535,65535,0,-1,0,1,1,0,2,8,8,8,0,0\r\n"));
  }
}

TEST_F(SsaWriter, CueTakesItsEndFromTheNextSyncTag) {
  // A caption held in the state, and the input line that follows it, from which its end is taken.
  struct Case {
    std::string input_line;
    float start;
    std::string text;
    std::string written;  // empty: no line
  };
  // The next SYNC tag gives the end: Start=3500 becomes 0:00:03.50, with or without quotes and
  // also after another tag. At "</BODY>" there is no next start, and the caption lasts five
  // seconds, from 61000 to 66000 ms. Blank captions and one with a negative start write nothing.
  const Case cases[] = {
      {"<SYNC Start=3500><P Class=ENUSCC>x", 1000, "Hello, world, again",
       "Dialogue: Marked=0,0:00:01.00,0:00:03.50,*Default,,0000,0000,0000,,Hello, world, again"},
      {"<SYNC Start=\"3500\"><P Class=ENUSCC>x", 1000, "Quoted",
       "Dialogue: Marked=0,0:00:01.00,0:00:03.50,*Default,,0000,0000,0000,,Quoted"},
      {"<sync start='3500'>", 1000, "Single quotes",
       "Dialogue: Marked=0,0:00:01.00,0:00:03.50,*Default,,0000,0000,0000,,Single quotes"},
      {"<BODY><SYNC Start=3500>", 1000, "After body",
       "Dialogue: Marked=0,0:00:01.00,0:00:03.50,*Default,,0000,0000,0000,,After body"},
      {"</BODY>", 61000, "Last",
       "Dialogue: Marked=0,0:01:01.00,0:01:06.00,*Default,,0000,0000,0000,,Last"},
      {"<SYNC Start=3500>", 1000, "<i>Hi</i> <b>there</b><br>now",
       "Dialogue: Marked=0,0:00:01.00,0:00:03.50,*Default,,0000,0000,0000,,"
       "{\\i1}Hi{\\i0} {\\b1}there{\\b0}\\Nnow"},
      {"<SYNC Start=3500>", 1000, "&nbsp;", ""},
      {"<SYNC Start=3500>", 1000, "&NBSP;", ""},
      {"<SYNC Start=3500>", 1000, "&nbsp;and more", ""},
      {"<SYNC Start=3500>", 1000, "  nbsp", ""},
      {"<SYNC Start=3500>", 1000, "Hi NBSP",  // past the first six characters
       "Dialogue: Marked=0,0:00:01.00,0:00:03.50,*Default,,0000,0000,0000,,Hi NBSP"},
      {"<SYNC Start=3500>", 1000, "</P>", ""},
      {"<SYNC Start=3500>", 1000, "", ""},
      {"<SYNC Start=3500>", -1, "Negative", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input_line + " / " + c.text);
    open_output();
    state.input_line = c.input_line;
    state.cue_start = c.start;
    state.cue_text = c.text;
    write_ssa_cue(state);
    EXPECT_EQ(c.written.empty() ? "" : crlf_lines({c.written}), staged());
    // This holds for skipped captions too. There write_ssa_cue returns before its own clearing, so
    // the zero comes from prepare_timed_cue.
    EXPECT_EQ(0, state.cue_start);
    // The end is cleared by write_ssa_cue after it has written a line, so it is not checked for a
    // skipped caption.
    if (!c.written.empty()) {
      EXPECT_EQ(0, state.cue_end);
    }
  }
}

TEST_F(SsaWriter, SyncTagWithoutItsEndFails) {
  open_output();
  // The tag lacks its ">", which must raise a failure and not yield a guessed end time.
  state.input_line = "<SYNC Start=3500";
  state.cue_start = 1000;
  state.cue_text = "Hello";
  testing::expect_failure(5, [&] { write_ssa_cue(state); });
}

TEST_F(SsaWriter, SsaInputKeepsItsEventTimes) {
  open_output();
  state.input_format = format::kSsa;
  // The times match the state's but the text does not: "x" here, against the override codes in the
  // caption. The written line shows that the text comes from the state, with its codes left as
  // they are.
  state.input_line = "Dialogue: Marked=0,0:00:01.50,0:00:03.00,*Default,,0000,0000,0000,,x";
  state.cue_start = 1500;
  state.cue_end = 3000;
  state.cue_text = "{\\i1}Hi{\\i0}";
  write_ssa_cue(state);
  EXPECT_EQ(crlf_lines({"Dialogue: Marked=0,0:00:01.50,0:00:03.00,*Default,,0000,0000,0000,,"
                        "{\\i1}Hi{\\i0}"}),
            staged());
}

TEST_F(SsaWriter, TimerLineOfAnSsaInput) {
  struct Case {
    float ssa_timer;
    bool from_input;
    std::string line;
  };
  // A Timer line of the input left its speed factor; without one the
  // prompt's percentage stands.
  const Case cases[] = {
      {1, true, "Timer: 100"},
      {.955f, true, "Timer: 95.5"},
      {1.5f, true, "Timer: 150"},
      {100, false, "Timer: 100"},
      {62.5f, false, "Timer: 62.5"},
  };
  // The format is SSA in all cases, so the flag alone decides: .955 from the input is multiplied
  // by 100 to 95.5, while 62.5 from the prompt is written as it is.
  state.input_format = format::kSsa;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    state.ssa_timer = c.ssa_timer;
    state.ssa_timer_from_input = c.from_input;
    write_ssa_header(state);
    // The line ends on both sides make this match a whole line, so "Timer: 100" cannot be found
    // inside a longer number.
    EXPECT_NE(std::string::npos, staged().find("\r\n" + c.line + "\r\n"));
  }
}

TEST_F(SsaWriter, WholeFileIsNamedAtTheEnd) {
  testing::write_file(dir / "movie.smi", "<SAMI>\r\n");
  fixture.files.open_input(dir / "movie.smi");
  write_ssa_header(state);
  // The first caption ends at 2500, where the second starts; the second ends at 2500 + 5000 = 7500
  // because "</BODY>" follows it.
  state.input_line = "<SYNC Start=2500>";
  state.cue_start = 500;
  state.cue_text = "One";
  write_ssa_cue(state);
  state.input_line = "</BODY>";
  state.cue_start = 2500;
  state.cue_text = "Two";
  write_ssa_cue(state);
  // The trailer closes and renames the file, so the result is read as movie.ssa and not through
  // staged(). The name has no "-1", since the input is SAMI.
  write_ssa_trailer(state);
  std::vector<std::string> lines = header_lines(
      "240", "Style: Default,arial,12,16777215,65535,65535,0,-1,0,1,1,0,2,8,8,8,0,0");
  lines.push_back("Dialogue: Marked=0,0:00:00.50,0:00:02.50,*Default,,0000,0000,0000,,One");
  lines.push_back("Dialogue: Marked=0,0:00:02.50,0:00:07.50,*Default,,0000,0000,0000,,Two");
  EXPECT_EQ(crlf_lines(lines), read_file(dir / "movie.ssa"));
  EXPECT_FALSE(std::filesystem::exists(dir / "movie.sm0"));
}

}  // namespace
}  // namespace qs
