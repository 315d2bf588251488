/*
 * Runs the SAMI writer in a temporary directory and checks the finished file, whole or by the
 * parts a test is about. Two helpers fill the state and then call header, cue and trailer in that
 * order: the header opens the staged movie.sm0, the cues are written to it, and the trailer closes
 * and renames it. The expected text is built by putting the body lines between a fixed header and
 * the closing tags. The staging tests look at the rename itself, at a name already taken and at
 * the choice of the "-1" suffix.
 */
#include "common/stop.h"
#include "support/testing.h"
#include "writers/writers.h"

namespace qs {
namespace {

using testing::crlf_lines;
using testing::read_file;
using testing::StateFixture;
using testing::TempDir;
using testing::write_file;

// The header as it comes out of the fixture's own style values; the title alone is set by the
// helpers. A change to a default in the state or to a line of write_sami_header has to be matched
// here.
const std::vector<std::string> kDefaultHeader = {
    "<SAMI>",
    "<HEAD>",
    "<Title>Untitled</Title>",
    "<STYLE TYPE=\"text/css\">",
    "<!-",
    "P {margin-left:8pt; margin-right:8pt; margin-bottom:8pt; margin-top:8pt;",
    "   text-align:center; font-size:12pt; font-family:arial;",
    "   font-weight:normal; color:white;}",
    ".ENUSCC {Name:English; lang:en-US; SAMIType:CC;}",
    "#STDPrn {Name:Standard Print; font-size:15;}",
    "#LargePrn {Name:Large Print; font-size:20;}",
    "#SmallPrn {Name:Small Print; font-size:10;}",
    "->",
    "</Style>",
    "</HEAD>",
    "<BODY>",
};

// A caption with a start in milliseconds and no end, so no blanking line is expected after it.
struct Cue {
  float start;
  const char* text;
};

/// Writes a SAMI file from SAMI input with the given offset and cues.
std::string write_sami(float offset, const std::vector<Cue>& cues, StateFixture& f, TempDir& dir) {
  f.state.target_name = dir / "movie";
  f.state.input_stem = f.state.target_name;
  f.state.input_base_name = "movie";
  // Input and output are both SAMI here, which is why the finished file is read back as
  // movie-1.smi and not movie.smi.
  f.state.input_format = 1;
  f.state.title = "Untitled";
  f.state.offset_seconds = offset;
  write_sami_header(f.state);
  for (const Cue& cue : cues) {
    f.state.cue_start = cue.start;
    f.state.cue_text = cue.text;
    write_sami_cue(f.state);
    // The start is cleared after a dropped caption as well as after a written one.
    EXPECT_EQ(0, f.state.cue_start);
  }
  write_sami_trailer(f.state);
  return read_file(dir / "movie-1.smi");
}

std::string with_header(std::vector<std::string> body) {
  std::vector<std::string> lines = kDefaultHeader;
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("</BODY>");
  lines.push_back("</SAMI>");
  return crlf_lines(lines);
}

TEST(SamiWriter, CopiesCaptionsWithoutOffset) {
  TempDir dir;
  StateFixture f;
  // With an offset of 0 the times skip the truncating shift, so 1500.5 keeps its fraction. The
  // captions from 3000 on try the blank test: "a nbsp" has its nbsp end at the sixth character and
  // becomes "&nbsp;", while in "Hello nbsp" it begins at the seventh and the text is kept.
  const std::string out = write_sami(
      0, {{1000, "Hello <i>there</i>"}, {1500.5f, "frac"}, {3000, "&nbsp;"}, {4000, ""},
          {5000, "nbsp; tail"}, {6000, "a nbsp"}, {7000, "Hello nbsp"}, {1e7f, "late"}},
      f, dir);
  EXPECT_EQ(with_header({
                "<SYNC Start=1000><P Class=ENUSCC>Hello <i>there</i>",
                "<SYNC Start=1500.5><P Class=ENUSCC>frac",
                "<SYNC Start=3000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=4000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=5000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=6000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=7000><P Class=ENUSCC>Hello nbsp",
                "<SYNC Start=1E+07><P Class=ENUSCC>late",
            }),
            out);
  // The staged file was renamed, not copied.
  EXPECT_FALSE(std::filesystem::exists(dir / "movie.sm0"));
}

TEST(SamiWriter, OffsetShiftsAndDropsCaptionsBeforeZero) {
  TempDir dir;
  StateFixture f;
  // 1500.7 ms becomes 1.5007 + 2.5 = 4.0007 s, or 4000.7 ms, and is cut to 4000.
  EXPECT_EQ(with_header({"<SYNC Start=3500><P Class=ENUSCC>a", "<SYNC Start=4000><P Class=ENUSCC>b"}),
            write_sami(2.5f, {{1000, "a"}, {1500.7f, "b"}}, f, dir));
  // A second directory is needed, since the rename would refuse the movie-1.smi that the first
  // call left.
  TempDir dir2;
  StateFixture g;
  // The shifted starts are -1000, 0 and 1000. Only a start below 0 is dropped, so the caption at
  // exactly 0 stays.
  EXPECT_EQ(with_header({"<SYNC Start=0><P Class=ENUSCC>b", "<SYNC Start=1000><P Class=ENUSCC>c"}),
            write_sami(-2, {{1000, "a"}, {2000, "b"}, {3000, "c"}}, g, dir2));
}

// An SSA event in milliseconds; an end of 0 means that it has none.
struct Event {
  float start;
  float end;
  const char* text;
};

/// Writes a SAMI file from SSA input (`ssa_timer` 1.5, which SAMI output
/// does not apply) with the given offset and events.
std::string write_sami_from_ssa(float offset, const std::vector<Event>& events) {
  // The directory and state are local, so a test can call this more than once without meeting its
  // earlier output.
  TempDir dir;
  StateFixture f;
  f.state.target_name = dir / "movie";
  f.state.input_stem = f.state.target_name;
  f.state.input_base_name = "movie";
  f.state.input_format = format::kSsa;
  f.state.output_format = format::kSami;
  f.state.title = "Untitled";
  f.state.ssa_timer = 1.5f;
  f.state.offset_seconds = offset;
  write_sami_header(f.state);
  for (const Event& event : events) {
    f.state.cue_start = event.start;
    // write_sami_cue does not clear the end time, so it is set for each event, even to 0;
    // otherwise "No end" would inherit 7000 from the event before it.
    f.state.cue_end = event.end;
    f.state.cue_text = event.text;
    write_sami_cue(f.state);
    EXPECT_EQ(0, f.state.cue_start);
  }
  write_sami_trailer(f.state);
  return read_file(dir / "movie.smi");
}

TEST(SamiWriter, SsaEventsEndWithABlankingLine) {
  // The "&nbsp;" event gets no second line, because its text already blanks the screen. The empty
  // event is written empty, since the change to "&nbsp;" is made for SAMI input alone, and it
  // still gets its blanking line at 7000.
  EXPECT_EQ(with_header({
                "<SYNC Start=1000><P Class=ENUSCC>Hello",
                "<SYNC Start=3000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=3500><P Class=ENUSCC><i>Hi</i><br>there",
                "<SYNC Start=4000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=5000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=6000><P Class=ENUSCC>",
                "<SYNC Start=7000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=8000><P Class=ENUSCC>No end",
            }),
            write_sami_from_ssa(0, {{1000, 3000, "Hello"},
                                    {3500, 4000, "{\\i1}Hi{\\i0}\\Nthere"},
                                    {5000, 6000, "&nbsp;"},
                                    {6000, 7000, ""},
                                    {8000, 0, "No end"}}));
}

TEST(SamiWriter, OffsetShiftsBothTimesOfAnSsaEvent) {
  EXPECT_EQ(with_header({
                "<SYNC Start=3500><P Class=ENUSCC>a",
                "<SYNC Start=5500><P Class=ENUSCC>&nbsp;",
            }),
            write_sami_from_ssa(2.5f, {{1000, 3000, "a"}}));
  // An event ending exactly at 0 after the shift has no end line; one that
  // starts before 0 is not written.
  EXPECT_EQ(with_header({
                "<SYNC Start=0><P Class=ENUSCC>at zero",
                "<SYNC Start=1000><P Class=ENUSCC>later",
                "<SYNC Start=2000><P Class=ENUSCC>&nbsp;",
            }),
            write_sami_from_ssa(-2, {{1000, 3000, "early"}, {2000, 2000, "at zero"},
                                     {3000, 4000, "later"}}));
}

TEST(SamiWriter, StyleValuesAreWrittenAsHeld) {
  TempDir dir;
  StateFixture f;
  f.state.margin_left = 10;
  f.state.margin_top = 2.5f;
  f.state.text_align = "left";
  f.state.font_family = "Verdana, Arial";
  f.state.text_color = "#FF8000";
  f.state.caption_class = "KRCC";
  f.state.language_name = "Korean";
  f.state.language_code = "ko-KR";
  f.state.large_print_size = 24;
  const std::string out = write_sami(0, {{10, "x"}}, f, dir);
  // One search spans four lines, so it also fixes their order and line ends. The top margin comes
  // last in the P rule, and the font list and colour go out unquoted and unchanged.
  EXPECT_NE(std::string::npos, out.find("P {margin-left:10pt; margin-right:8pt; margin-bottom:8pt; margin-top:2.5pt;\r\n"
                                        "   text-align:left; font-size:12pt; font-family:Verdana, Arial;\r\n"
                                        "   font-weight:normal; color:#FF8000;}\r\n"
                                        ".KRCC {Name:Korean; lang:ko-KR; SAMIType:CC;}\r\n"));
  EXPECT_NE(std::string::npos, out.find("#LargePrn {Name:Large Print; font-size:24;}\r\n"));
  EXPECT_NE(std::string::npos, out.find("<SYNC Start=10><P Class=KRCC>x\r\n"));
}

TEST(Staging, AnExistingFinalNameKeepsTheStagedFile) {
  TempDir dir;
  // The name differs from the output's in the case of one letter, and the rename must still refuse
  // it.
  write_file(dir / "Movie-1.smi", "someone else's");
  StateFixture f;
  try {
    // The header and the caption go to movie.sm0 without trouble; the refusal comes from the
    // trailer's rename.
    write_sami(0, {{1, "x"}}, f, dir);
    ADD_FAILURE() << "the rename did not refuse";
  } catch (const Stop& stop) {
    EXPECT_EQ(1, stop.status);
    EXPECT_NE(std::string::npos, stop.message.find("movie.sm0"));
    EXPECT_NE(std::string::npos, stop.message.find("movie-1.smi"));
  }
  // Neither file is lost: the existing one is untouched and the converted text stays under its
  // staged name.
  EXPECT_EQ("someone else's", read_file(dir / "Movie-1.smi"));
  EXPECT_NE("", read_file(dir / "movie.sm0"));
}

TEST(Staging, TheSuffixMarksACopyIntoTheInputsOwnFormat) {
  TempDir dir;
  StateFixture f;
  f.state.target_name = dir / "sub/movie";
  f.state.input_stem = f.state.target_name;
  f.state.input_base_name = "movie";
  f.state.input_format = 3;
  std::filesystem::create_directory(dir.path() / "sub");
  // The input format is 3, so the row whose own format is 3 gets "-1" and the other two keep the
  // plain name.
  for (auto [own, ext, name] : {std::tuple{1.0f, ".smi", "movie.smi"}, {3.0f, ".ssa", "movie-1.ssa"},
                                {4.0f, ".js", "movie.js"}}) {
    // The extension doubles as the file's content, which shows that this round's staged file is
    // the one that was moved.
    write_file(dir / "sub/movie.sm0", ext);
    rename_staged_output(f.state, own, ext);
    EXPECT_EQ(ext, read_file(dir.path() / "sub" / name));
  }
}

}  // namespace
}  // namespace qs
