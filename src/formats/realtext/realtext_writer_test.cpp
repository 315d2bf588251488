#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/stop.h"
#include "formats/realtext/realtext.h"
#include "support/testing.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using testing::crlf_lines;
using testing::read_file;
using testing::write_file;

// A conversion of `movie` into RealText inside a temporary directory, with
// the script information and the answers as the readers and the default
// prompts leave them.
struct RealTextWriter : ::testing::Test {
  // The RealText file as written so far, under its staging name; the file
  // is removed, since no output is ever written over an existing file.
  std::string realtext() {
    files.close_output(channel::kRealText);
    return testing::take_file(dir / "movie.r0");
  }
  // The RealText header as write_realtext_header writes it; the staged
  // presentation it writes first is removed too.
  std::string header() {
    write_realtext_header(job);
    fs::remove(dir / "movie.sm0");
    return realtext();
  }
  // The line one cue writes (nullopt when it writes none). SAMI captions
  // come without an end of their own, SSA events with theirs.
  std::optional<std::string> cue_line(float start, float end, const std::string& text,
                                      Markup markup = Markup::kSamiTags) {
    files.create_output(channel::kRealText, dir / "movie.r0");
    write_realtext_cue(job, testing::reader_cue(start, end, text, markup));
    const std::string bytes = realtext();
    if (bytes.empty()) return std::nullopt;
    EXPECT_EQ("\r\n", bytes.substr(bytes.size() - 2));
    EXPECT_EQ(bytes.size() - 1, bytes.find('\n')) << "more than one line";
    return bytes.substr(0, bytes.size() - 2);
  }
  std::vector<std::string> listing() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDir dir;
  Files files;
  ScriptInfo script;
  Settings settings;
  OutputJob job{files, script, settings, dir / "movie", "movie", ""};
};

TEST_F(RealTextWriter, HeaderCarriesTheFontAndTheVideoWidth) {
  script.last_caption_start = 61500;
  EXPECT_EQ(crlf_lines({"<window type=\"generic\" duration=\"61.5\" width=\"320\" height=\"30\" "
                        "bgcolor=\"#000000\" wordwrap=\"true\" />",
                        "<font face=\"arial\" color=\"white\" size=\"2\">", "<center>"}),
            header());
  settings.video_width = 320.5f;
  script.font_family = "Verdana, Arial";
  script.text_color = "yellow";
  EXPECT_EQ(crlf_lines({"<window type=\"generic\" duration=\"61.5\" width=\"320.5\" height=\"30\" "
                        "bgcolor=\"#000000\" wordwrap=\"true\" />",
                        "<font face=\"Verdana, Arial\" color=\"yellow\" size=\"2\">", "<center>"}),
            header());
}

// The duration is the end of the last event (SSA), at the script's speed
// and truncated to whole milliseconds, shifted by the offset; or else the
// end of the last caption (SAMI: its start, five seconds later when it shows
// text), shifted but not scaled; or else empty.
TEST_F(RealTextWriter, HeaderCarriesTheDurationOfTheScript) {
  const struct {
    std::optional<float> last_event_end, timer_factor, last_caption_start;
    bool shows_text;
    float offset;
    std::string duration;
  } cases[] = {
      {83450, 1, {}, false, 0, "83.45"},
      {83450, 1, {}, false, 2, "85.45"},
      {83450, .5f, {}, false, 0, "41.725"},
      {83450, .5f, {}, false, 2, "43.725"},  // the offset is not scaled
      {4250, .955f, {}, false, 0, "4.058"},  // 4058.75 ms, truncated
      {83450, {}, {}, false, 0, "83.45"},    // no Timer line: unscaled
      {83450, 0, {}, false, 0, "83.45"},
      {83450, -1, {}, false, 0, "83.45"},
      {0, {}, {}, false, 0, "0"},  // no event line
      {0, {}, {}, false, 2, "2"},
      {83450, 1, 61500, true, 0, "83.45"},  // the events decide
      {{}, {}, 61500, false, 0, "61.5"},    // a last caption that blanks the screen
      {{}, {}, 61500, true, 0, "66.5"},     // one that shows text lasts 5 s
      {{}, {}, 61500, false, 2.5f, "64"},
      {{}, {}, 61500, true, -1.5f, "65"},
      {{}, .5f, 61500, true, 0, "66.5"},  // not scaled
      {{}, {}, 1500.5f, false, 0, "1.5005"},
      {{}, {}, 12345996, true, 0, "12351"},  // 12,350.996 s to seven digits
      {{}, {}, {}, true, 0, ""},
      {{}, {}, {}, false, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("duration " + c.duration + " offset " + std::to_string(c.offset));
    script.last_event_end = c.last_event_end;
    script.timer_factor = c.timer_factor;
    script.last_caption_start = c.last_caption_start;
    script.last_caption_shows_text = c.shows_text;
    settings.offset_seconds = c.offset;
    EXPECT_EQ(crlf_lines({"<window type=\"generic\" duration=\"" + c.duration +
                              "\" width=\"320\" height=\"30\" bgcolor=\"#000000\" wordwrap=\"true\" />",
                          "<font face=\"arial\" color=\"white\" size=\"2\">", "<center>"}),
              header());
  }
}

struct CueCase {
  float start;
  float offset;
  std::string text;
  std::optional<std::string> line;
};

void expect_cues(RealTextWriter& t, const std::vector<CueCase>& cases) {
  for (const CueCase& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.start) + " offset " + std::to_string(c.offset));
    t.settings.offset_seconds = c.offset;
    // The end the reader resolved is not written.
    EXPECT_EQ(c.line, t.cue_line(c.start, c.start + 5000, c.text));
  }
}

TEST_F(RealTextWriter, SamiCaptionsAreTimedInSecondsWithoutEnd) {
  const std::string wrapped_95 = "<font size=-2>" + std::string(95, 'x') + "<font size=-1>";
  expect_cues(*this, {
      {1000, 0, "Hello", "<time begin=\"1\"><clear/>Hello"},
      {500, 0, "half", "<time begin=\".5\"><clear/>half"},
      {61500, 0, "late", "<time begin=\"61.5\"><clear/>late"},
      {1500.5f, 0, "not truncated", "<time begin=\"1.5005\"><clear/>not truncated"},
      {1.2345678e10f, 0, "exponent", "<time begin=\"1.234568E+07\"><clear/>exponent"},
      // Blank captions: the first six characters decide.
      {2000, 0, "&nbsp;", "<time begin=\"2\"><clear/> "},
      {2000, 0, "nbsp; and more", "<time begin=\"2\"><clear/> "},
      {2000, 0, "a nbsp", "<time begin=\"2\"><clear/> "},
      {2000, 0, "Hello nbsp", "<time begin=\"2\"><clear/>Hello nbsp"},
      {2000, 0, "<P Class=ENUSCC>&nbsp;", "<time begin=\"2\"><clear/> "},
      {2000, 0, "", "<time begin=\"2\"><clear/>"},
      // The offset, in seconds; a caption shifted below zero is dropped.
      {500, -1, "dropped", std::nullopt},
      {1000, -1, "at zero", "<time begin=\"0\"><clear/>at zero"},
      {1000, 2.5f, "later", "<time begin=\"3.5\"><clear/>later"},
      {1000, -0.25f, "earlier", "<time begin=\".75\"><clear/>earlier"},
      // The markup is translated.
      {1000, 0, "<P Class=ENUSCC>Hello</P>", "<time begin=\"1\"><clear/>Hello"},
      {1000, 0, "<font color=RED>x", "<time begin=\"1\"><clear/><font color=red>x<font color=white>"},
      {1000, 0, std::string(95, 'x'), "<time begin=\"1\"><clear/>" + wrapped_95},
  });
}

TEST_F(RealTextWriter, RemovalListAndSizeFitting) {
  const std::string c50(50, 'a');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<P Class=ENUSCC>Hello</P>", "Hello"},
      {"x<</p>/p>y", "xy"},  // the tag left behind by a removal is removed too
      {"<table align=center><p class=x>a  b</p></table></SYNC>", "a b"},
      {"a   b", "a b"},
      {"  <p class=x> lead and trail </p>  ", "lead and trail"},
      {"Hi <p class=x", "Hi"},   // an unclosed tag reaches the end of the caption
      {"x <u", "x <u"},          // not a removed tag: kept as it is
      {"<i>a</i><br>b", "<i>a</i><br>b"},
      {std::string(94, 'x'), std::string(94, 'x')},
      {std::string(95, 'x'), "<font size=-2>" + std::string(95, 'x') + "<font size=-1>"},
      {"<i>" + std::string(96, 'x') + "</i>", "<font size=-2><i>" + std::string(96, 'x') + "</i><font size=-1>"},
      {"a<br>b<br>c", "<font size=-2>a<br>b<br>c<font size=-1>"},
      {"a<br>b", "a<br>b"},
      {c50 + "<br>b", "<font size=-2>" + c50 + "<br>b<font size=-1>"},
      {"<font size=+1>a<br>b<br>c", "<font size=+1>a<br>b<br>c<font size=-1>"},
  };
  for (const auto& [caption, text] : cases) {
    SCOPED_TRACE(caption);
    EXPECT_EQ("<time begin=\"1\"><clear/>" + text, cue_line(1000, 0, caption));
  }
}

TEST_F(RealTextWriter, SsaEventsAreScaledByTheTimerAndCarryTheirEnd) {
  const struct {
    float start, end;
    std::optional<float> timer;
    float offset;
    std::optional<std::string> line;
  } cases[] = {
      {1000, 3000, 1.5f, 0, "<time begin=\"1.5\" end=\"4.5\"><clear/>x"},
      {1000, 3000, 0, 0, "<time begin=\"1\" end=\"3\"><clear/>x"},     // no timer: unscaled
      {1000, 3000, -1, 0, "<time begin=\"1\" end=\"3\"><clear/>x"},
      {1000, 3000, {}, 0, "<time begin=\"1\" end=\"3\"><clear/>x"},
      {1001, 3001, .5f, 0, "<time begin=\".5\" end=\"1.5\"><clear/>x"},  // truncated ms
      {1000, 3000, 1, 2.5f, "<time begin=\"3.5\" end=\"5.5\"><clear/>x"},
      // An event that ends at or before 0 once shifted is not written; one
      // that starts before 0 shows from 0.
      {2000, 2000, 1, -2, std::nullopt},
      {2000, 2000, 1.5f, -3, std::nullopt},
      {2000, 3000, 1.5f, -3, "<time begin=\"0\" end=\"1.5\"><clear/>x"},
      {-6840, 2000, 1, 0, "<time begin=\"0\" end=\"2\"><clear/>x"},
      {-6840, -1200, 1, 0, std::nullopt},
      // The timer scales the times before the offset shifts them.
      {1000, 3000, 1.5f, 2, "<time begin=\"3.5\" end=\"6.5\"><clear/>x"},
      {500, 4250, .955f, 0, "<time begin=\".477\" end=\"4.058\"><clear/>x"},
      {1000, 0, 1, 0, std::nullopt},
      {1000, 3000, 1, -1.5f, "<time begin=\"0\" end=\"1.5\"><clear/>x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " timer " + (c.timer ? std::to_string(*c.timer) : "none"));
    script.timer_factor = c.timer;
    settings.offset_seconds = c.offset;
    EXPECT_EQ(c.line, cue_line(c.start, c.end, "x", Markup::kSsaOverrides));
  }
  // Blank captions are a rule of SAMI input only: SSA's "&nbsp;" is text.
  script.timer_factor = 1;
  settings.offset_seconds = 0;
  EXPECT_EQ("<time begin=\"1\" end=\"2\"><clear/>&amp;nbsp;",
            cue_line(1000, 2000, "&nbsp;", Markup::kSsaOverrides));
}

// A caption of a timeline is written at the times the writer's own lines
// take (the Timer, then the offset), without an end, and its text as given.
TEST_F(RealTextWriter, TimelineCaptionsTakeTheTimesOfCueLines) {
  const struct {
    float start, end;
    std::optional<float> timer;
    float offset;
  } cases[] = {
      {1000, 3000, {}, 0},      {1250, 61500, 1, 0},    {1000, 3000, 1.5f, 0}, {500, 4250, .955f, 0},
      {1000, 3000, 1.5f, 2},    {1000, 3000, 1, 2.5f},  {2000, 4000, 1, -0.25f},
      {1500.5f, 2750, 1, 0},    {9999000, 1.2345678e10f, 1, 0},
  };
  const auto timeline_line = [this](float seconds, std::string_view text) {
    files.create_output(channel::kRealText, dir / "movie.r0");
    // A caption with text is a cue written.
    EXPECT_EQ(!text.empty(), write_realtext_timeline_line(job, seconds, text));
    const std::string bytes = realtext();
    return bytes.substr(0, bytes.size() - 2);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " offset " + std::to_string(c.offset));
    script.timer_factor = c.timer;
    settings.offset_seconds = c.offset;
    const std::optional<std::string> line = cue_line(c.start, c.end, "x", Markup::kSsaOverrides);
    ASSERT_TRUE(line);
    const std::size_t end = line->find("\" end=\"");
    ASSERT_NE(std::string::npos, end);
    const std::size_t close = line->find("\"><clear/>");
    const OutputTimes times =
        realtext_output_times(job, testing::reader_cue(c.start, c.end, "x", Markup::kSsaOverrides));
    EXPECT_EQ(line->substr(0, end) + "\"><clear/>x", timeline_line(times.start, "x"));
    EXPECT_EQ("<time begin=\"" + line->substr(end + 7, close - end - 7) + "\"><clear/>",
              timeline_line(times.end, ""));
  }
}

// SSA input: the override codes become tags, the colour followed by the
// default text colour; the SAMI markup rules (removal list, size fitting)
// do not apply, and tags in the dialogue are its text.
TEST_F(RealTextWriter, SsaOverrideCodesAreTranslated) {
  script.text_color = "yellow";
  const std::string c95(95, 'c');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{\\i1}Hello{\\i0}", "<i>Hello</i>"},
      {"{\\c&H00FFFF&}Gold{\\r} light", "<font color=#FFFF00>Gold</font> light<font color=yellow>"},
      {"{\\fs20}Big\\Nline", "<font size=+1>Big<br>line<font size=-1>"},
      {"{\\k20} Ka{\\k30}ra ", "Kara"},
      {"<P Class=ENUSCC>kept</P>", "&lt;P Class=ENUSCC&gt;kept&lt;/P&gt;"},
      {c95, c95},
      {"", ""},
  };
  for (const auto& [text, written] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ("<time begin=\"1\" end=\"2\"><clear/>" + written,
              cue_line(1000, 2000, text, Markup::kSsaOverrides));
  }
}

TEST_F(RealTextWriter, ALineMayBeLongerThanAText) {
  const std::string caption(kMaxTextLength, 'c');
  EXPECT_EQ("<time begin=\"1\" end=\"2\"><clear/>" + caption,
            cue_line(1000, 2000, caption, Markup::kSsaOverrides));
}

TEST_F(RealTextWriter, AFontTagWithoutItsEndIsFailure5) {
  files.create_output(channel::kRealText, dir / "movie.r0");
  Cue cue;
  cue.start = 1000;
  cue.text = "<font color=red";
  testing::expect_failure(5, [&] { write_realtext_cue(job, cue); });
  EXPECT_EQ("", realtext());
}

TEST_F(RealTextWriter, WholeConversionNamesThePresentationAtTheEnd) {
  script.last_caption_start = 2000;
  write_realtext_header(job);
  EXPECT_TRUE(fs::exists(dir / "movie.sm0"));
  EXPECT_TRUE(fs::exists(dir / "movie.r0"));
  EXPECT_FALSE(fs::exists(dir / "movie.rt"));
  for (auto [start, text] : {std::pair{1000.0f, "one"}, {2000.0f, "&nbsp;"}}) {
    Cue cue;
    cue.start = start;
    cue.end = start + 5000;
    cue.text = text;
    write_realtext_cue(job, cue);
  }
  write_realtext_trailer(job);
  EXPECT_THROW(files.output(channel::kRealText), Failure);
  EXPECT_EQ(crlf_lines({
                "<window type=\"generic\" duration=\"2\" width=\"320\" height=\"30\" "
                "bgcolor=\"#000000\" wordwrap=\"true\" />",
                "<font face=\"arial\" color=\"white\" size=\"2\">",
                "<center>",
                "<time begin=\"1\"><clear/>one",
                "<time begin=\"2\"><clear/> ",
                "</center>",
                "</font>",
                "</window>",
            }),
            read_file(dir / "movie.rt"));
  EXPECT_NE(std::string::npos, read_file(dir / "movie.smil").find("<textstream src=\"movie.rt\""));
  EXPECT_EQ((std::vector<std::string>{"movie.rt", "movie.smil"}), listing());
}

TEST_F(RealTextWriter, NothingIsWrittenWhenEitherNameIsTaken) {
  write_file(dir / "victim.txt", "precious");
  const struct {
    const char* name;
    std::function<void(Files&)> plant;
    std::string message;
  } cases[] = {
      {"a RealText file, any letter case", [&](Files&) { write_file(dir / "Movie.RT", "mine"); },
       "Refusing to write " + (dir / "Movie.RT") + ": it exists already. Nothing was written."},
      {"a kept output", [&](Files&) { write_file(dir / "movie.sm0", "mine"); },
       "Refusing to write " + (dir / "movie.sm0") + ": it exists already. Nothing was written."},
      {"kept captions, any letter case", [&](Files&) { write_file(dir / "Movie.R0", "mine"); },
       "Refusing to write " + (dir / "Movie.R0") + ": it exists already. Nothing was written."},
      {"a link as the staging name",
       [&](Files&) { fs::create_symlink(dir / "victim.txt", dir / "movie.sm0"); },
       "Refusing to write " + (dir / "movie.sm0") + ": it exists already. Nothing was written."},
      {"the input as the RealText name",
       [&](Files& run) {
         write_file(dir / "movie.rt", "<SAMI>\n");
         run.open_input(dir / "movie.rt");
         run.close_input();
       },
       "Refusing to write " + (dir / "movie.rt") +
           ": it is the input file being converted. Nothing was written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A run of its own, which lists the directory as the case left it.
    Files run;
    const OutputJob run_job{run, script, settings, dir / "movie", "movie", ""};
    c.plant(run);
    const std::vector<std::string> before = listing();
    try {
      write_realtext_header(run_job);
      ADD_FAILURE() << "an existing name did not stop the run";
    } catch (const Stop& stop) {
      EXPECT_EQ(1, stop.status);
      EXPECT_EQ(c.message, stop.message);
    }
    EXPECT_EQ(before, listing());
    EXPECT_EQ("precious", read_file(dir / "victim.txt"));
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.path().filename() != "victim.txt") fs::remove(entry.path());
    }
  }
}

}  // namespace
}  // namespace qs
