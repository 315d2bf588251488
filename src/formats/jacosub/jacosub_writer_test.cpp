#include <filesystem>
#include <string>
#include <vector>

#include "common/date.h"
#include "formats/jacosub/jacosub.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::crlf_lines;
using testing::read_file;

// A SAMI-to-JACOsub conversion of `movie` inside a temporary directory, with
// the default prompt answers.
struct JacosubWriter : ::testing::Test {
  // The staged file's bytes; the file is removed, since no output is ever
  // written over an existing file.
  std::string staged() {
    files.close_output(2);
    return testing::take_file(dir / "movie.sm0");
  }
  void open_output() { files.create_output(2, dir / "movie.sm0"); }
  // The bytes one cue writes. The end is the one its reader resolved: a
  // SAMI caption's from the next SYNC tag (or five seconds after its start
  // at the body end), an SSA event's its own.
  std::string cue_line(float start, float end, const std::string& text,
                       Markup markup = Markup::kSamiTags) {
    open_output();
    write_jacosub_cue(job, testing::reader_cue(start, end, text, markup));
    return staged();
  }

  testing::TempDir dir;
  Files files;
  ScriptInfo script;
  Settings settings;
  OutputJob job{files, script, settings, dir / "movie", "movie", ""};
};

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
  const Case cases[] = {
      {100, 0, "100", "0"},
      {30, -2.5f, "30", "-2.5"},
      {100, 0.5f, "100", ".5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time_res_text + " " + c.shift_text);
    settings.jacosub_time_res = c.time_res;
    settings.jacosub_shift = c.shift;
    write_jacosub_header(job);
    EXPECT_EQ(crlf_lines(header_lines("", "Converted by Wrenfeather", c.time_res_text,
                                      c.shift_text)),
              staged());
  }
}

TEST_F(JacosubWriter, HeaderKeepsAnAuthorOfTheInput) {
  script.title = "Movie";
  script.author = " Jo";
  write_jacosub_header(job);
  EXPECT_EQ(crlf_lines(header_lines("Movie", " Jo", "100", "0")), staged());
}

TEST_F(JacosubWriter, CueIsWrittenWithItsEnd) {
  struct Case {
    float start, end;
    std::string text;
    std::string written;  // empty: no line
  };
  const Case cases[] = {
      {1000, 3500, "Hello", "0:00:01.00 0:00:03.50 D0 {} Hello"},
      {61000, 66000, "Last", "0:01:01.00 0:01:06.00 D0 {} Last"},
      {1000, 3500, "<i>Hello</i><br>World", "0:00:01.00 0:00:03.50 D0 {} Hello\\nWorld"},
      {1000, 3500, "&Nbsp;", ""},
      {1000, 3500, "<i></i>", ""},
      {-0.5f, 3500, "Negative", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.written.empty() ? "" : crlf_lines({c.written}), cue_line(c.start, c.end, c.text));
  }
}

TEST_F(JacosubWriter, SsaEventsKeepTheirTimesAndCodes) {
  struct Case {
    float start, end;
    std::string text;
    std::string written;  // empty: no line
  };
  // The script's Timer (here 1.5) is not applied; override codes are not
  // tags and stay, and a line break between text becomes JACOsub's.
  const Case cases[] = {
      {1500, 3000, "{\\i1}Hi{\\i0},\\Nthere", "0:00:01.50 0:00:03.00 D0 {} {\\i1}Hi{\\i0},\\nthere"},
      {1500, 3000, "a <b>c</b>  d", "0:00:01.50 0:00:03.00 D0 {} a c d"},
      {1500, 3000, "&nbsp;", "0:00:01.50 0:00:03.00 D0 {} &nbsp;"},
      {1500, 3000, "", ""},
      // Before the video's start: shown from 0, or not at all.
      {-10, 3000, "Negative", "0:00:00.00 0:00:03.00 D0 {} Negative"},
      {-3000, 0, "Gone before the start", ""},
  };
  script.timer_factor = 1.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.written.empty() ? "" : crlf_lines({c.written}),
              cue_line(c.start, c.end, c.text, Markup::kSsaOverrides));
  }
}

// The next caption's SYNC tag could not be read: the end of this one fails
// with its number.
TEST_F(JacosubWriter, AnEndThatFailedToReadFails) {
  open_output();
  Cue cue;
  cue.start = 1000;
  cue.end_failure = 5;
  cue.text = "Hello";
  testing::expect_failure(5, [&] { write_jacosub_cue(job, cue); });
}

// Readers take the fraction of each time in #TIMERES units.
TEST_F(JacosubWriter, TimesFollowTheTimeResolution) {
  struct Case {
    float time_res;
    float start, end;
    std::string written;
  };
  const Case cases[] = {
      {100, 1000, 3500, "0:00:01.00 0:00:03.50 D0 {} x"},
      {100, 1015, 3599.9f, "0:00:01.01 0:00:03.59 D0 {} x"},
      {30, 1500, 3500, "0:00:01.15 0:00:03.15 D0 {} x"},
      {30, 1050, 3999, "0:00:01.01 0:00:03.29 D0 {} x"},
      {30, 3600000, 3661034, "1:00:00.00 1:01:01.01 D0 {} x"},
      {1000, 1500, 65007, "0:00:01.500 0:01:05.07 D0 {} x"},
      {1, 1999, 2000, "0:00:01.00 0:00:02.00 D0 {} x"},
      {25.5f, 1500, 3500, "0:00:01.50 0:00:03.50 D0 {} x"},
      {-30, 1500, 3500, "0:00:01.50 0:00:03.50 D0 {} x"},
      // Times of long films, split exactly as the clock text splits them:
      // 32,768,999 ms is held as the float 32,769,000, a whole second, and
      // 9,999,998,976 ms as itself, though its seconds as a float are
      // 9,999,999.
      {30, 10032920, 12345996, "2:47:12.27 3:25:45.29 D0 {} x"},
      {1000, 10032920, 12345996, "2:47:12.920 3:25:45.996 D0 {} x"},
      {30, 1000, 32768999.f, "0:00:01.00 9:06:09.00 D0 {} x"},
      {30, 1000, 9999998976.f, "0:00:01.00 2777:46:38.29 D0 {} x"},
      {30, 1000, -2000, "0:00:01.00 0:00:00.00 D0 {} x"},
      // Times between whole milliseconds: the fraction that the number text
      // of the seconds shows, at every size (8281.0005 s is held as
      // 8281.000977, written 8281.001), in whole units; where that text
      // rounds up to the next second (8281.9995 s is written 8282), the
      // milliseconds of the time.
      {1000, 8281000.5f, 8281999.5f, "2:18:01.01 2:18:01.999 D0 {} x"},
      {1000, 1000001.6f, 1500.5f, "0:16:40.02 0:00:01.500 D0 {} x"},
      {30, 8281000.5f, 8192099.5f, "2:18:01.00 2:16:32.03 D0 {} x"},
      {30, 33.4f, 999.99994f, "0:00:00.01 0:00:00.29 D0 {} x"},
      {1000, 7.9f, 65.25f, "0:00:00.07 0:00:00.65 D0 {} x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time_res) + " " + std::to_string(c.end));
    settings.jacosub_time_res = c.time_res;
    EXPECT_EQ(crlf_lines({c.written}), cue_line(c.start, c.end, "x"));
  }
}

TEST_F(JacosubWriter, WholeFileIsNamedAtTheEnd) {
  testing::write_file(dir / "movie.smi", "<SAMI>\r\n");
  files.open_input(dir / "movie.smi");
  settings.jacosub_time_res = 30;
  settings.jacosub_shift = -2.5f;
  write_jacosub_header(job);
  Cue cue;
  cue.start = 1500;
  cue.end = 6500;  // the last caption: five seconds
  cue.text = "<P Class=ENUSCC>One";
  write_jacosub_cue(job, cue);
  write_jacosub_trailer(job);
  std::vector<std::string> lines = header_lines("", "Converted by Wrenfeather", "30", "-2.5");
  lines.push_back("0:00:01.15 0:00:06.15 D0 {} One");
  EXPECT_EQ(crlf_lines(lines), read_file(dir / "movie.js"));
  EXPECT_FALSE(std::filesystem::exists(dir / "movie.sm0"));
}

}  // namespace
}  // namespace qs
