#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/stop.h"
#include "formats/output_files.h"
#include "formats/sami/sami.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::crlf_lines;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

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

/// A caption as the SAMI reader hands it on: its end resolved (here five
/// seconds on), not given, so no line of its own ends it.
struct Caption {
  float start;
  const char* text;
};

/// Writes `cues` as the conversion drives the writer (its header, each cue,
/// its trailer) into `dir`, named after "movie".
void write_output(const TempDir& dir, const ScriptInfo& script, const Settings& settings,
                  std::string_view copy_suffix, const std::vector<Cue>& cues) {
  Files files;
  const OutputJob job{files, script, settings, dir / "movie", "movie", copy_suffix};
  write_sami_header(job);
  for (const Cue& cue : cues) write_sami_cue(job, cue);
  write_sami_trailer(job);
}

ScriptInfo untitled_script() {
  ScriptInfo script;
  script.title = "Untitled";
  return script;
}

/// Writes a SAMI file from SAMI input (a copy: "-1") with the given offset
/// and captions.
std::string write_sami(float offset, const std::vector<Caption>& captions, const TempDir& dir,
                       const ScriptInfo& script = untitled_script()) {
  std::vector<Cue> cues;
  for (const Caption& caption : captions) {
    cues.push_back(testing::reader_cue(caption.start, caption.start + 5000, caption.text));
  }
  Settings settings;
  settings.offset_seconds = offset;
  write_output(dir, script, settings, "-1", cues);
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
  const std::string out = write_sami(
      0, {{1000, "Hello <i>there</i>"}, {1500.5f, "frac"}, {3000, "&nbsp;"}, {4000, ""},
          {5000, "nbsp; tail"}, {6000, "a nbsp"}, {7000, "Hello nbsp"}, {1e7f, "late"},
          {10032920, "later"}},
      dir);
  EXPECT_EQ(with_header({
                "<SYNC Start=1000><P Class=ENUSCC>Hello <i>there</i>",
                "<SYNC Start=1500.5><P Class=ENUSCC>frac",
                "<SYNC Start=3000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=4000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=5000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=6000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=7000><P Class=ENUSCC>Hello nbsp",
                "<SYNC Start=10000000><P Class=ENUSCC>late",
                "<SYNC Start=10032920><P Class=ENUSCC>later",
            }),
            out);
  EXPECT_FALSE(std::filesystem::exists(dir / "movie.sm0"));
}

TEST(SamiWriter, OffsetShiftsAndDropsCaptionsBeforeZero) {
  TempDir dir;
  EXPECT_EQ(with_header({"<SYNC Start=3500><P Class=ENUSCC>a", "<SYNC Start=4000><P Class=ENUSCC>b"}),
            write_sami(2.5f, {{1000, "a"}, {1500.7f, "b"}}, dir));
  TempDir dir2;
  EXPECT_EQ(with_header({"<SYNC Start=0><P Class=ENUSCC>b", "<SYNC Start=1000><P Class=ENUSCC>c"}),
            write_sami(-2, {{1000, "a"}, {2000, "b"}, {3000, "c"}}, dir2));
}

// Times of a film longer than 2 h 46 min, shifted or not, and a fraction of
// a millisecond too small for the plain form: no exponent form.
TEST(SamiWriter, EveryTimeIsWrittenInPlainDigits) {
  TempDir dir;
  EXPECT_EQ(with_header({"<SYNC Start=0><P Class=ENUSCC>tiny",
                         "<SYNC Start=10800000><P Class=ENUSCC>three hours",
                         "<SYNC Start=4294967296><P Class=ENUSCC>49 days"}),
            write_sami(0, {{0.012345678f, "tiny"}, {10800000, "three hours"},
                           {4294967296.0f, "49 days"}},
                       dir));
  TempDir dir2;
  EXPECT_EQ(with_header({"<SYNC Start=10001500><P Class=ENUSCC>shifted"}),
            write_sami(2.5f, {{9999000, "shifted"}}, dir2));
}

/// An SSA event: its end given, its text in override codes.
struct Event {
  float start;
  float end;
  const char* text;
};

/// Writes a SAMI file from SSA input (Timer 150%, which SAMI output does
/// not apply) with the given offset and events.
std::string write_sami_from_ssa(float offset, const std::vector<Event>& events) {
  TempDir dir;
  ScriptInfo script = untitled_script();
  script.timer_factor = 1.5f;
  Settings settings;
  settings.ssa_timer = 150;
  settings.offset_seconds = offset;
  std::vector<Cue> cues;
  for (const Event& event : events) {
    cues.push_back(testing::reader_cue(event.start, event.end, event.text, Markup::kSsaOverrides));
  }
  write_output(dir, script, settings, "", cues);
  return read_file(dir / "movie.smi");
}

// The dialogue "&nbsp;" is SSA text, shown as written, and ends like any.
TEST(SamiWriter, SsaEventsEndWithABlankingLine) {
  EXPECT_EQ(with_header({
                "<SYNC Start=1000><P Class=ENUSCC>Hello",
                "<SYNC Start=3000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=3500><P Class=ENUSCC><i>Hi</i><br>there",
                "<SYNC Start=4000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=5000><P Class=ENUSCC>&amp;nbsp;",
                "<SYNC Start=6000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=6000><P Class=ENUSCC>",
                "<SYNC Start=7000><P Class=ENUSCC>&nbsp;",
            }),
            write_sami_from_ssa(0, {{1000, 3000, "Hello"},
                                    {3500, 4000, "{\\i1}Hi{\\i0}\\Nthere"},
                                    {5000, 6000, "&nbsp;"},
                                    {6000, 7000, ""},
                                    {8000, 0, "Ends at 0"}}));
}

TEST(SamiWriter, OffsetShiftsBothTimesOfAnSsaEvent) {
  EXPECT_EQ(with_header({
                "<SYNC Start=3500><P Class=ENUSCC>a",
                "<SYNC Start=5500><P Class=ENUSCC>&nbsp;",
            }),
            write_sami_from_ssa(2.5f, {{1000, 3000, "a"}}));
  // An event that ends at or before 0 after the shift is not written; one
  // that starts before 0 shows from 0.
  EXPECT_EQ(with_header({
                "<SYNC Start=0><P Class=ENUSCC>early",
                "<SYNC Start=1000><P Class=ENUSCC>&nbsp;",
                "<SYNC Start=1000><P Class=ENUSCC>later",
                "<SYNC Start=2000><P Class=ENUSCC>&nbsp;",
            }),
            write_sami_from_ssa(-2, {{1000, 3000, "early"}, {2000, 2000, "at zero"},
                                     {-500, 1500, "before"}, {3000, 4000, "later"}}));
  EXPECT_EQ(with_header({}), write_sami_from_ssa(-15000, {{20000000, 100, "back"}}));
  // Times read as before the video's start, with no offset.
  EXPECT_EQ(with_header({
                "<SYNC Start=0><P Class=ENUSCC>from 0",
                "<SYNC Start=2000><P Class=ENUSCC>&nbsp;",
            }),
            write_sami_from_ssa(0, {{-6840, -1200, "gone"}, {-6840, 2000, "from 0"}}));
}

// A caption of a timeline is written at the times the writer's own lines
// take (the offset truncated to whole milliseconds, plain digits), and one
// where nothing shows blanks the screen.
TEST(SamiWriter, TimelineCaptionsTakeTheTimesOfCueLines) {
  const struct {
    float offset;
    Event event;
  } cases[] = {
      {0, {1000, 3000, "x"}},      {0, {1500.5f, 2750.25f, "x"}}, {2.5f, {1000, 3000, "x"}},
      {-1.2345f, {2000, 4000, "x"}}, {0, {9999000, 10032920, "x"}}, {2.5f, {9999000, 20000000, "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.event.start) + " offset " + std::to_string(c.offset));
    const std::string lines = write_sami_from_ssa(c.offset, {c.event});
    TempDir dir;
    ScriptInfo script = untitled_script();
    Settings settings;
    settings.offset_seconds = c.offset;
    Files files;
    const OutputJob job{files, script, settings, dir / "movie", "movie", ""};
    const OutputTimes times =
        sami_output_times(job, testing::reader_cue(c.event.start, c.event.end, "x", Markup::kSsaOverrides));
    write_sami_header(job);
    // A caption with text is a cue written; "&nbsp;" where nothing shows is not.
    EXPECT_TRUE(write_sami_timeline_line(job, times.start, "x"));
    EXPECT_FALSE(write_sami_timeline_line(job, times.end, ""));
    write_sami_trailer(job);
    EXPECT_EQ(lines, read_file(dir / "movie.smi"));
  }
}

TEST(SamiWriter, StyleValuesAreWrittenAsHeld) {
  TempDir dir;
  ScriptInfo script = untitled_script();
  script.margin_left = 10;
  script.margin_top = 2.5f;
  script.text_align = "left";
  script.font_family = "Verdana, Arial";
  script.text_color = "#FF8000";
  script.caption_class = "KRCC";
  script.language_name = "Korean";
  script.language_code = "ko-KR";
  script.large_print_size = 24;
  const std::string out = write_sami(0, {{10, "x"}}, dir, script);
  EXPECT_NE(std::string::npos, out.find("P {margin-left:10pt; margin-right:8pt; margin-bottom:8pt; margin-top:2.5pt;\r\n"
                                        "   text-align:left; font-size:12pt; font-family:Verdana, Arial;\r\n"
                                        "   font-weight:normal; color:#FF8000;}\r\n"
                                        ".KRCC {Name:Korean; lang:ko-KR; SAMIType:CC;}\r\n"));
  EXPECT_NE(std::string::npos, out.find("#LargePrn {Name:Large Print; font-size:24;}\r\n"));
  EXPECT_NE(std::string::npos, out.find("<SYNC Start=10><P Class=KRCC>x\r\n"));
}

TEST(Staging, AnExistingFinalNameKeepsTheStagedFile) {
  TempDir dir;
  write_file(dir / "Movie-1.smi", "someone else's");
  try {
    write_sami(0, {{1, "x"}}, dir);
    ADD_FAILURE() << "the rename did not refuse";
  } catch (const Stop& stop) {
    EXPECT_EQ(1, stop.status);
    EXPECT_NE(std::string::npos, stop.message.find("movie.sm0"));
    EXPECT_NE(std::string::npos, stop.message.find("movie-1.smi"));
  }
  EXPECT_EQ("someone else's", read_file(dir / "Movie-1.smi"));
  EXPECT_NE("", read_file(dir / "movie.sm0"));
}

// The conversion gives the suffix "-1" to an output in the input's own
// format; the final name lies beside the staged file.
TEST(Staging, TheSuffixMarksACopyIntoTheInputsOwnFormat) {
  TempDir dir;
  Files files;
  const ScriptInfo script;
  const Settings settings;
  std::filesystem::create_directory(dir.path() / "sub");
  for (auto [suffix, ext, name] : {std::tuple{"", ".smi", "movie.smi"}, {"-1", ".ssa", "movie-1.ssa"},
                                   {"", ".js", "movie.js"}}) {
    const OutputJob job{files, script, settings, dir / "sub/movie", "movie", suffix};
    write_file(dir / "sub/movie.sm0", ext);
    const OutputFileName file[] = {{".sm0", ext, true}};
    rename_staged_outputs(job, file);
    EXPECT_EQ(ext, read_file(dir.path() / "sub" / name));
  }
}

}  // namespace
}  // namespace qs
