/*
 * Runs the JACOsub writer on a prepared ConversionState and compares the exact bytes it leaves in
 * the staged file movie.sm0. Header tests expect write_jacosub_header to create that file, while
 * cue tests create it themselves because they call write_jacosub_cue alone. Reading the staged
 * bytes also closes and removes the file, so a loop can run many cases on one state. Fields a case
 * does not set keep their values from the case before. The last test runs header, cue and trailer
 * in order and expects the finished movie.js.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "common/date.h"
#include "support/testing.h"
#include "writers/writers.h"

namespace qs {
namespace {

using testing::crlf_lines;
using testing::read_file;

// A SAMI-to-JACOsub conversion of `movie` inside a temporary directory, with
// the default prompt answers.
struct JacosubWriter : ::testing::Test {
  // The target name has no extension, since the tests look for .sm0 and .js beside it. SAMI input
  // means a cue's end is taken from the input line; the SSA test switches the format.
  JacosubWriter() {
    state.target_name = dir / "movie";
    state.input_stem = state.target_name;
    state.input_base_name = "movie";
    state.input_format = format::kSami;
    state.output_format = format::kJacosub;
    state.program_banner = "Quillshift VERSION 1.30";
    state.jacosub_time_res = 100;
    state.jacosub_shift = 0;
  }
  // The staged file's bytes; the file is removed, since no output is ever
  // written over an existing file.
  std::string staged() {
    // Closing comes before the read and the removal, so the bytes are complete and the next case
    // can create the file again.
    fixture.files.close_output(2);
    std::string bytes = read_file(dir / "movie.sm0");
    std::filesystem::remove(dir / "movie.sm0");
    return bytes;
  }
  // File number 2 is the one staged() closes, so the two must stay in step.
  void open_output() { fixture.files.create_output(2, dir / "movie.sm0"); }
  // The input line stands for the line that ends the caption. The result is empty when the cue
  // writes nothing.
  std::string cue_line(const std::string& input_line, float start, const std::string& text) {
    open_output();
    state.input_line = input_line;
    state.cue_start = start;
    state.cue_text = text;
    write_jacosub_cue(state);
    return staged();
  }

  // The order of these members matters: state is a reference into fixture, and fixture, which
  // holds the open files, is destroyed before dir.
  testing::TempDir dir;
  testing::StateFixture fixture;
  ConversionState& state = fixture.state;
};

// The one author text fills three lines. Empty entries stand for blank lines of the file, and an
// empty title still leaves the blank after its colon.
std::vector<std::string> header_lines(const std::string& title, const std::string& author,
                                      const std::string& time_res, const std::string& shift) {
  return {
      "# JACOsub script file",
      "# Converted by Quillshift VERSION 1.30",
      "# Title: " + title,
      "# Original Script: " + author,
      "# Timing/Script: " + author,
      "# Editing: " + author,
      "",
      "# This is a free fan subtitle. You may use this script only in accordance",
      "# with U.S. copyright regulations. This means if the title has been licensed",
      "# for release in the U.S., you may ONLY use this script for PERSONAL viewing",
      "# and MAY NOT distribute material using this script or translation. Neither",
      "# Wrenfeather nor the converter that created this file will be held",
      "# accountable for anyone's use or abuse of this script. It is intended for",
      "# personal private use only and the actions of third parties are their",
      "# OWN responsibility.",
      "",
      "# Date: " + today_text(),
      "",
      "#TIMERES " + time_res,
      "#SHIFT " + shift,
      "",
  };
}

TEST_F(JacosubWriter, HeaderCarriesTheAnswers) {
  struct Case {
    float time_res;
    float shift;
    std::string time_res_text;
    std::string shift_text;
  };
  // A shift of 0.5 is expected as ".5", without a zero before the point, while -2.5 keeps its
  // sign.
  const Case cases[] = {
      {100, 0, "100", "0"},
      {30, -2.5f, "30", "-2.5"},
      {100, 0.5f, "100", ".5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time_res_text + " " + c.shift_text);
    state.author = "Wrenfeather";
    state.jacosub_time_res = c.time_res;
    state.jacosub_shift = c.shift;
    write_jacosub_header(state);
    // The path kept in the state is that of the staged file, not of the final movie.js.
    EXPECT_EQ(dir / "movie.sm0", state.jacosub_output_path);
    EXPECT_EQ(crlf_lines(header_lines("", "Converted by Wrenfeather", c.time_res_text,
                                      c.shift_text)),
              staged());
  }
}

TEST_F(JacosubWriter, HeaderKeepsAnAuthorOfTheInput) {
  state.title = "Movie";
  // This author begins with a blank and is expected as it stands, without "Converted by ", so two
  // blanks follow each colon.
  state.author = " Jo";
  write_jacosub_header(state);
  EXPECT_EQ(crlf_lines(header_lines("Movie", " Jo", "100", "0")), staged());
}

TEST_F(JacosubWriter, CueTakesItsEndFromTheNextSyncTag) {
  struct Case {
    std::string input_line;
    float start;
    std::string text;
    std::string written;  // empty: no line
  };
  // Without a SYNC tag the cue lasts 5 seconds: 61000 ends at 66000, which is 0:01:06.00. A <br>
  // goes like other tags and leaves no blank, hence HelloWorld. Text that is only tags or a
  // non-breaking blank, in any letter case, gives no line, and neither does a start below zero.
  const Case cases[] = {
      {"<SYNC Start=3500><P Class=ENUSCC>x", 1000, "Hello", "0:00:01.00 0:00:03.50 D0 {} Hello"},
      {"<SYNC Start=\"3500\">", 1000, "Quoted", "0:00:01.00 0:00:03.50 D0 {} Quoted"},
      {"<BODY><SYNC Start=3500>", 1000, "After body", "0:00:01.00 0:00:03.50 D0 {} After body"},
      {"</BODY>", 61000, "Last", "0:01:01.00 0:01:06.00 D0 {} Last"},
      {"<SYNC Start=3500>", 1000, "<i>Hello</i><br>World", "0:00:01.00 0:00:03.50 D0 {} HelloWorld"},
      {"<SYNC Start=3500>", 1000, "&Nbsp;", ""},
      {"<SYNC Start=3500>", 1000, "<i></i>", ""},
      {"<SYNC Start=3500>", -0.5f, "Negative", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input_line + " / " + c.text);
    // No line at all is compared with an empty string, because an empty entry given to crlf_lines
    // stands for a blank line.
    EXPECT_EQ(c.written.empty() ? "" : crlf_lines({c.written}),
              cue_line(c.input_line, c.start, c.text));
    // The start goes back to 0 even when the cue wrote nothing.
    EXPECT_EQ(0, state.cue_start);
  }
}

// With SSA input the end comes from cue_end, not from the input line. HTML-like tags still go and
// the two blanks left in "a c  d" become one, but &nbsp; is plain text here and so counts as
// something to write.
TEST_F(JacosubWriter, SsaEventsKeepTheirTimesAndCodes) {
  struct Case {
    float start, end;
    std::string text;
    std::string written;  // empty: no line
  };
  // The script's Timer (here 1.5) is not applied; override codes are not
  // tags and stay, line-break codes included.
  const Case cases[] = {
      {1500, 3000, "{\\i1}Hi{\\i0},\\Nthere", "0:00:01.50 0:00:03.00 D0 {} {\\i1}Hi{\\i0},\\Nthere"},
      {1500, 3000, "a <b>c</b>  d", "0:00:01.50 0:00:03.00 D0 {} a c d"},
      {1500, 3000, "&nbsp;", "0:00:01.50 0:00:03.00 D0 {} &nbsp;"},
      {1500, 3000, "", ""},
      {-10, 3000, "Negative", ""},
  };
  state.input_format = format::kSsa;
  state.ssa_timer = 1.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // cue_line does not set the end, so it has to be in the state before the call.
    state.cue_end = c.end;
    EXPECT_EQ(c.written.empty() ? "" : crlf_lines({c.written}),
              cue_line("Dialogue: Marked=0,unused", c.start, c.text));
    EXPECT_EQ(0, state.cue_start);
  }
}

// The cue is called directly rather than through cue_line, which would go on to read the staged
// file. Failure 5 is the one sami_sync_tag throws when no ">" follows the key.
TEST_F(JacosubWriter, SyncTagWithoutItsEndFails) {
  open_output();
  state.input_line = "<SYNC Start=3500";
  state.cue_start = 1000;
  state.cue_text = "Hello";
  testing::expect_failure(5, [&] { write_jacosub_cue(state); });
}

// Readers take the fraction of each time in #TIMERES units.
TEST_F(JacosubWriter, TimesFollowTheTimeResolution) {
  struct Case {
    float time_res;
    float start;
    std::string next_sync;
    std::string written;
  };
  // The fraction is the milliseconds within the second times the resolution over 1000, cut off
  // rather than rounded: at 30, 3999 gives 999 * 30 / 1000 = 29.97, written 29. It takes at least
  // two digits, so at 1000 the 7 ms of 65007 are 07 while 500 ms are 500. A resolution that is
  // negative or not whole leaves the hundredths of the clock text, as 25.5 and -30 show. An end
  // below zero is written as 0:00:00.00.
  const Case cases[] = {
      {100, 1000, "<SYNC Start=3500>", "0:00:01.00 0:00:03.50 D0 {} x"},
      {100, 1015, "<SYNC Start=3599.9>", "0:00:01.01 0:00:03.59 D0 {} x"},
      {30, 1500, "<SYNC Start=3500>", "0:00:01.15 0:00:03.15 D0 {} x"},
      {30, 1050, "<SYNC Start=3999>", "0:00:01.01 0:00:03.29 D0 {} x"},
      {30, 3600000, "<SYNC Start=3661034>", "1:00:00.00 1:01:01.01 D0 {} x"},
      {1000, 1500, "<SYNC Start=65007>", "0:00:01.500 0:01:05.07 D0 {} x"},
      {1, 1999, "<SYNC Start=2000>", "0:00:01.00 0:00:02.00 D0 {} x"},
      {25.5f, 1500, "<SYNC Start=3500>", "0:00:01.50 0:00:03.50 D0 {} x"},
      {-30, 1500, "<SYNC Start=3500>", "0:00:01.50 0:00:03.50 D0 {} x"},
      // The whole seconds are those of the clock text, which goes over to
      // the next second here, so nothing of the fraction is left.
      {30, 1000, "<SYNC Start=32768999>", "0:00:01.00 9:06:09.00 D0 {} x"},
      {30, 1000, "<SYNC Start=-2000>", "0:00:01.00 0:00:00.00 D0 {} x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time_res) + " " + c.next_sync);
    state.jacosub_time_res = c.time_res;
    EXPECT_EQ(crlf_lines({c.written}), cue_line(c.next_sync, c.start, "x"));
  }
}

// No open_output here: the header creates the staged file, the cue adds to it and the trailer
// finishes it, so the three calls must keep this order.
TEST_F(JacosubWriter, WholeFileIsNamedAtTheEnd) {
  testing::write_file(dir / "movie.smi", "<SAMI>\r\n");
  fixture.files.open_input(dir / "movie.smi");
  state.jacosub_time_res = 30;
  state.jacosub_shift = -2.5f;
  write_jacosub_header(state);
  state.input_line = "</BODY>";
  state.cue_start = 1500;
  state.cue_text = "<P Class=ENUSCC>One";
  write_jacosub_cue(state);
  write_jacosub_trailer(state);
  std::vector<std::string> lines = header_lines("", "Converted by Wrenfeather", "30", "-2.5");
  // The end is 1500 + 5000 = 6500 ms, and half a second at resolution 30 is 15, hence 0:00:06.15.
  lines.push_back("0:00:01.15 0:00:06.15 D0 {} One");
  // After the trailer the whole text is under the final name and the staged name is gone.
  EXPECT_EQ(crlf_lines(lines), read_file(dir / "movie.js"));
  EXPECT_FALSE(std::filesystem::exists(dir / "movie.sm0"));
}

}  // namespace
}  // namespace qs
