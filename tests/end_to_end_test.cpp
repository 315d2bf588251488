// The built program as a user meets it: real files in a temporary directory,
// answers on standard input, and the files it writes compared byte for byte.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "common/date.h"
#include "common/text.h"
#include "support/testing.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using testing::fixture;
using testing::read_file;
using testing::RunOptions;
using testing::run_quillshift;
using testing::TempDir;
using testing::write_file;

const std::string kBanner = "Quillshift VERSION 1.30\nBY Wrenfeather 12/27/2000\n \n \n";
const std::string kMenu =
    " \nSupported Script Output Formats\n1 - Microsoft SAMI\n2 - Real Networks SMIL/RT\n"
    "3 - Substation Alpha Script\n4 - JACOsub\n";
const std::string kComplete = "\n\nCONVERSION COMPLETE\n";

/// The files of a directory, by name.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

/// A SAMI output with the default header, `body` and the closing lines.
std::string with_sami_header(const std::vector<std::string>& body) {
  std::vector<std::string> lines = {
      "<SAMI>", "<HEAD>", "<Title></Title>", "<STYLE TYPE=\"text/css\">", "<!-",
      "P {margin-left:8pt; margin-right:8pt; margin-bottom:8pt; margin-top:8pt;",
      "   text-align:center; font-size:12pt; font-family:arial;",
      "   font-weight:normal; color:white;}", ".ENUSCC {Name:English; lang:en-US; SAMIType:CC;}",
      "#STDPrn {Name:Standard Print; font-size:15;}", "#LargePrn {Name:Large Print; font-size:20;}",
      "#SmallPrn {Name:Small Print; font-size:10;}", "->", "</Style>", "</HEAD>", "<BODY>"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("</BODY>");
  lines.push_back("</SAMI>");
  return testing::crlf_lines(lines);
}

TEST(EndToEnd, SamiToSamiWithTheWholeDialogue) {
  TempDir dir;
  const std::string input = fixture("end_to_end/movie.smi");
  write_file(dir / "movie.smi", input);
  const auto run = run_quillshift(dir.path(), {"movie"}, "1\n\n");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(kBanner + "File Found: movie.smi [Microsoft SAMI]\n" + kMenu +
                "Enter Script Type (1-4): \nOutput Format: [Microsoft SAMI]\n"
                "Offset in SECONDS (default is 0): \n" + kComplete,
            run.out);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(fixture("end_to_end/movie.to-sami.expected"), read_file(dir / "movie-1.smi"));
  EXPECT_EQ(input, read_file(dir / "movie.smi"));
  EXPECT_EQ((std::vector<std::string>{"movie-1.smi", "movie.smi"}), listing(dir.path()));
}

// A SubRip or WebVTT file, typed bare, is found with its extension and
// recognised by its content; the dialogue offers it the menu's four
// outputs, with the prompts that a SAMI input gets (before the script is
// read), and its header takes the defaults.
TEST(EndToEnd, SubRipAndWebVttInTheDialogue) {
  const struct {
    const char* fixture;
    const char* file;
    const char* found;
  } inputs[] = {
      {"srt/real/crlf_bom_italics.srt", "movie.srt", "File Found: movie.srt [SubRip]\n"},
      {"webvtt/real/crlf_bom_entities.vtt", "movie.vtt", "File Found: movie.vtt [WebVTT]\n"},
  };
  const struct {
    const char* answers;
    const char* prompts;  // the output's line and its prompts
    const char* output;
  } outputs[] = {
      {"1\n\n", "Output Format: [Microsoft SAMI]\nOffset in SECONDS (default is 0): \n", "movie.smi"},
      {"3\n\n\n",
       "Output Format: [SubStation Alpha Script]\nTimer (default is 100): \nPlay Res Y (default is 240): \n",
       "movie.ssa"},
  };
  for (const auto& input : inputs) {
    for (const auto& output : outputs) {
      SCOPED_TRACE(std::string(input.file) + " to " + output.output);
      // A directory each: an output would be found first by the next run.
      TempDir dir;
      write_file(dir / input.file, fixture(input.fixture));
      const auto run = run_quillshift(dir.path(), {"movie"}, output.answers);
      EXPECT_EQ(0, run.status) << run.err;
      EXPECT_EQ(kBanner + input.found + kMenu + "Enter Script Type (1-4): \n" + output.prompts + kComplete,
                run.out);
      std::vector<std::string> files = {input.file, output.output};
      std::sort(files.begin(), files.end());
      EXPECT_EQ(files, listing(dir.path()));
      if (std::string(output.output) == "movie.smi") {
        EXPECT_EQ(0u, read_file(dir / "movie.smi").find(with_sami_header({}).substr(0, 120)))
            << "the default header";
      }
    }
  }
}

TEST(EndToEnd, SamiToSsaAndJacosub) {
  TempDir dir;
  write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
  const auto ssa = run_quillshift(dir.path(), {"movie.smi"}, "3\n\n\n");
  EXPECT_EQ(0, ssa.status);
  EXPECT_EQ(kBanner + "File Found: movie.smi [Microsoft SAMI]\n" + kMenu +
                "Enter Script Type (1-4): \nOutput Format: [SubStation Alpha Script]\n"
                "Timer (default is 100): \nPlay Res Y (default is 240): \n" + kComplete,
            ssa.out);
  EXPECT_EQ(fixture("end_to_end/movie.to-ssa.expected"), read_file(dir / "movie.ssa"));

  const auto js = run_quillshift(dir.path(), {"movie.smi"}, "4\n30\n-2.5\n");
  EXPECT_EQ(0, js.status);
  EXPECT_EQ(kBanner + "File Found: movie.smi [Microsoft SAMI]\n" + kMenu +
                "Enter Script Type (1-4): \nOutput Format: [JACOSub Script]\n \n"
                "TimeRes (default is 100): \nShift (default is 0): \n" + kComplete,
            js.out);
  std::string expected = fixture("end_to_end/movie.to-jacosub-30.expected");
  expected.replace(expected.find("{DATE}"), 6, today_text());
  EXPECT_EQ(expected, read_file(dir / "movie.js"));
  EXPECT_EQ((std::vector<std::string>{"movie.js", "movie.smi", "movie.ssa"}), listing(dir.path()));
}

const std::string kRealTextPrompts =
    "Output Format: [RealNetworks SMIL/RT]\n \nVideo Format (rm/avi/mpg/mov) (default is AVI): \n"
    "Video Width (default is 320): \nVideo Height (default is 240): \n"
    "Offset in SECONDS (default is 0): \n";

TEST(EndToEnd, SamiToRealTextWithItsPresentation) {
  const struct {
    const char* name;
    std::string answers;
    std::string expected;  // fixture name without ".rt.expected" / ".smil.expected"
  } cases[] = {
      {"defaults", "2\n\n\n\n\n", "movie.to-realtext"},
      {"answers", "2\nMPG\n320.5\n480\n-1.5\n", "movie.to-realtext-mpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string input = fixture("end_to_end/movie.smi");
    write_file(dir / "movie.smi", input);
    const auto run = run_quillshift(dir.path(), {"movie"}, c.answers);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(kBanner + "File Found: movie.smi [Microsoft SAMI]\n" + kMenu +
                  "Enter Script Type (1-4): \n" + kRealTextPrompts + kComplete,
              run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(fixture("end_to_end/" + c.expected + ".smil.expected"), read_file(dir / "movie.smil"));
    EXPECT_EQ(fixture("end_to_end/" + c.expected + ".rt.expected"), read_file(dir / "movie.rt"));
    EXPECT_EQ(input, read_file(dir / "movie.smi"));
    EXPECT_EQ((std::vector<std::string>{"movie.rt", "movie.smi", "movie.smil"}), listing(dir.path()));
  }
}

// A caption may fill a whole text; its time line is longer than a text.
TEST(EndToEnd, ARealTextLineMayBeLongerThanAText) {
  TempDir dir;
  const std::string sync = "<SYNC Start=1000><P Class=ENUSCC>";
  const std::string piece(30000, 'x');
  // The caption is gathered from two lines into exactly a whole text, the
  // blank that joins them counted.
  const std::string rest(kMaxTextLength - sync.size() - 14 - piece.size() - 1 - 7, 'y');
  write_file(dir / "movie.smi", "<SAMI>\n<BODY>\n" + sync + "<font size=+1>" + piece + "\n" + rest +
                                    "</font>\n</BODY>\n");
  const auto run = run_quillshift(dir.path(), {"movie"}, "2\n\n\n\n\n");
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::string line =
      "<time begin=\"1\"><clear/><font size=+1>" + piece + " " + rest + "</font><font size=-1>";
  EXPECT_GT(line.size(), kMaxTextLength);
  EXPECT_NE(std::string::npos,
            read_file(dir / "movie.rt").find("<center>\r\n" + line + "\r\n</center>\r\n"));
}

// SSA scripts in the old (v4) and the current (v4+) layout, converted into
// every output.
TEST(EndToEnd, SsaToEveryOutput) {
  const struct {
    std::string script;     // under tests/fixtures/ssa
    std::string file;       // its name in the directory
    std::string argument;   // the name given on the command line
    std::string answers;    // menu choice and prompts
    std::string output;     // the file written beside the input
    std::string expected;   // under tests/fixtures/end_to_end
    // RealText output: the SMIL presentation written beside it, and its bytes.
    std::string presentation = "";
    std::string presentation_expected = "";
  } cases[] = {
      {"harbour_v4", "harbour_v4.ssa", "harbour_v4", "1\n\n", "harbour_v4.smi",
       "harbour_v4.to-sami.expected"},
      {"harbour_v4", "harbour_v4.ssa", "harbour_v4", "3\n\n\n", "harbour_v4-1.ssa",
       "harbour_v4.to-ssa.expected"},
      {"harbour_v4", "harbour_v4.ssa", "harbour_v4", "4\n\n\n", "harbour_v4.js",
       "harbour_v4.to-jacosub.expected"},
      {"ferry_v4plus", "ferry_v4plus.ssa", "ferry_v4plus", "1\n\n", "ferry_v4plus.smi",
       "ferry_v4plus.to-sami.expected"},
      {"ferry_v4plus", "ferry_v4plus.ssa", "ferry_v4plus", "3\n\n\n", "ferry_v4plus-1.ssa",
       "ferry_v4plus.to-ssa.expected"},
      {"ferry_v4plus", "ferry_v4plus.ssa", "ferry_v4plus", "4\n\n\n", "ferry_v4plus.js",
       "ferry_v4plus.to-jacosub.expected"},
      // v4+ scripts are mostly named .ass: the content decides.
      {"ferry_v4plus", "Ferry.ASS", "ferry.ass", "3\n\n\n", "Ferry-1.ssa",
       "ferry_v4plus.to-ssa.expected"},
      // CR-only line ends; its Timer line of 95.5 replaces the answer 100.
      {"cr_only", "cr_only.ssa", "cr_only", "3\n100\n\n", "cr_only-1.ssa",
       "cr_only.to-ssa.expected"},
      // RealText: begin and end from each event, the duration from the last.
      {"harbour_v4", "harbour_v4.ssa", "harbour_v4", "2\n\n\n\n\n", "harbour_v4.rt",
       "harbour_v4.to-realtext.rt.expected", "harbour_v4.smil", "harbour_v4.to-realtext.smil.expected"},
      // An offset of -2.5 drops the first event and starts the second at 0.
      {"ferry_v4plus", "ferry_v4plus.ssa", "ferry_v4plus", "2\nMPG\n640\n480\n-2.5\n",
       "ferry_v4plus.rt", "ferry_v4plus.to-realtext-mpg.rt.expected", "ferry_v4plus.smil",
       "ferry_v4plus.to-realtext-mpg.smil.expected"},
      // The Timer of 95.5 scales every time and the duration, in whole
      // milliseconds.
      {"cr_only", "cr_only.ssa", "cr_only", "2\n\n\n\n\n", "cr_only.rt",
       "cr_only.to-realtext.rt.expected", "cr_only.smil", "cr_only.to-realtext.smil.expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    TempDir dir;
    const std::string input = fixture("ssa/" + c.script + ".ssa");
    write_file(dir / c.file, input);
    const auto run = run_quillshift(dir.path(), {c.argument}, c.answers);
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ("", run.err);
    EXPECT_NE(std::string::npos,
              run.out.find("File Found: " + lower_case(c.file) + " [SubStation Alpha Script]\n"));
    EXPECT_EQ(kComplete, run.out.substr(run.out.size() - kComplete.size()));
    const auto expected = [](const std::string& name) {
      std::string bytes = fixture("end_to_end/" + name);
      if (const std::size_t date = bytes.find("{DATE}"); date != std::string::npos) {
        bytes.replace(date, 6, today_text());
      }
      return bytes;
    };
    EXPECT_EQ(expected(c.expected), read_file(dir / c.output));
    EXPECT_EQ(input, read_file(dir / c.file));
    std::vector<std::string> files = {c.file, c.output};
    if (!c.presentation.empty()) {
      EXPECT_EQ(expected(c.presentation_expected), read_file(dir / c.presentation));
      files.push_back(c.presentation);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, listing(dir.path()));
  }
}

// For SSA input the prompts come before the script is read: a script that
// stops the run does so after them, before any output exists.
TEST(EndToEnd, SsaPromptsComeBeforeTheScriptIsRead) {
  TempDir dir;
  write_file(dir / "m.ssa", "[Script Info]\r\nDialogue: 0,0:00:01.00,0:00:02.00\r\n");
  const auto run = run_quillshift(dir.path(), {"m.ssa"}, "1\n-2\n");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(kBanner + "File Found: m.ssa [SubStation Alpha Script]\n" + kMenu +
                "Enter Script Type (1-4): \nOutput Format: [Microsoft SAMI]\n"
                "Offset in SECONDS (default is 0): \nUnknown Error\nError Code #: 5\n",
            run.out);
  EXPECT_EQ((std::vector<std::string>{"m.ssa"}), listing(dir.path()));
}

// Captions as long as a line can be: the override codes are gone at once.
// A line longer than a text can hold stops the run.
TEST(EndToEnd, SsaCaptionsOfThousandsOfCodes) {
  const std::string head = "[Script Info]\r\n[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,";
  std::string karaoke = "Ka";
  while (karaoke.size() + head.size() + 6 < 32767) karaoke += "{\\k20}";
  std::string breaks = "a";
  for (int i = 0; i < 8190; ++i) breaks += "\\N";
  const struct {
    std::string text;
    std::string caption;
  } cases[] = {{karaoke, "Ka"}, {breaks, "a<br>"}};
  for (const auto& c : cases) {
    TempDir dir;
    write_file(dir / "m.ssa", head + c.text + "\r\n");
    const auto run = run_quillshift(dir.path(), {"m"}, "1\n\n");
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(with_sami_header({"<SYNC Start=1000><P Class=ENUSCC>" + c.caption,
                                "<SYNC Start=2000><P Class=ENUSCC>&nbsp;"}),
              read_file(dir / "m.smi"));
  }

  std::string too_long = head;
  for (int i = 0; i < 30000; ++i) too_long += "{\\k20}";
  TempDir dir;
  write_file(dir / "m.ssa", too_long + "\r\n");
  const auto run = run_quillshift(dir.path(), {"m"}, "1\n\n");
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.out.find("Unknown Error\nError Code #: 5\n"));
  EXPECT_EQ((std::vector<std::string>{"m.ssa"}), listing(dir.path()));
}

TEST(EndToEnd, NameTypedAtThePromptWithAnOffset) {
  TempDir dir;
  write_file(dir / "Movie.SMI", fixture("end_to_end/movie.smi"));
  const auto run = run_quillshift(dir.path(), {}, "Movie.SMI\n1\n2.5\n");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(kBanner + "Enter Target File: \nFile Found: movie.smi [Microsoft SAMI]\n" + kMenu +
                "Enter Script Type (1-4): \nOutput Format: [Microsoft SAMI]\n"
                "Offset in SECONDS (default is 0): \n" + kComplete,
            run.out);
  EXPECT_EQ(fixture("end_to_end/movie.to-sami-offset-2.5.expected"), read_file(dir / "Movie-1.smi"));
}

TEST(EndToEnd, InputInAnotherDirectoryIsConvertedBesideIt) {
  TempDir dir;
  fs::create_directories(dir.path() / "subs" / "my.dir");
  write_file(dir / "subs/my.dir/Movie.smi", fixture("end_to_end/movie.smi"));
  const auto run = run_quillshift(dir.path(), {"SUBS/MY.DIR/MOVIE"}, "1\n\n");
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("File Found: subs/my.dir/movie.smi [Microsoft SAMI]\n"));
  EXPECT_EQ(fixture("end_to_end/movie.to-sami.expected"), read_file(dir / "subs/my.dir/Movie-1.smi"));
  EXPECT_EQ((std::vector<std::string>{"subs"}), listing(dir.path()));
}

TEST(EndToEnd, ArgumentsAreJoinedIntoOneName) {
  TempDir dir;
  write_file(dir / "my movie.smi", fixture("end_to_end/movie.smi"));
  const auto run = run_quillshift(dir.path(), {"my", "movie"}, "1\n\n");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(fixture("end_to_end/movie.to-sami.expected"), read_file(dir / "my movie-1.smi"));
}

TEST(EndToEnd, FileNamesNeverRunCommands) {
  TempDir dir;
  const std::string name = "a;touch pwned;b";
  write_file(dir / (name + ".smi"), fixture("end_to_end/movie.smi"));
  const auto run = run_quillshift(dir.path(), {name + ".smi"}, "1\n\n");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ((std::vector<std::string>{name + "-1.smi", name + ".smi"}), listing(dir.path()));
}

TEST(EndToEnd, StopsAndTheirExitStatuses) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string file, contents, input;
    int status;
    std::string out_tail;
    std::string err;  // standard error: the trap's extra line, or a stop's message
  } cases[] = {
      {"empty name", {}, "", "", "\n", 0, "Enter Target File: \n", ""},
      {"unknown format", {"notes.txt"}, "notes.txt", "hello\n", "", 1,
       "Input File: NOTES.TXT [UNKNOWN FORMAT]\nFile found, but unable to determine format\n", ""},
      {"realtext input", {"clip"}, "clip.rt", "<window>\n<time begin=\"0\">x\n", "", 1,
       "File Found: clip.rt [RealNetworks SMIL/RT]\nRT/SMIL Input Not Supported Yet\n", ""},
      {"jacosub input", {"clip.js"}, "clip.js", "#TIMERES 100\n", "", 1,
       "File Found: clip.js [JACOSub Script]\nJS Input Not Supported Yet\n", ""},
      {"no such file", {"Ghost"}, "", "", "", 1,
       "File does not exist, or unable to determine file format.\n",
       "quillshift: Ghost: file not found, as named or with .smi, .rt, .ssa, .js, .srt or .vtt added: "
       "No such file or directory [53]\n"},
      {"other extension missing", {"ghost.txt"}, "", "", "", 1,
       "File not found... check your spelling.\n",
       "quillshift: ghost.txt: file not found: No such file or directory [53]\n"},
      {"missing directory", {"nodir/movie"}, "", "", "", 1, "Unknown Error\nError Code #: 76\n",
       "quillshift: nodir/movie: a directory on the path does not exist: "
       "No such file or directory [76]\n"},
      {"a directory", {"subs"}, "subs/", "", "", 1, "Unknown Error\nError Code #: 75\n",
       "quillshift: subs: path or file access error: Is a directory [75]\n"},
      {"end of input at the menu", {"m"}, "m.smi", "<SAMI>\n", "", 1, "Enter Script Type (1-4): \n",
       "No output format was chosen: the input ended.\n"},
      {"unclosed style comment", {"m"}, "m.smi", "<SAMI>\n<STYLE>\n<!--\nP {}\n", "1\n", 1,
       "Output Format: [Microsoft SAMI]\nUnknown Error\nError Code #: 62\n",
       "quillshift: m: the input ends before the script does [62]\n"},
      {"sync tag without >", {"m"}, "m.smi", "<SAMI>\n<BODY>\n<SYNC Start=1\n</BODY>\n", "1\n\n", 1,
       "Offset in SECONDS (default is 0): \nUnknown Error\nError Code #: 5\n",
       "quillshift: m: the input holds a line or tag the converter cannot take apart [5]\n"},
      {"ssa event line with two commas", {"m"}, "m.ssa",
       "[Script Info]\n[Events]\nDialogue: Marked=0,0:00:01.00,0:00:02.00\n", "3\n\n\n", 1,
       "Play Res Y (default is 240): \nUnknown Error\nError Code #: 5\n",
       "quillshift: m: the input holds a line or tag the converter cannot take apart [5]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.file.ends_with("/")) {
      fs::create_directory(dir / c.file);
    } else if (!c.file.empty()) {
      write_file(dir / c.file, c.contents);
    }
    const auto run = run_quillshift(dir.path(), c.args, c.input);
    EXPECT_EQ(c.status, run.status);
    ASSERT_GE(run.out.size(), c.out_tail.size()) << run.out;
    EXPECT_EQ(c.out_tail, run.out.substr(run.out.size() - c.out_tail.size()));
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(std::string::npos, run.out.find("CONVERSION COMPLETE"));
    if (!c.file.empty()) {
      EXPECT_EQ((std::vector<std::string>{c.file.substr(0, c.file.find('/'))}), listing(dir.path()));
    }
  }
}

TEST(EndToEnd, UnendedBodyKeepsThePartialOutputStaged) {
  TempDir dir;
  write_file(dir / "m.smi", "<SAMI>\n<BODY>\n<SYNC Start=1>one\n<SYNC Start=2>two\n");
  const auto run = run_quillshift(dir.path(), {"m"}, "1\n\n");
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.out.find("Unknown Error\nError Code #: 62\n"));
  const std::string staged = read_file(dir / "m.sm0");
  EXPECT_NE(std::string::npos, staged.find("<SYNC Start=1><P Class=ENUSCC>one\r\n"));
  EXPECT_EQ(std::string::npos, staged.find("two"));
  EXPECT_FALSE(fs::exists(dir / "m-1.smi"));
}

TEST(EndToEnd, AFontTagWithoutItsEndStopsWithTheOutputStaged) {
  TempDir dir;
  write_file(dir / "m.smi", "<SAMI>\n<BODY>\n<SYNC Start=1>ok\n<SYNC Start=2><font color=red\n</BODY>\n");
  const auto run = run_quillshift(dir.path(), {"m"}, "3\n\n\n");
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.out.find("Play Res Y (default is 240): \nUnknown Error\nError Code #: 5\n"));
  const std::string staged = read_file(dir / "m.sm0");
  EXPECT_NE(std::string::npos, staged.find("Dialogue: Marked=0,0:00:00.00,0:00:00.00,*Default,,0000,0000,0000,,ok\r\n"));
  EXPECT_FALSE(fs::exists(dir / "m.ssa"));
}

TEST(EndToEnd, AnExistingOutputIsNeverReplaced) {
  TempDir dir;
  write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
  write_file(dir / "Movie-1.smi", "keep me");
  const auto run = run_quillshift(dir.path(), {"movie"}, "1\n\n");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(std::string::npos, run.out.find("CONVERSION COMPLETE"));
  EXPECT_NE(std::string::npos, run.err.find("movie.sm0"));
  EXPECT_NE(std::string::npos, run.err.find("movie-1.smi"));
  EXPECT_EQ("keep me", read_file(dir / "Movie-1.smi"));
  EXPECT_EQ(fixture("end_to_end/movie.to-sami.expected"), read_file(dir / "movie.sm0"));
}

TEST(EndToEnd, TheInputIsNeverOverwrittenByItsStagingFile) {
  TempDir dir;
  const std::string input = fixture("end_to_end/movie.smi");
  write_file(dir / "movie.sm0", input);
  const auto run = run_quillshift(dir.path(), {"movie.sm0"}, "1\n\n");
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.out.find("File Found: movie.sm0 [Microsoft SAMI]\n"));
  EXPECT_NE(std::string::npos, run.err.find("movie.sm0"));
  EXPECT_EQ(input, read_file(dir / "movie.sm0"));
  EXPECT_EQ((std::vector<std::string>{"movie.sm0"}), listing(dir.path()));
}

// Nothing is ever written into an existing file: a staging name or RealText
// name that is taken, in any letter case, a symbolic link included, stops
// the run before any output is created.
TEST(EndToEnd, ATakenOutputNameStopsTheRunBeforeAnythingIsWritten) {
  const struct {
    const char* name;
    std::function<void(const TempDir&)> plant;
    std::string answers;
    std::string taken;
  } cases[] = {
      {"a leftover staging file", [](const TempDir& d) { write_file(d / "movie.sm0", std::string(100000, 'z')); },
       "1\n\n", "movie.sm0"},
      {"an output kept as the staging file, then another output",
       [](const TempDir& d) {
         write_file(d / "movie.ssa", "someone else's");
         const auto kept = run_quillshift(d.path(), {"movie"}, "3\n\n\n");
         EXPECT_EQ(1, kept.status);
         EXPECT_EQ(fixture("end_to_end/movie.to-ssa.expected"), read_file(d / "movie.sm0"));
       },
       "4\n\n\n", "movie.sm0"},
      {"the staging name as a link", [](const TempDir& d) {
         write_file(d / "victim.txt", "precious");
         fs::create_symlink("victim.txt", d / "movie.sm0");
       },
       "3\n\n\n", "movie.sm0"},
      {"a RealText file of the user's", [](const TempDir& d) { write_file(d / "Movie.RT", "mine"); },
       "2\n\n\n\n\n", "Movie.RT"},
      {"a second RealText run",
       [](const TempDir& d) {
         EXPECT_EQ(0, run_quillshift(d.path(), {"movie"}, "2\n\n\n\n\n").status);
       },
       "2\n\n\n\n\n", "movie.rt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
    c.plant(dir);
    std::map<std::string, std::string> before;
    for (const std::string& name : listing(dir.path())) before[name] = read_file(dir / name);
    const auto run = run_quillshift(dir.path(), {"movie"}, c.answers);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(std::string::npos, run.out.find("CONVERSION COMPLETE"));
    EXPECT_EQ("Refusing to write " + c.taken + ": it exists already. Nothing was written.\n", run.err);
    std::map<std::string, std::string> after;
    for (const std::string& name : listing(dir.path())) after[name] = read_file(dir / name);
    EXPECT_EQ(before, after);
  }
}

// The presentation is given its final name first: when that name is taken,
// both files keep their staging names, and nothing is left under the
// captions' final name.
TEST(EndToEnd, ATakenPresentationNameKeepsThePresentationStaged) {
  TempDir dir;
  write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
  write_file(dir / "Movie.SMIL", "mine");
  const auto run = run_quillshift(dir.path(), {"movie"}, "2\n\n\n\n\n");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(std::string::npos, run.out.find("CONVERSION COMPLETE"));
  EXPECT_EQ("The converted script was kept as movie.sm0 and movie.r0: movie.smil exists already "
            "and was not replaced.\n",
            run.err);
  EXPECT_EQ("mine", read_file(dir / "Movie.SMIL"));
  EXPECT_EQ(fixture("end_to_end/movie.to-realtext.smil.expected"), read_file(dir / "movie.sm0"));
  EXPECT_EQ(fixture("end_to_end/movie.to-realtext.rt.expected"), read_file(dir / "movie.r0"));
  EXPECT_EQ((std::vector<std::string>{"Movie.SMIL", "movie.r0", "movie.sm0", "movie.smi"}), listing(dir.path()));
}

TEST(EndToEnd, ASamiScriptNamedLikeItsRealTextOutputIsNeverOverwritten) {
  TempDir dir;
  const std::string input = fixture("end_to_end/movie.smi");
  write_file(dir / "movie.rt", input);
  const auto run = run_quillshift(dir.path(), {"movie.rt"}, "2\n\n\n\n\n");
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.out.find("File Found: movie.rt [Microsoft SAMI]\n"));
  EXPECT_EQ("Refusing to write movie.rt: it is the input file being converted. Nothing was written.\n",
            run.err);
  EXPECT_EQ(input, read_file(dir / "movie.rt"));
  EXPECT_EQ((std::vector<std::string>{"movie.rt"}), listing(dir.path()));
}

TEST(EndToEnd, AFontTagWithoutItsEndStopsTheRealTextOutput) {
  TempDir dir;
  write_file(dir / "m.smi", "<SAMI>\n<BODY>\n<SYNC Start=1000>ok\n<SYNC Start=2000><font color=red\n</BODY>\n");
  const auto run = run_quillshift(dir.path(), {"m"}, "2\n\n\n\n\n");
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos,
            run.out.find("Offset in SECONDS (default is 0): \nUnknown Error\nError Code #: 5\n"));
  EXPECT_NE(std::string::npos, read_file(dir / "m.sm0").find("<textstream src=\"m.rt\""));
  // The captions written so far stay under their staging name: nothing
  // stands under m.rt to stop the next run.
  EXPECT_EQ(testing::crlf_lines({"<window type=\"generic\" duration=\"2\" width=\"320\" height=\"30\" "
                                 "bgcolor=\"#000000\" wordwrap=\"true\" />",
                                 "<font face=\"arial\" color=\"white\" size=\"2\">", "<center>",
                                 "<time begin=\"1\"><clear/>ok"}),
            read_file(dir / "m.r0"));
  EXPECT_EQ((std::vector<std::string>{"m.r0", "m.sm0", "m.smi"}), listing(dir.path()));
}

// ---------------------------------------------------------------- options

/// Every file of a directory with its bytes, by name.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    out[entry.path().filename()] = entry.is_directory() ? "<dir>" : read_file(entry.path());
  }
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// The option form converts exactly as the dialogue does with the same name
// and the same answers: for every input and every output, the two runs in
// fresh directories leave the same files with the same bytes and end alike.
// Where the outputs exist already, the dialogue converts and keeps its
// output staged (or, for RealText, stops at the captions' name), while the
// option form leaves the file alone before anything is written. Rows for
// new inputs and outputs go into these two tables.
TEST(OptionForm, ConvertsExactlyAsTheDialogue) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string name;
    bool outputs_exist = false;
  } inputs[] = {
      {"sami named without extension", {{"movie.smi", fixture("end_to_end/movie.smi")}}, "movie"},
      {"sami in another case, in a directory", {{"subs/Clip.SMI", fixture("clients/markup.smi")}}, "Subs/clip.smi"},
      {"ssa", {{"evening.ssa", fixture("ssa/evening.ssa")}}, "evening"},
      {"ssa v4+ named .ass", {{"Ferry.ASS", fixture("ssa/ferry_v4plus.ssa")}}, "ferry.ass"},
      {"ssa with a Timer line and CR-only line ends", {{"cr_only.ssa", fixture("ssa/cr_only.ssa")}}, "cr_only"},
      {"ssa outputs already there",
       {{"evening.ssa", fixture("ssa/evening.ssa")}, {"Evening.smi", "keep"}, {"evening-1.SSA", "keep"},
        {"evening.RT", "keep"}, {"evening.js", "keep"}},
       "evening.ssa", true},
      {"outputs already there",
       {{"movie.smi", fixture("end_to_end/movie.smi")}, {"Movie-1.smi", "keep"}, {"movie.SSA", "keep"},
        {"movie.rt", "keep"}, {"movie.js", "keep"}},
       "movie.smi", true},
      {"sami without body end", {{"cut.smi", "<SAMI>\n<BODY>\n<SYNC Start=1>one\n<SYNC Start=2>two\n"}}, "cut"},
      {"unknown format", {{"notes.txt", "hello\n"}}, "notes.txt"},
      {"jacosub input", {{"clip.js", "#TIMERES 100\n"}}, "clip"},
      {"missing", {}, "ghost"},
  };
  const struct {
    const char* what;
    std::string answers;
    std::vector<std::string> options;
  } outputs[] = {
      {"sami", "1\n\n", {"--to", "sami"}},
      {"sami with offset", "1\n2.5\n", {"--to", "smi", "--offset", "2.5"}},
      {"realtext", "2\n\n\n\n\n", {"--to", "realtext"}},
      {"realtext with settings", "2\nMPG\n640\n0\n-1\n",
       {"--to", "rt", "--video-ext", "MPG", "--video-width", "640", "--video-height", "0", "--offset", "-1"}},
      {"ssa", "3\n\n\n", {"--to", "ssa"}},
      {"ssa with settings", "3\n95.5\n480\n", {"--to", "3", "--timer", "95.5", "--play-res-y", "480"}},
      {"jacosub", "4\n\n\n", {"--to", "jacosub"}},
      {"jacosub with settings", "4\n30\n-2.5\n", {"--to", "js", "--time-res", "30", "--shift", "-2.5"}},
  };
  for (const auto& input : inputs) {
    for (const auto& output : outputs) {
      SCOPED_TRACE(std::string(input.what) + " to " + output.what);
      TempDir dialogue_dir;
      TempDir option_dir;
      for (const TempDir* dir : {&dialogue_dir, &option_dir}) {
        for (const auto& [file, bytes] : input.files) {
          fs::create_directories((dir->path() / file).parent_path());
          write_file(dir->path() / file, bytes);
        }
      }
      const auto dialogue = run_quillshift(dialogue_dir.path(), {input.name}, output.answers);
      std::vector<std::string> args = output.options;
      args.push_back(input.name);
      const auto options = run_quillshift(option_dir.path(), args, "");

      EXPECT_EQ(dialogue.status, options.status);
      if (input.outputs_exist) {
        std::map<std::string, std::string> untouched(input.files.begin(), input.files.end());
        EXPECT_EQ(untouched, contents(option_dir.path()));
        EXPECT_EQ("", options.out);
        EXPECT_TRUE(options.err.starts_with("quillshift: " + input.name + ": ")) << options.err;
        EXPECT_TRUE(options.err.ends_with(" exists already; nothing written (--force replaces it)\n"))
            << options.err;
        continue;
      }
      EXPECT_EQ(contents(dialogue_dir.path()), contents(option_dir.path()));
      if (input.name == "Subs/clip.smi") {
        EXPECT_EQ(contents(dialogue_dir.path() / "subs"), contents(option_dir.path() / "subs"));
      }
      const bool converted = dialogue.out.ends_with("CONVERSION COMPLETE\n");
      EXPECT_EQ(converted, dialogue.status == 0);
      if (converted) {
        EXPECT_EQ("", options.err);
        ASSERT_EQ(1u, lines_of(options.out).size()) << options.out;
        EXPECT_TRUE(options.out.starts_with(input.name + " -> ")) << options.out;
      } else {
        EXPECT_EQ("", options.out);
        ASSERT_EQ(1u, lines_of(options.err).size()) << options.err;
        EXPECT_TRUE(options.err.starts_with("quillshift: " + input.name + ": ")) << options.err;
        // A message of the dialogue's own on standard error reads the same.
        if (!dialogue.err.empty() && !dialogue.err.starts_with("quillshift: ")) {
          EXPECT_NE(std::string::npos, options.err.find(dialogue.err)) << options.err;
        }
      }
    }
  }
}

TEST(OptionForm, ReportsEachFileAndGoesOnAfterOneFails) {
  TempDir dir;
  const std::string movie = fixture("end_to_end/movie.smi");
  write_file(dir / "a.smi", movie);
  fs::create_directory(dir / "sub");
  write_file(dir / "sub/b.smi", movie);
  fs::create_directory(dir / "folder.smi");
  write_file(dir / "c.smi", movie);
  const std::vector<std::string> files = {"a.smi", "SUB/B", "folder.smi", "c"};

  std::vector<std::string> args = {"--to", "ssa", "--play-res-y", "480"};
  args.insert(args.end(), files.begin(), files.end());
  const auto run = run_quillshift(dir.path(), args, "");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("a.smi -> a.ssa\nSUB/B -> sub/b.ssa\nc -> c.ssa\n", run.out);
  EXPECT_EQ("quillshift: folder.smi: path or file access error: Is a directory [75]\n", run.err);
  const std::string expected = read_file(dir / "a.ssa");
  EXPECT_NE(std::string::npos, expected.find("PlayResY: 480"));
  EXPECT_EQ(expected, read_file(dir / "sub/b.ssa"));
  EXPECT_EQ(expected, read_file(dir / "c.ssa"));

  // Quiet, and a second pass: every output exists now. Each file whose
  // output exists gets one line and nothing is written for it; no staging
  // file is left to stop a later run.
  args.insert(args.begin(), "-q");
  const auto before = contents(dir.path());
  const auto again = run_quillshift(dir.path(), args, "");
  EXPECT_EQ(1, again.status);
  EXPECT_EQ("", again.out);
  EXPECT_EQ("quillshift: a.smi: a.ssa exists already; nothing written (--force replaces it)\n"
            "quillshift: SUB/B: sub/b.ssa exists already; nothing written (--force replaces it)\n"
            "quillshift: folder.smi: path or file access error: Is a directory [75]\n"
            "quillshift: c: c.ssa exists already; nothing written (--force replaces it)\n",
            again.err);
  EXPECT_EQ(before, contents(dir.path()));
  EXPECT_EQ((std::vector<std::string>{"b.smi", "b.ssa"}), listing(dir.path() / "sub"));

  // Another output of the same files converts; --force replaces the SSA
  // outputs, each in one rename.
  const auto quiet_ok = run_quillshift(dir.path(), {"--quiet", "--to", "js", "a.smi", "c"}, "");
  EXPECT_EQ(0, quiet_ok.status);
  EXPECT_EQ("", quiet_ok.out + quiet_ok.err);
  EXPECT_TRUE(fs::exists(dir / "a.js") && fs::exists(dir / "c.js"));
  write_file(dir / "c.ssa", "stale");
  const auto forced = run_quillshift(dir.path(), {"--to", "ssa", "--play-res-y", "480", "-f", "a.smi", "c"}, "");
  EXPECT_EQ(0, forced.status) << forced.err;
  EXPECT_EQ("a.smi -> a.ssa\nc -> c.ssa\n", forced.out);
  EXPECT_EQ(expected, read_file(dir / "a.ssa"));
  EXPECT_EQ(expected, read_file(dir / "c.ssa"));
  for (const auto& [name, bytes] : contents(dir.path())) EXPECT_FALSE(name.ends_with(".sm0")) << name;
}

// A name with control bytes is one line in every report, quoted as the
// shell reads it back; the dialogue's own lines show it as it is.
TEST(OptionForm, NamesWithControlBytesAreQuotedInTheirLines) {
  TempDir dir;
  const std::string name = "it's\na\tb.smi";
  const std::string shown = "'it'\\''s'$'\\n''a'$'\\t''b";
  write_file(dir / name, fixture("end_to_end/movie.smi"));
  write_file(dir / "plain.smi", fixture("end_to_end/movie.smi"));

  const auto run = run_quillshift(dir.path(), {"--to", "ssa", name, "plain.smi", "gh\x1bost"}, "");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(shown + ".smi' -> " + shown + ".ssa'\nplain.smi -> plain.ssa\n", run.out);
  EXPECT_EQ("quillshift: 'gh'$'\\033''ost': file not found, as named or with .smi, .rt, .ssa, .js, .srt or .vtt "
            "added: No such file or directory [53]\n",
            run.err);
  EXPECT_EQ(fixture("end_to_end/movie.to-ssa.expected"), read_file(dir / "it's\na\tb.ssa"));

  // The names a stop message gives are quoted too.
  const auto again = run_quillshift(dir.path(), {"--to", "ssa", name}, "");
  EXPECT_EQ(1, again.status);
  EXPECT_EQ("", again.out);
  EXPECT_EQ("quillshift: " + shown + ".smi': " + shown +
                ".ssa' exists already; nothing written (--force replaces it)\n",
            again.err);

  // The dialogue's lines on standard error quote the names; its transcript
  // shows them as they are. Its output is kept under the staging name, which
  // then stops the next run.
  const auto kept = run_quillshift(dir.path(), {name}, "3\n\n\n");
  EXPECT_EQ(1, kept.status);
  EXPECT_NE(std::string::npos, kept.out.find("File Found: " + name + " [Microsoft SAMI]\n")) << kept.out;
  EXPECT_EQ("The converted script was kept as " + shown + ".sm0': " + shown +
                ".ssa' exists already and was not replaced.\n",
            kept.err);
  const auto blocked = run_quillshift(dir.path(), {name}, "3\n\n\n");
  EXPECT_EQ(1, blocked.status);
  EXPECT_EQ("Refusing to write " + shown + ".sm0': it exists already. Nothing was written.\n", blocked.err);
  write_file(dir / "no\ncue.smi", "<SAMI>\r\n<BODY>\r\n<SYNC Time=1000>Hello\r\n</BODY>\r\n");
  const auto lost = run_quillshift(dir.path(), {"no\ncue.smi"}, "3\n\n\n");
  EXPECT_EQ(1, lost.status);
  EXPECT_EQ("quillshift: 'no'$'\\n''cue.smi': no cue was written, though the script holds captions with text; "
            "the output is kept\n",
            lost.err);
  const auto missing = run_quillshift(dir.path(), {"gh\x1bost"}, "");
  EXPECT_EQ(1, missing.status);
  EXPECT_TRUE(missing.out.ends_with("\nFile does not exist, or unable to determine file format.\n"));
  EXPECT_EQ("quillshift: 'gh'$'\\033''ost': file not found, as named or with .smi, .rt, .ssa, .js, .srt or .vtt "
            "added: No such file or directory [53]\n",
            missing.err);
}

// The report lines are the run's result: one that cannot be written stops
// the run with status 1 and the reason, and no later file is converted. A
// closed pipe is a write error like any other (SIGPIPE is ignored).
TEST(OptionForm, AReportLineThatCannotBeWrittenStopsTheRun) {
  const struct {
    const char* stdout_kind;
    const char* reason;
  } cases[] = {{"/dev/full", "No space left on device"}, {"broken pipe", "Broken pipe"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stdout_kind);
    TempDir dir;
    write_file(dir / "a.smi", fixture("end_to_end/movie.smi"));
    write_file(dir / "b.smi", fixture("end_to_end/movie.smi"));
    RunOptions options;
    options.stdout_kind = c.stdout_kind;
    const std::string message = "quillshift: standard output: " + std::string(c.reason) + "\n";

    const auto run = run_quillshift(dir.path(), {"--to", "ssa", "a.smi", "b.smi"}, "", options);
    EXPECT_EQ(1, run.status) << "no death by SIGPIPE (141)";
    EXPECT_EQ(message, run.err);
    EXPECT_EQ(fixture("end_to_end/movie.to-ssa.expected"), read_file(dir / "a.ssa"));
    EXPECT_EQ((std::vector<std::string>{"a.smi", "a.ssa", "b.smi"}), listing(dir.path()));

    // Quiet, nothing is written there; the help and the version are.
    EXPECT_EQ(0, run_quillshift(dir.path(), {"-q", "--to", "js", "a.smi"}, "", options).status);
    for (const char* option : {"--help", "--version"}) {
      const auto text = run_quillshift(dir.path(), {option}, "", options);
      EXPECT_EQ(1, text.status) << option;
      EXPECT_EQ(message, text.err) << option;
    }
  }
}

TEST(OptionForm, HelpVersionAndUsageErrors) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out_start;
    std::string err;
  } cases[] = {
      {{"--help"}, 0, "Usage: quillshift [FILE]\n", ""},
      {{"-h", "movie.smi"}, 0, "Usage: quillshift [FILE]\n", ""},
      {{"--version"}, 0, "quillshift 1.30\n", ""},
      {{"-V"}, 0, "quillshift 1.30\n", ""},
      {{"--frobnicate", "movie.smi"}, 2, "",
       "quillshift: unrecognized option '--frobnicate'\nTry 'quillshift --help'.\n"},
      {{"--to", "ssa", "--timer", "soon", "movie.smi"}, 2, "",
       "quillshift: invalid value 'soon' for option '--timer': not a number\nTry 'quillshift --help'.\n"},
      {{"--to", "sami", "movie.smi", "--shift", "1"}, 2, "",
       "quillshift: option '--shift' does not apply to sami output (only to jacosub)\n"
       "Try 'quillshift --help'.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
    const auto run = run_quillshift(dir.path(), c.args, "1\n\n");
    EXPECT_EQ(c.status, run.status);
    EXPECT_TRUE(run.out.starts_with(c.out_start)) << run.out;
    if (c.out_start.empty()) {
      EXPECT_EQ("", run.out);
    }
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ((std::vector<std::string>{"movie.smi"}), listing(dir.path()));
  }
}

TEST(OptionForm, DashDashLeavesTheDialogue) {
  TempDir dir;
  write_file(dir / "-odd.smi", fixture("end_to_end/movie.smi"));
  const auto run = run_quillshift(dir.path(), {"--", "-odd"}, "1\n\n");
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_EQ(fixture("end_to_end/movie.to-sami.expected"), read_file(dir / "-odd-1.smi"));
}

TEST(EndToEnd, TheFileNamedAndExaminedIsTheFileConverted) {
  const std::string sami = fixture("end_to_end/movie.smi");
  const std::string ssa = "[Script Info]\nTitle: another script\n";
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string typed, answers;
    int status;
    std::string found_line;
    std::string output;  // compared with the SSA expected from movie.smi
  } cases[] = {
      {"a bare name that exists as typed", {{"movie", sami}, {"movie.smi", ssa}}, "movie",
       "3\n\n\n", 0, "File Found: movie [Microsoft SAMI]\n", "movie.ssa"},
      {"another extension after a known one", {{"old.smi.bak", sami}, {"old.smi", ssa}},
       "old.smi.bak", "3\n\n\n", 0, "File Found: old.smi.bak [Microsoft SAMI]\n", "old.ssa"},
      {"a known extension with more after it", {{"show.smil", "<smil>\n"}, {"show.smi", sami}},
       "show.smil", "", 1,
       "File Found: show.smil [RealNetworks SMIL/RT]\nRT/SMIL Input Not Supported Yet\n", ""},
      {"a typed extension that is missing", {{"movie.smi", sami}}, "movie.ssa", "3\n\n\n", 0,
       "File Found: movie.smi [Microsoft SAMI]\n", "movie.ssa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) write_file(dir / name, bytes);
    const auto run = run_quillshift(dir.path(), {c.typed}, c.answers);
    EXPECT_EQ(c.status, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find(c.found_line)) << run.out;
    if (!c.output.empty()) {
      EXPECT_EQ(fixture("end_to_end/movie.to-ssa.expected"), read_file(dir / c.output));
    }
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(bytes, read_file(dir / name));
  }
}

/// The answers that convert to each output with its defaults, and the files
/// that the conversion of movie.smi or movie.ssa makes: the output renamed
/// at the end and, for RealText, the captions renamed after it.
struct OutputCase {
  const char* answers;
  const char* final_name;
  const char* captions_name;  // nullptr, or RealText's movie.rt
};
constexpr OutputCase kOutputs[] = {
    {"1\n\n", "movie-1.smi", nullptr},
    {"2\n\n\n\n\n", "movie.smil", "movie.rt"},
    {"3\n\n\n", "movie.ssa", nullptr},
    {"4\n\n\n", "movie.js", nullptr},
};
constexpr OutputCase kSsaOutputs[] = {
    {"1\n\n", "movie.smi", nullptr},
    {"2\n\n\n\n\n", "movie.smil", "movie.rt"},
    {"3\n\n\n", "movie-1.ssa", nullptr},
    {"4\n\n\n", "movie.js", nullptr},
};

/// Both inputs, each with the outputs it converts to.
const struct {
  const char* file;
  const char* fixture;
  const OutputCase (&outputs)[4];
} kInputs[] = {
    {"movie.smi", "end_to_end/movie.smi", kOutputs},
    {"movie.ssa", "ssa/harbour_v4.ssa", kSsaOutputs},
};

TEST(EndToEnd, NoOtherProgramIsStarted) {
  for (const auto& input : kInputs) {
  for (const auto& output : input.outputs) {
    SCOPED_TRACE(std::string(input.file) + " to " + output.final_name);
    TempDir dir;
    TempDir scratch;
    write_file(dir / input.file, fixture(input.fixture));
    RunOptions options;
    options.wrapper = {"strace", "-f", "-qq", "-e", "trace=execve", "-o", scratch / "trace"};
    const auto run = run_quillshift(dir.path(), {"movie"}, output.answers, options);
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_TRUE(fs::exists(dir / output.final_name));
    if (output.captions_name != nullptr) {
      EXPECT_TRUE(fs::exists(dir / output.captions_name));
    }
    const std::string trace = read_file(scratch / "trace");
    std::vector<std::string> calls;
    for (std::size_t at = trace.find("execve("); at != std::string::npos;
         at = trace.find("execve(", at + 1)) {
      calls.push_back(trace.substr(at, trace.find('\n', at) - at));
    }
    ASSERT_EQ(1u, calls.size()) << trace;
    EXPECT_EQ(0u, calls[0].find(std::string("execve(\"") + QS_BINARY + "\"")) << calls[0];
  }
  }
}

// A script of a few megabytes whose body never reaches "</body>": the file
// ends in the middle of a caption. The run fails with 62 after the prompts,
// every caption before the cut one is in the staged output, and the cut
// one is lost; the same with CR-only line ends.
TEST(EndToEnd, ALargeSamiScriptCutOffInACaptionFailsWith62) {
  std::string crlf = fixture("end_to_end/movie.smi");
  crlf = crlf.substr(0, crlf.find("<BODY>")) + "<BODY>\r\n";
  long last = 0;
  for (long i = 0; crlf.size() < 2000000; ++i) {
    crlf += "<SYNC Start=" + std::to_string(1000 + i * 1500) + "><P Class=ENUSCC>caption number " +
            std::to_string(i) + "\r\n";
    last = i;
  }
  crlf += "<SYNC Start=" + std::to_string(1000 + (last + 1) * 1500) +
          "><P Class=ENUSCC>the cut caption\r\nwhose second line stops in the mid";
  std::string cr_only = crlf;
  for (std::size_t at = cr_only.find("\r\n"); at != std::string::npos; at = cr_only.find("\r\n", at)) {
    cr_only.erase(at + 1, 1);
    ++at;
  }
  ASSERT_EQ(std::string::npos, cr_only.find('\n'));

  for (const std::string* input : {&crlf, &cr_only}) {
    SCOPED_TRACE(input == &crlf ? "CR LF" : "CR only");
    TempDir dir;
    write_file(dir / "movie.smi", *input);
    const auto run = run_quillshift(dir.path(), {"movie"}, "3\n\n\n");
    EXPECT_EQ(1, run.status);
    const std::string tail = "Output Format: [SubStation Alpha Script]\nTimer (default is 100): \n"
                             "Play Res Y (default is 240): \nUnknown Error\nError Code #: 62\n";
    ASSERT_GE(run.out.size(), tail.size()) << run.out;
    EXPECT_EQ(tail, run.out.substr(run.out.size() - tail.size()));
    EXPECT_EQ("quillshift: movie: the input ends before the script does [62]\n", run.err);
    EXPECT_EQ(*input, read_file(dir / "movie.smi"));
    const std::string staged = read_file(dir / "movie.sm0");
    EXPECT_NE(std::string::npos, staged.find(",,caption number 0\r\n"));
    EXPECT_NE(std::string::npos, staged.find(",,caption number " + std::to_string(last) + "\r\n"));
    EXPECT_EQ(std::string::npos, staged.find("the cut caption"));
    EXPECT_EQ((std::vector<std::string>{"movie.sm0", "movie.smi"}), listing(dir.path()));
  }
}

TEST(EndToEnd, ALargeScriptConvertsInASmallAddressSpace) {
  // Memory stays within a few buffers whatever the input's size and line
  // ends: a 3 MB script with lone CR line ends (one line to a reader that
  // took only LF for a line end) converts into every output under a 16 MiB
  // address-space limit, as the same script with CR LF does without one.
  if (QS_SANITIZED) GTEST_SKIP() << "the sanitizers reserve far more address space than that";
  std::string crlf = fixture("end_to_end/movie.smi");
  crlf = crlf.substr(0, crlf.find("<BODY>")) + "<BODY>\r\n";
  for (long i = 0; crlf.size() < 3000000; ++i) {
    crlf += "<SYNC Start=" + std::to_string(1000 + i * 1500) +
            "><P Class=ENUSCC><font color=red>caption</font> number " + std::to_string(i) + "\r\n";
  }
  crlf += "</BODY>\r\n</SAMI>\r\n";
  std::string cr_only = crlf;
  for (std::size_t at = cr_only.find("\r\n"); at != std::string::npos; at = cr_only.find("\r\n", at)) {
    cr_only.erase(at + 1, 1);
    ++at;
  }
  for (const OutputCase& output : kOutputs) {
    SCOPED_TRACE(output.final_name);
    std::map<std::string, std::string> written[2];
    for (int limited = 0; limited < 2; ++limited) {
      TempDir dir;
      write_file(dir / "movie.smi", limited != 0 ? cr_only : crlf);
      RunOptions options;
      if (limited != 0) options.address_space_limit = 16L << 20;
      const auto run = run_quillshift(dir.path(), {"movie"}, output.answers, options);
      EXPECT_EQ(0, run.status) << run.err;
      for (const std::string& name : listing(dir.path())) {
        if (name != "movie.smi") written[limited][name] = read_file(dir / name);
      }
    }
    EXPECT_FALSE(written[0].empty());
    EXPECT_TRUE(written[0] == written[1]);
  }
}

TEST(EndToEnd, ALargeTimelineConvertsInASmallAddressSpace) {
  // An SSA script of four tracks written one after another, each over the
  // same eight hours (120,000 events, far out of start order, three or four
  // on screen at once), becomes a timeline in SAMI and RealText under a
  // 16 MiB address-space limit, as it does without one: the passes hold
  // their windows, not the script.
  if (QS_SANITIZED) GTEST_SKIP() << "the sanitizers reserve far more address space than that";
  std::string script =
      "[Script Info]\r\nTitle: Four tracks\r\n\r\n[Events]\r\n"
      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";
  const auto clock = [](unsigned long ms) {
    char text[64];
    std::snprintf(text, sizeof text, "%lu:%02lu:%02lu.%02lu", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms / 10 % 100);
    return std::string(text);
  };
  for (unsigned long track = 0; track < 4; ++track) {
    for (unsigned long line = 0; line < 30000; ++line) {
      const unsigned long start = line * 1000 + track * 250;
      script += "Dialogue: 0," + clock(start) + "," + clock(start + 600) + ",Default,,0,0,0,,track " +
                std::to_string(track) + " line " + std::to_string(line) + "\r\n";
    }
  }
  for (const OutputCase& output : {kSsaOutputs[0], kSsaOutputs[1]}) {
    SCOPED_TRACE(output.final_name);
    std::map<std::string, std::string> written[2];
    for (int limited = 0; limited < 2; ++limited) {
      TempDir dir;
      write_file(dir / "movie.ssa", script);
      RunOptions options;
      if (limited != 0) options.address_space_limit = 16L << 20;
      const auto run = run_quillshift(dir.path(), {"movie.ssa"}, output.answers, options);
      EXPECT_EQ(0, run.status) << run.err;
      for (const std::string& name : listing(dir.path())) {
        if (name != "movie.ssa") written[limited][name] = read_file(dir / name);
      }
    }
    EXPECT_FALSE(written[0].empty());
    EXPECT_TRUE(written[0] == written[1]);
    const std::string& captions = written[0][output.captions_name != nullptr ? "movie.rt" : "movie.smi"];
    EXPECT_NE(std::string::npos,
              captions.find("track 0 line 29999" + std::string(output.captions_name != nullptr ? "<br/>" : "<br>") +
                            "track 1 line 29999" + (output.captions_name != nullptr ? "<br/>" : "<br>") +
                            "track 2 line 29999\r\n"));
  }
}

/// Everything under `root`: each entry's kind, size, inode, change time and
/// bytes, by path.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st{};
    EXPECT_EQ(0, lstat(entry.path().c_str(), &st));
    std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec) + " " +
                        std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
    if (S_ISREG(st.st_mode)) facts += " " + read_file(entry.path());
    entries[fs::relative(entry.path(), root).string()] = facts;
  }
  return entries;
}

TEST(EndToEnd, NothingButTheNewOutputChanges) {
  for (const auto& input : kInputs) {
  for (const auto& output : input.outputs) {
    SCOPED_TRACE(std::string(input.file) + " to " + output.final_name);
    TempDir root;
    fs::create_directories(root.path() / "work" / "subs");
    fs::create_directories(root.path() / "elsewhere");
    write_file(root / (std::string("work/subs/") + input.file), fixture(input.fixture));
    // Files beside the input and elsewhere, some with names the run uses
    // in other formats (movie.rt only where the run does not write it).
    if (output.captions_name == nullptr) write_file(root / "work/subs/movie.rt", "not touched");
    write_file(root / "work/subs/movie-1.js", "not touched");
    write_file(root / "work/subs/notes.txt", "not touched");
    write_file(root / "work/movie.ssa", "not touched");
    write_file(root / (std::string("elsewhere/") + input.file), fixture(input.fixture));
    const auto before = snapshot(root.path());

    const auto run =
        run_quillshift(root.path() / "work", {std::string("subs/") + input.file}, output.answers);
    EXPECT_EQ(0, run.status) << run.out << run.err;

    auto after = snapshot(root.path());
    for (const char* name : {output.final_name, output.captions_name}) {
      if (name == nullptr) continue;
      const std::string made = std::string("work/subs/") + name;
      ASSERT_EQ(1u, after.count(made)) << "the output is beside the input";
      after.erase(made);
    }
    // Only the input's directory itself may have changed (its new entries).
    EXPECT_NE(before.at("work/subs"), after.at("work/subs"));
    after["work/subs"] = before.at("work/subs");
    EXPECT_EQ(before, after);
  }
  }
}

/// A small file system for a full-disk run: a tmpfs of `size` bytes where
/// mounting is permitted, none otherwise (the caller limits the file size).
class SmallDisk {
 public:
  SmallDisk(const fs::path& at, long size) : at_(at) {
    const std::string options = "size=" + std::to_string(size);
    mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_;
};

TEST(EndToEnd, AFullDiskStopsWithTheOutputStaged) {
  // Many captions: the output is far larger than the room left for it.
  std::string input = "<SAMI>\n<BODY>\n";
  for (int i = 0; i < 3000; ++i) {
    input += "<SYNC Start=" + std::to_string(i * 1000) + "><P Class=ENUSCC>caption number " +
             std::to_string(i) + "\n";
  }
  input += "</BODY>\n</SAMI>\n";
  ASSERT_GT(input.size(), 100000u);

  for (const bool try_tmpfs : {true, false}) {
    for (const auto& output : kOutputs) {
      SCOPED_TRACE(std::string(output.final_name) + (try_tmpfs ? " on a small disk" : " with a size limit"));
      TempDir dir;
      fs::create_directories(dir.path() / "disk");
      const long room = 256 * 1024;
      std::optional<SmallDisk> disk;
      if (try_tmpfs) disk.emplace(dir.path() / "disk", room);
      RunOptions options;
      if (!disk || !disk->mounted()) options.file_size_limit = 16 * 1024;
      const fs::path here = dir.path() / "disk";
      write_file(here / "movie.smi", input);
      if (disk && disk->mounted()) {
        // Fill the disk, leaving 20 KB for the output.
        write_file(here / "filler", std::string(static_cast<std::size_t>(room) - input.size() - 20 * 1024, 'f'));
      }

      const auto run = run_quillshift(here, {"movie"}, output.answers, options);
      EXPECT_EQ(1, run.status) << run.out << run.err;
      const std::string tail = "Unknown Error\nError Code #: 61\n";
      ASSERT_GE(run.out.size(), tail.size());
      EXPECT_EQ(tail, run.out.substr(run.out.size() - tail.size()));
      EXPECT_EQ(input, read_file(here / "movie.smi"));
      EXPECT_FALSE(fs::exists(here / output.final_name));
      // RealText's captions stay under their staging name, like the small
      // presentation before them.
      const std::string partial = read_file(here / (output.captions_name ? "movie.r0" : "movie.sm0"));
      EXPECT_GT(partial.size(), 1000u) << "the partial output stays where it was written";
      EXPECT_TRUE(fs::exists(here / "movie.sm0"));
      if (output.captions_name != nullptr) {
        EXPECT_FALSE(fs::exists(here / output.captions_name));
      }
    }
  }
}

TEST(EndToEnd, AnyAnswersEndTheRunWithoutAHang) {
  std::mt19937 random(20261223);
  std::string noise(1 << 16, '\0');
  for (char& c : noise) c = static_cast<char>(random() & 0xFF);
  const struct {
    const char* name;
    std::string answers;
    bool close_stdin;
  } cases[] = {
      {"standard input closed", "", true},
      {"a 10 MB answer line", std::string(10 * 1024 * 1024, '7') + "\n\n\n", false},
      {"NUL bytes in answers", std::string("\0\0\0\n3\0\n\0\n\0", 10), false},
      {"random bytes", noise, false},
  };
  for (const auto& c : cases) {
    for (const bool named : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (named ? ", name given" : ", name asked"));
      TempDir dir;
      write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
      RunOptions options;
      options.close_stdin = c.close_stdin;
      const auto run = run_quillshift(dir.path(), named ? std::vector<std::string>{"movie"}
                                                        : std::vector<std::string>{},
                                      c.answers, options);
      EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status;
      EXPECT_EQ(fixture("end_to_end/movie.smi"), read_file(dir / "movie.smi"));
    }
  }
}

TEST(EndToEnd, ClosedStandardStreamsAreNeverWrittenThrough) {
  for (const char* closed : {"stdout", "stderr", "both"}) {
    SCOPED_TRACE(closed);
    TempDir dir;
    write_file(dir / "m.smi", "<SAMI>\n<BODY>\n<SYNC Start=1>one\n<SYNC Start=2>two\n");
    write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
    RunOptions options;
    if (std::string(closed) != "stderr") options.stdout_kind = "closed";
    options.close_stderr = std::string(closed) != "stdout";

    // A failure: the trap's message goes nowhere, not into the staged file.
    const auto failed = run_quillshift(dir.path(), {"m"}, "3\n\n\n", options);
    EXPECT_EQ(1, failed.status);
    const std::string staged = read_file(dir / "m.sm0");
    EXPECT_EQ(0u, staged.find("[Script Info]\r\n")) << staged.substr(0, 80);
    EXPECT_EQ(std::string::npos, staged.find("Error"));

    // A whole conversion writes its output as usual.
    const auto done = run_quillshift(dir.path(), {"movie"}, "3\n\n\n", options);
    EXPECT_EQ(0, done.status);
    EXPECT_EQ(fixture("end_to_end/movie.to-ssa.expected"), read_file(dir / "movie.ssa"));
  }
}

TEST(EndToEnd, AConsoleThatCannotBeWrittenStopsTheRun) {
  for (const char* kind : {"broken pipe", "/dev/full"}) {
    SCOPED_TRACE(kind);
    TempDir dir;
    write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
    RunOptions options;
    options.stdout_kind = kind;
    const auto run = run_quillshift(dir.path(), {"movie"}, "3\n\n\n", options);
    EXPECT_EQ(1, run.status) << "no death by SIGPIPE (141)";
    EXPECT_NE(std::string::npos, run.err.find("The console could not be written to")) << run.err;
    EXPECT_EQ((std::vector<std::string>{"movie.smi"}), listing(dir.path()));
  }
}

TEST(EndToEnd, MalformedInputsAndNames) {
  const std::string long_line(32767 - 14, 'x');
  const std::string sami_long = "<SAMI>\n<BODY>\n<SYNC Start=1>" + long_line + "\n</BODY>\n";
  const std::string sami_too_long = "<SAMI>\n<BODY>\n<SYNC Start=1>" + long_line + "y\n</BODY>\n";
  ASSERT_EQ(32767u, sami_long.find("\n</BODY>") - sami_long.find("<SYNC"));
  const std::string converted = "Output Format: [JACOSub Script]\n \nTimeRes (default is 100): \n"
                                "Shift (default is 0): \n\n\nCONVERSION COMPLETE\n";
  const std::string name_max(4096, 'n');
  const std::string odd = "my \"odd\" 'name';$(touch pwned)\nline";
  enum Setup { kFile, kDirectory, kFifo, kNothing };
  const struct {
    const char* what;
    Setup setup;
    std::string file, contents;
    std::vector<std::string> args;
    std::string answers;
    int status;
    std::string out_tail;
    std::string output;  // a file that must exist afterwards, if any
  } cases[] = {
      {"unclosed font tag", kFile, "m.smi", "<SAMI>\n<BODY>\n<SYNC Start=1><font color=red\n</BODY>\n",
       {"m"}, "3\n\n\n", 1, "Play Res Y (default is 240): \nUnknown Error\nError Code #: 5\n", "m.sm0"},
      {"unclosed italic and bold", kFile, "m.smi", "<SAMI>\n<BODY>\n<SYNC Start=1><i><b>open\n</BODY>\n",
       {"m"}, "4\n\n\n", 0, converted, "m.js"},
      {"unclosed style comment", kFile, "m.smi", "<SAMI>\n<STYLE>\n<!--\nP {}\n", {"m"}, "4\n", 1,
       "Output Format: [JACOSub Script]\nUnknown Error\nError Code #: 62\n", ""},
      {"sync tag without >", kFile, "m.smi", "<SAMI>\n<BODY>\n<SYNC Start=1\n</BODY>\n", {"m"},
       "4\n\n\n", 1, "Shift (default is 0): \nUnknown Error\nError Code #: 5\n", ""},
      {"sync tag whose > comes first", kFile, "m.smi", "<SAMI>\n<BODY>\n<P> <SYNC Start=1\n</BODY>\n",
       {"m"}, "4\n\n\n", 1, "Shift (default is 0): \nUnknown Error\nError Code #: 5\n", ""},
      {"short event line", kFile, "m.ssa", "[Script Info]\n[Events]\nDialogue: Marked=0,0:00\n",
       {"m"}, "4\n\n\n", 1, "Shift (default is 0): \nUnknown Error\nError Code #: 5\n", ""},
      {"short v4+ event line", kFile, "m.ssa", "[Script Info]\n[Events]\nDialogue: 0,0:00:01.00\n",
       {"m"}, "1\n\n", 1, "Offset in SECONDS (default is 0): \nUnknown Error\nError Code #: 5\n", ""},
      {"a line of 32,767 bytes", kFile, "m.smi", sami_long, {"m"}, "4\n\n\n", 0, converted, "m.js"},
      {"a line of 32,768 bytes", kFile, "m.smi", sami_too_long, {"m"}, "4\n", 1,
       "Output Format: [JACOSub Script]\nUnknown Error\nError Code #: 5\n", ""},
      {"only NUL bytes", kFile, "zeros.smi", std::string(4096, '\0'), {"zeros.smi"}, "", 1,
       "Input File: ZEROS.SMI [UNKNOWN FORMAT]\nFile found, but unable to determine format\n", ""},
      {"invalid UTF-8", kFile, "m.smi", "<SAMI>\n<BODY>\n<SYNC Start=1>\xff\xfe\xc3(\xed\xa0\x80\n</BODY>\n",
       {"m"}, "4\n\n\n", 0, converted, "m.js"},
      {"a directory", kDirectory, "folder.smi", "", {"folder.smi"}, "", 1,
       "Unknown Error\nError Code #: 75\n", ""},
      {"a FIFO", kFifo, "pipe.smi", "", {"pipe"}, "", 1, "Unknown Error\nError Code #: 75\n", ""},
      {"/dev/zero", kNothing, "", "", {"/dev/zero"}, "", 1, "Unknown Error\nError Code #: 75\n", ""},
      {"a name of PATH_MAX bytes", kNothing, "", "", {name_max}, "", 1,
       "Check your spelling.\nFilename cannot exceed 8 characters (xxxxxxxx.xxx)\n", ""},
      {"blanks, quotes, ;, $(...) and a newline", kFile, odd + ".smi", fixture("end_to_end/movie.smi"),
       {odd + ".smi"}, "4\n\n\n", 0, converted, odd + ".js"},
      {"a leading -", kFile, "-movie.smi", fixture("end_to_end/movie.smi"), {}, "-movie.smi\n4\n\n\n", 0,
       converted, "-movie.js"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.setup == kFile) write_file(dir / c.file, c.contents);
    if (c.setup == kDirectory) fs::create_directory(dir / c.file);
    if (c.setup == kFifo) {
      ASSERT_EQ(0, mkfifo((dir / c.file).c_str(), 0644));
    }
    const auto run = run_quillshift(dir.path(), c.args, c.answers);
    EXPECT_EQ(c.status, run.status) << run.out << run.err;
    ASSERT_GE(run.out.size(), c.out_tail.size()) << run.out;
    EXPECT_EQ(c.out_tail, run.out.substr(run.out.size() - c.out_tail.size()));
    if (c.setup == kFile) {
      EXPECT_EQ(c.contents, read_file(dir / c.file)) << "the input is intact";
    }
    if (!c.output.empty()) {
      EXPECT_TRUE(fs::exists(dir / c.output)) << c.output;
    }
    EXPECT_FALSE(fs::exists(dir / "pwned"));
  }
}

// A script saved as UTF-16 (Windows' "Unicode", either byte order) converts
// exactly as the same script saved as UTF-8 with its byte-order mark: Korean
// text and characters outside the BMP come out as the same UTF-8 bytes.
TEST(EndToEnd, Utf16ScriptsConvertAsTheirUtf8Text) {
  const std::string words = "\xED\x8C\x8C\xEB\x8F\x84";  // "파도"
  const std::string note = "\xF0\x9F\x8E\xB5";            // U+1F3B5, a pair in UTF-16
  for (const char* to : {"sami", "realtext", "ssa", "jacosub", "srt", "vtt"}) {
    SCOPED_TRACE(to);
    std::map<std::string, std::string> outputs[3];
    const char* const sources[] = {"utf16_utf8.smi", "utf16_le.smi", "utf16_be.smi"};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(sources[i]);
      TempDir dir;
      write_file(dir / "movie.smi", fixture(std::string("sami/real/") + sources[i]));
      const auto run = run_quillshift(dir.path(), {"-q", "--to", to, "movie.smi"}, "");
      EXPECT_EQ(0, run.status) << run.err;
      outputs[i] = contents(dir.path());
      outputs[i].erase("movie.smi");
    }
    ASSERT_FALSE(outputs[0].empty());
    for (const auto& [name, bytes] : outputs[0]) {
      if (name.ends_with(".smil")) continue;  // the presentation holds no captions
      EXPECT_NE(std::string::npos, bytes.find(words)) << name;
      EXPECT_NE(std::string::npos, bytes.find(note)) << name;
    }
    EXPECT_EQ(outputs[0], outputs[1]) << "little-endian";
    EXPECT_EQ(outputs[0], outputs[2]) << "big-endian";
  }
}

constexpr const char* kOutputForms[] = {"sami", "realtext", "ssa", "jacosub", "srt", "vtt"};

/// The real-shaped scripts in an 8-bit code page, and its name.
const std::map<std::string, std::string> kCodePages = {
    {"cp949_korean.smi", "CP949"},
    {"cp1252_accents.srt", "CP1252"},
};

/// The format of a real-shaped script, as the value of --to names it: by
/// its extension (.ssa and .ass are SSA scripts).
std::string script_form(const std::string& name) {
  const std::string extension = name.substr(name.rfind('.') + 1);
  if (extension == "ssa" || extension == "ass") return "ssa";
  if (extension == "srt" || extension == "vtt") return extension;
  return "sami";
}

/// The files that converting the real-shaped script `name` (a fixture of
/// `dir`) into `to` writes beside it, each with the bytes expected of it:
/// <dir><stem>[.<variant>].to-<to>[.rt|.smil].expected, "{DATE}" standing
/// for today's date. A variant names the options of the run.
std::map<std::string, std::string> expected_outputs(const std::string& dir, const std::string& name,
                                                    const std::string& to,
                                                    const std::string& variant = "") {
  const std::string stem = name.substr(0, name.rfind('.'));
  const std::string copy = script_form(name) == to ? "-1" : "";
  std::vector<std::pair<std::string, std::string>> files;  // output, expected file's suffix
  if (to == "realtext") {
    files = {{stem + ".rt", ".to-realtext.rt"}, {stem + ".smil", ".to-realtext.smil"}};
  } else {
    const std::map<std::string, std::string> extensions = {
        {"sami", ".smi"}, {"ssa", ".ssa"}, {"jacosub", ".js"}, {"srt", ".srt"}, {"vtt", ".vtt"}};
    files = {{stem + copy + extensions.at(to), ".to-" + to}};
  }
  std::map<std::string, std::string> expected;
  for (const auto& [file, suffix] : files) {
    std::string bytes =
        fixture(dir + stem + (variant.empty() ? "" : "." + variant) + suffix + ".expected");
    if (const std::size_t date = bytes.find("{DATE}"); date != std::string::npos) {
      bytes.replace(date, 6, today_text());
    }
    expected[file] = bytes;
  }
  return expected;
}

/// Each real-shaped script of `names` (fixtures of `dir`) converts into every
/// output, byte for byte as expected, and writes nothing else. WebVTT is
/// UTF-8 only: a script in an 8-bit code page is converted into it with
/// its character set named (the expected file's variant "charset").
void expect_real_outputs(std::initializer_list<const char*> names,
                         const std::string& dir = "sami/real/") {
  for (const std::string name : names) {
    const std::string bytes = fixture(dir + name);
    const auto code_page = kCodePages.find(name);
    for (const std::string to : kOutputForms) {
      SCOPED_TRACE(name + " to " + to);
      if (to == "vtt" && code_page != kCodePages.end()) {
        EXPECT_EQ(expected_outputs(dir, name, to, "charset"),
                  testing::converted_alone(name, bytes, to, {"--from-charset", code_page->second}));
        continue;
      }
      EXPECT_EQ(expected_outputs(dir, name, to), testing::converted_alone(name, bytes, to));
    }
  }
}

// ASS scripts made for a 1920x1080 and a 640x480 picture, with positioned
// lines near the edges: their SSA copies keep the scripts' own play
// resolution (PlayResY, then PlayResX), so that every line stays where it
// was placed; the other outputs are as for any script.
TEST(EndToEnd, AssScriptsKeepTheirPlayResolutionInEveryOutput) {
  expect_real_outputs({"playres_harbour_1080p.ass", "playres_lighthouse_480p.ass"}, "ssa/real/");
  // A Play Res Y typed, 240 included, is written as typed, and alone; 0 is
  // the default.
  const std::string script = fixture("ssa/real/playres_harbour_1080p.ass");
  for (const auto& [answer, lines] : std::initializer_list<std::pair<const char*, const char*>>{
           {"0", "\r\nPlayResY: 1080\r\nPlayResX: 1920\r\nPlayDepth: 0\r\n"},
           {"240", "\r\nPlayResY: 240\r\nPlayDepth: 0\r\n"},
           {"720", "\r\nPlayResY: 720\r\nPlayDepth: 0\r\n"},
       }) {
    SCOPED_TRACE(answer);
    TempDir dir;
    write_file(dir / "harbour.ass", script);
    const auto run =
        run_quillshift(dir.path(), {"-q", "--to", "ssa", "--play-res-y", answer, "harbour.ass"}, "");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, read_file(dir / "harbour-1.ssa").find(lines));
  }
}

// A three-hour film: captions past 10,000,000 ms keep their exact times in
// every output (plain digits in SAMI, the hundredths of the 32-bit value in
// SSA and JACOsub), and its title, holding quotes, "<", ">" and "&", leaves
// the presentation well-formed.
TEST(EndToEnd, ALongFilmConvertsIntoEveryOutput) { expect_real_outputs({"long_film.smi"}); }

// Real-shaped SAMI files: a style sheet written with blanks after the
// colons, Microsoft's blanks around "=" in the SYNC and P tags, a bilingual
// caption with a paragraph per language in one SYNC, and a caption whose
// text runs on over its lines.
TEST(EndToEnd, SamiStyleKeysAndJoinsIntoEveryOutput) {
  expect_real_outputs({"style_blanks_after_colons.smi", "keys_blanks_around_equals.smi",
                       "join_bilingual.smi", "join_continued_lines.smi"});
}

// Character references and line breaks in real-shaped scripts: a SAMI file
// with &quot;, &amp;, &#201;, &eacute;, "~" and line breaks between words
// and at the ends of its captions, the same shapes in a Korean CP949 file
// (whose &#126; stays as written: its outputs keep the file's own bytes),
// and an SSA file with "\N", "\n" and "~".
// SSA and JACOsub show the characters the references name (SAMI and
// RealText keep the references); JACOsub writes a break between lines of
// text as "\n" and every "~" as "\~".
TEST(EndToEnd, ReferencesAndLineBreaksIntoEveryOutput) {
  expect_real_outputs({"refs_cafe.smi", "cp949_korean.smi", "jacosub_breaks_fansub.ssa"});
}

// Real-shaped SSA scripts as editors and tools write them: a v4+ script
// with indented event lines and ";" comment lines (a commented-out event
// among them, the last line of the file), scripts whose [Events] Format
// line names four fields (Start first) and five (v4, Text fifth, after the
// styles' own Format line), a script that begins with its styles (no
// [Script Info], a byte-order mark), and one shifted to times before the
// video's start, whose events before 0 are not written and whose event
// across 0 shows from 0.
TEST(EndToEnd, RealShapedSsaScriptsIntoEveryOutput) {
  expect_real_outputs({"indented_comments.ass", "format_four_fields.ass", "format_five_fields.ssa",
                       "no_script_info.ass", "negative_times.ass"},
                      "ssa/real/");
}

// Real-shaped SSA scripts: signs drawn with \p codes (a box alone, a box
// under its text, \pos and \pbo beside them), override blocks that SAMI and
// RealText have no tag for (\pos, \move, \fad, \blur, karaoke, a comment in
// braces), and v4 dialogue with "&", "<" and ">". SAMI and RealText show no
// drawing, none of those blocks and the dialogue's own characters, beside
// the tags made of the codes they have; SSA keeps the text as it is and
// JACOsub drops the drawings only, its blocks being comments there.
TEST(EndToEnd, SsaDrawingsBlocksAndAmpersandsIntoEveryOutput) {
  expect_real_outputs({"drawing_signs.ass", "override_blocks.ass", "ampersands_v4.ssa"}, "ssa/real/");
}

TEST(EndToEnd, AnEightBitScriptKeepsItsNumericAndNamedReferences) {
  // A CP1252 script ("caf\xe9" is no UTF-8): the five references of the
  // markup itself are decoded for SSA and JACOsub, the others stay as
  // written, as their characters could not be written in the script's own
  // encoding; the script's own bytes pass through.
  const std::string script =
      "<SAMI>\r\n<BODY>\r\n<SYNC Start=1000><P Class=ENCC>caf\xe9 &#201; &eacute; &amp; "
      "&lt;b&gt;\r\n</BODY>\r\n</SAMI>\r\n";
  const std::string text = "caf\xe9 &#201; &eacute; & <b>";
  for (const char* to : {"ssa", "jacosub"}) {
    SCOPED_TRACE(to);
    TempDir dir;
    write_file(dir / "cafe.smi", script);
    const auto run = run_quillshift(dir.path(), {"-q", "--to", to, "cafe.smi"}, "");
    EXPECT_EQ(0, run.status) << run.err;
    const std::string written = read_file(dir / (std::string(to) == "ssa" ? "cafe.ssa" : "cafe.js"));
    EXPECT_NE(std::string::npos, written.find(text + "\r\n")) << written;
  }
}

// SubRip files as players and editors leave them: CR LF with a byte-order
// mark, italics, colours by name and by digits and "{\an8}" blocks; cue
// numbers missing, wrong and repeated, extra blank lines, "." for "," and
// coordinates after the times; speakers on screen together (a timeline in
// SAMI and RealText, in start order in SubRip and WebVTT); a CP1252 file,
// whose outputs keep its bytes (WebVTT, UTF-8 alone, reads it through
// --from-charset); lone CR line ends with bold, underline, strike-through
// and a "<" and ">" of the text. Each converts into every output.
TEST(EndToEnd, SubRipScriptsIntoEveryOutput) {
  expect_real_outputs({"crlf_bom_italics.srt", "missing_numbers.srt", "overlapping_speakers.srt",
                       "cp1252_accents.srt", "cr_only_markup.srt"},
                      "srt/real/");
}

// WebVTT files as web pages carry them: a header with its text, NOTE, STYLE
// and REGION blocks, cue identifiers and settings, voice and class tags; times
// without hours, karaoke timestamps and ruby; CR LF with a byte-order mark
// and character references. Each converts into every output.
TEST(EndToEnd, WebVttScriptsIntoEveryOutput) {
  expect_real_outputs({"identifiers_settings_notes.vtt", "hours_optional_karaoke.vtt",
                       "crlf_bom_entities.vtt"},
                      "webvtt/real/");
}

// WebVTT is UTF-8 alone: a script of an 8-bit character set read as it
// stands stops the run with one line naming the way out, and leaves no
// file; named with --from-charset, it converts. SubRip keeps the script's
// own bytes.
TEST(EndToEnd, AScriptThatIsNotUtf8IsNoWebVtt) {
  const std::string script =
      "<SAMI>\r\n<BODY>\r\n<SYNC Start=1000><P Class=ENCC>caf\xe9 &eacute;\r\n</BODY>\r\n</SAMI>\r\n";
  TempDir dir;
  write_file(dir / "cafe.smi", script);
  const auto refused = run_quillshift(dir.path(), {"--to", "vtt", "cafe.smi"}, "");
  EXPECT_EQ(1, refused.status);
  EXPECT_EQ("", refused.out);
  EXPECT_EQ("quillshift: cafe.smi: the script is not UTF-8, and WebVTT is UTF-8 only: name its "
            "character set with --from-charset\n",
            refused.err);
  EXPECT_EQ(std::vector<fs::path>{dir.path() / "cafe.smi"},
            std::vector<fs::path>(fs::directory_iterator(dir.path()), fs::directory_iterator()));

  const auto named = run_quillshift(dir.path(), {"-q", "--to", "vtt", "--from-charset", "cp1252", "cafe.smi"}, "");
  EXPECT_EQ(0, named.status) << named.err;
  EXPECT_EQ("WEBVTT\r\n\r\n00:00:01.000 --> 00:00:06.000\r\ncaf\xc3\xa9 \xc3\xa9\r\n\r\n",
            read_file(dir / "cafe.vtt"));
  const auto subrip = run_quillshift(dir.path(), {"-q", "--to", "srt", "cafe.smi"}, "");
  EXPECT_EQ(0, subrip.status) << subrip.err;
  EXPECT_EQ("1\r\n00:00:01,000 --> 00:00:06,000\r\ncaf\xe9 &eacute;\r\n\r\n", read_file(dir / "cafe.srt"));
}

// Whole bodies written on one line, as some tools write them: a whole file
// on one line (CR LF at its end only), and a body whose captions share one
// line below a header of many. Each converts as expected, and as the same
// file with a line for each caption does, byte for byte, into every output.
TEST(EndToEnd, OneLineBodiesIntoEveryOutput) {
  expect_real_outputs({"oneline_whole_file.smi", "oneline_body.smi"});
  /// `script` with a line end before each SYNC tag and the body end.
  const auto a_line_for_each_caption = [](std::string script) {
    for (const std::string key : {"<SYNC", "</BODY>"}) {
      for (std::size_t at = script.find(key); at != std::string::npos; at = script.find(key, at + 2 + key.size())) {
        script.insert(at, "\r\n");
      }
    }
    return script;
  };
  for (const std::string name : {"oneline_whole_file.smi", "oneline_body.smi"}) {
    const std::string one_line = fixture("sami/real/" + name);
    const std::string lines = a_line_for_each_caption(one_line);
    ASSERT_GT(std::count(lines.begin(), lines.end(), '\n'), std::count(one_line.begin(), one_line.end(), '\n') + 5);
    for (const std::string to : kOutputForms) {
      SCOPED_TRACE(name + " to " + to);
      EXPECT_EQ(testing::converted_alone(name, lines, to), testing::converted_alone(name, one_line, to));
    }
  }
}

// ---------------------------------------------------------------- outputs

// Outputs are named by the input's stem as its file spells it, however it
// was typed: every output and staging name, and the files the presentation
// plays. The "File Found" line shows the name as detection reads it.
TEST(EndToEnd, AMixedCaseInputNamesEveryOutputAsItsFileIs) {
  const std::string movie = fixture("end_to_end/movie.smi");
  const struct {
    const char* to;
    std::string answers;
    std::vector<std::string> written;
  } outputs[] = {
      {"sami", "1\n\n", {"Show.S01E01-1.smi"}},
      {"realtext", "2\n\n\n\n\n", {"Show.S01E01.rt", "Show.S01E01.smil"}},
      {"ssa", "3\n\n\n", {"Show.S01E01.ssa"}},
      {"jacosub", "4\n\n\n", {"Show.S01E01.js"}},
  };
  for (const auto& output : outputs) {
    for (const bool dialogue : {true, false}) {
      SCOPED_TRACE(std::string(output.to) + (dialogue ? ", dialogue" : ", option form"));
      TempDir dir;
      write_file(dir / "Show.S01E01.smi", movie);
      const auto run = dialogue ? run_quillshift(dir.path(), {"SHOW.S01E01.SMI"}, output.answers)
                                : run_quillshift(dir.path(), {"--to", output.to, "show.s01e01.smi"}, "");
      EXPECT_EQ(0, run.status) << run.out << run.err;
      if (dialogue) {
        EXPECT_NE(std::string::npos, run.out.find("File Found: show.s01e01.smi [Microsoft SAMI]\n"));
      } else {
        std::string line = "show.s01e01.smi -> " + output.written.back();
        if (output.written.size() == 2) line += ", " + output.written.front();
        EXPECT_EQ(line + "\n", run.out);
      }
      std::vector<std::string> files = output.written;
      files.push_back("Show.S01E01.smi");
      std::sort(files.begin(), files.end());
      EXPECT_EQ(files, listing(dir.path()));
      if (std::string(output.to) == "realtext") {
        const std::string presentation = read_file(dir / "Show.S01E01.smil");
        EXPECT_NE(std::string::npos, presentation.find("<textstream src=\"Show.S01E01.rt\""));
        EXPECT_NE(std::string::npos, presentation.find("<video src=\"Show.S01E01.avi\""));
      }
    }
  }

  // An SSA script on screen together, written as a timeline, and the
  // reading options: their outputs take the file's spelling as well, and
  // their bytes are those of the lower-case fixtures.
  const struct {
    const char* fixture;
    const char* file;
    std::vector<std::string> args;
    const char* written;
    const char* expected;
  } read_as[] = {
      {"ssa/real/karaoke_romaji.ass", "Karaoke_Night.ASS", {"--to", "sami"}, "Karaoke_Night.smi",
       "ssa/real/karaoke_romaji.to-sami.expected"},
      {"sami/real/join_bilingual.smi", "Bilingual.Ep2.SMI", {"--to", "ssa", "--class", "encc"}, "Bilingual.Ep2.ssa",
       "sami/real/join_bilingual.class-ENCC.to-ssa.expected"},
      {"sami/real/cp949_korean.smi", "Korean.Film.Smi", {"--to", "sami", "--from-charset", "CP949"},
       "Korean.Film-1.smi", "sami/real/cp949_korean.from-CP949.to-sami.expected"},
  };
  for (const auto& c : read_as) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    write_file(dir / c.file, fixture(c.fixture));
    std::vector<std::string> args = c.args;
    args.push_back(lower_case(c.file));
    const auto run = run_quillshift(dir.path(), args, "");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(lower_case(c.file) + " -> " + c.written + "\n", run.out);
    std::string expected = fixture(c.expected);
    if (const std::size_t date = expected.find("{DATE}"); date != std::string::npos) {
      expected.replace(date, 6, today_text());
    }
    EXPECT_EQ(expected, read_file(dir / c.written));
  }

  // The staging names too: a run that fails keeps them, and a leftover in
  // another letter case stops the next run before anything is written.
  TempDir dir;
  write_file(dir / "Show.S01E01.smi", "<SAMI>\n<BODY>\n<SYNC Start=1>one\n<SYNC Start=2>two\n");
  EXPECT_EQ(1, run_quillshift(dir.path(), {"--to", "rt", "show.s01e01.smi"}, "").status);
  EXPECT_EQ((std::vector<std::string>{"Show.S01E01.r0", "Show.S01E01.sm0", "Show.S01E01.smi"}),
            listing(dir.path()));
  fs::rename(dir / "Show.S01E01.sm0", dir / "show.s01e01.sm0");
  const auto blocked = run_quillshift(dir.path(), {"show.s01e01.smi"}, "3\n\n\n");
  EXPECT_EQ(1, blocked.status);
  EXPECT_EQ("Refusing to write show.s01e01.sm0: it exists already. Nothing was written.\n", blocked.err);
}

// A run again over the same files, and files of one call whose outputs
// meet: each file that would write an output that exists, or that an
// earlier file of the call writes, gets one line and nothing is written
// for it, not even a staging file; the others convert.
TEST(OptionForm, AFileWhoseOutputIsTakenIsLeftAlone) {
  const std::string movie = fixture("end_to_end/movie.smi");
  const std::string ssa = fixture("ssa/ferry_v4plus.ssa");
  const std::string ass = fixture("ssa/harbour_v4.ssa");
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    std::string out, err;
    std::vector<std::string> written;  // the files made, besides the inputs
  } cases[] = {
      {"a second run",
       {{"movie.smi", movie}},
       {"--to", "ssa", "movie.smi", "--", "movie.smi"},
       "movie.smi -> movie.ssa\n",
       "quillshift: movie.smi: movie.ssa is the output of movie.smi as well; nothing written\n",
       {"movie.ssa"}},
      {"the same file twice, named two ways",
       {{"movie.smi", movie}},
       {"--to", "js", "movie", "./MOVIE.SMI"},
       "movie -> movie.js\n",
       "quillshift: ./MOVIE.SMI: ./movie.js is the output of movie as well; nothing written\n",
       {"movie.js"}},
      {"x.ssa and x.ass in one folder",
       {{"x.ssa", ssa}, {"x.ass", ass}},
       {"--to", "sami", "x.ssa", "x.ass"},
       "x.ssa -> x.smi\n",
       "quillshift: x.ass: x.smi is the output of x.ssa as well; nothing written\n",
       {"x.smi"}},
      {"x.ssa and x.ass, with --force",
       {{"x.ssa", ssa}, {"x.ass", ass}},
       {"--to", "rt", "-f", "x.ssa", "x.ass"},
       "x.ssa -> x.smil, x.rt\n",
       "quillshift: x.ass: x.smil is the output of x.ssa as well; nothing written\n",
       {"x.rt", "x.smil"}},
      {"outputs of the user's, in any letter case",
       {{"movie.smi", movie}, {"Movie.SMIL", "mine"}, {"MOVIE.SSA", "mine"}},
       {"--to", "ssa", "movie.smi"},
       "",
       "quillshift: movie.smi: MOVIE.SSA exists already; nothing written (--force replaces it)\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::map<std::string, std::string> inputs;
    for (const auto& [name, bytes] : c.files) {
      write_file(dir / name, bytes);
      inputs[name] = bytes;
    }
    const auto run = run_quillshift(dir.path(), c.args, "");
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(c.out, run.out);
    EXPECT_EQ(c.err, run.err);
    std::map<std::string, std::string> left = contents(dir.path());
    for (const std::string& name : c.written) {
      EXPECT_EQ(1u, left.count(name)) << name;
      left.erase(name);
    }
    EXPECT_EQ(inputs, left) << "nothing else is written, no staging file is left";
  }

  // Converting again, each output existing now: one line each and nothing
  // written; the exit status is that of a file not converted.
  TempDir dir;
  write_file(dir / "a.smi", movie);
  write_file(dir / "b.smi", movie);
  ASSERT_EQ(0, run_quillshift(dir.path(), {"-q", "--to", "rt", "a.smi", "b.smi"}, "").status);
  const auto before = contents(dir.path());
  const auto again = run_quillshift(dir.path(), {"--to", "rt", "a.smi", "b.smi"}, "");
  EXPECT_EQ(1, again.status);
  EXPECT_EQ("", again.out);
  EXPECT_EQ("quillshift: a.smi: a.smil exists already; nothing written (--force replaces it)\n"
            "quillshift: b.smi: b.smil exists already; nothing written (--force replaces it)\n",
            again.err);
  EXPECT_EQ(before, contents(dir.path()));
}

// --force: the new output is staged and renamed over the old entry, which
// is replaced, never written into: a second hard link to the old file keeps
// the old bytes, a symbolic link is itself replaced and the file it points
// to stays as it was, an old output in another letter case gives way to
// the new name. A directory, or the input itself, is never replaced.
TEST(OptionForm, ForceReplacesAnExistingOutputInOneRename) {
  const std::string movie = fixture("end_to_end/movie.smi");
  const struct {
    const char* what;
    std::function<void(const TempDir&)> plant;
    std::string to;
    int status;
    std::string err;
    std::map<std::string, std::string> others;  // the files besides movie.smi and its outputs
  } cases[] = {
      {"a file with a second link",
       [](const TempDir& d) {
         write_file(d / "movie.ssa", "old");
         fs::create_hard_link(d / "movie.ssa", d / "old-link.ssa");
       },
       "ssa", 0, "", {{"old-link.ssa", "old"}}},
      {"a symbolic link",
       [](const TempDir& d) {
         write_file(d / "victim.txt", "precious");
         fs::create_symlink("victim.txt", d / "movie.js");
       },
       "jacosub", 0, "", {{"victim.txt", "precious"}}},
      {"a link to nowhere", [](const TempDir& d) { fs::create_symlink("nowhere.txt", d / "movie-1.smi"); },
       "sami", 0, "", {}},
      {"both RealText files, in another letter case",
       [](const TempDir& d) {
         write_file(d / "Movie.SMIL", "old");
         write_file(d / "MOVIE.RT", "old");
       },
       "realtext", 0, "", {}},
      {"a directory", [](const TempDir& d) { fs::create_directory(d / "movie.ssa"); }, "ssa", 1,
       "quillshift: movie.smi: movie.ssa is a directory; nothing written\n", {{"movie.ssa", "<dir>"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, std::string> fresh = testing::converted_alone("movie.smi", movie, c.to);
    TempDir dir;
    write_file(dir / "movie.smi", movie);
    c.plant(dir);
    const auto run = run_quillshift(dir.path(), {"--to", c.to, "--force", "movie.smi"}, "");
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.err, run.err);
    std::map<std::string, std::string> expected = c.others;
    expected["movie.smi"] = movie;
    if (c.status == 0) {
      expected.insert(fresh.begin(), fresh.end());
      for (const auto& [name, bytes] : fresh) {
        EXPECT_EQ(fs::file_type::regular, fs::symlink_status(dir / name).type()) << name;
      }
    }
    EXPECT_EQ(expected, contents(dir.path()));
  }

  // The input itself is never the output it replaces.
  TempDir dir;
  write_file(dir / "movie.ssa", movie);
  const auto run = run_quillshift(dir.path(), {"--to", "ssa", "-f", "movie.ssa"}, "");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("quillshift: movie.ssa: movie.ssa is the file being converted; nothing written\n", run.err);
  EXPECT_EQ((std::map<std::string, std::string>{{"movie.ssa", movie}}), contents(dir.path()));
}

// A conversion that wrote no cue of a script whose captions show text ends
// with a message naming the file and status 1, nothing more on standard
// output; its output is kept. Such scripts: SYNC tags the caption stream
// cannot read, SSA event lines whose text the event stream cannot find (a
// layout of fewer fields that no Format line names, on screen together or
// not), captions all shifted before the start or SSA events all ending
// before it. A script whose captions are all blank converts as ever, and so
// do SSA scripts whose events are drawings alone or commented out, and one
// of five fields that its Format line names.
TEST(EndToEnd, NoCueFromCaptionsWithTextEndsWithStatus1) {
  const std::string unreadable =
      "<SAMI>\r\n<BODY>\r\n<SYNC Time=1000><P Class=ENUSCC>Hello\r\n<SYNC Time=2000><P "
      "Class=ENUSCC>&nbsp;\r\n</BODY>\r\n</SAMI>\r\n";
  const std::string short_events =
      "[Script Info]\r\n[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,Default,Hello, there\r\n";
  const std::string short_together =
      "[Script Info]\r\n[Events]\r\nDialogue: 0,0:00:01.00,0:00:05.00,Default,Hello\r\n"
      "Dialogue: 0,0:00:02.00,0:00:03.00,Sign,EXIT\r\n";
  const std::string five_fields =
      "[Script Info]\r\n[Events]\r\nFormat: Layer, Start, End, Style, Text\r\n"
      "Dialogue: 0,0:00:01.00,0:00:02.00,Default,Hello, there\r\n";
  const std::string before_the_start =
      "[Script Info]\r\n[Events]\r\nDialogue: 0,-0:00:03.00,-0:00:01.00,Default,,0,0,0,,Hello\r\n"
      "Dialogue: 0,-0:00:02.00,0:00:00.00,Default,,0,0,0,,there\r\n";
  const std::string drawings =
      "[Script Info]\r\n[Events]\r\n"
      "Dialogue: 1,0:00:01.00,0:00:04.00,Sign,,0,0,0,,{\\an7\\pos(412,96)\\p1}m 0 0 l 460 0 460 72 0 72\r\n"
      "Dialogue: 2,0:00:02.00,0:00:03.00,Sign,,0,0,0,,{\\p2}m 0 0 l 40 0 40 40{\\p0} \r\n";
  const std::string commented =
      "[Script Info]\r\n[Events]\r\n; Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hello\r\n"
      "\t;Dialogue: Marked=0,0:00:02.00,0:00:03.00,*Default,,0000,0000,0000,,there\r\n";
  const std::string blank_sami =
      "<SAMI>\r\n<BODY>\r\n<SYNC Start=1000><P Class=ENUSCC>&nbsp;\r\n<SYNC Start=2000><P "
      "Class=ENUSCC> <i> </i>\r\n</BODY>\r\n</SAMI>\r\n";
  const std::string blank_ssa =
      "[Script Info]\r\n[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\i1} \\N\r\n";
  const std::string last_prompt[] = {"", "Offset in SECONDS (default is 0): \n",
                                     "Offset in SECONDS (default is 0): \n",
                                     "Play Res Y (default is 240): \n", "Shift (default is 0): \n"};
  const struct {
    const char* what;
    std::string file, bytes;
    std::vector<int> outputs;
    std::string answers_after_menu;  // for outputs 1 and 2: the offset
    bool lost;
  } cases[] = {
      {"unreadable SYNC tags", "m.smi", unreadable, {1, 2, 3, 4}, "", true},
      {"events of five fields", "m.ssa", short_events, {1, 2, 3, 4}, "", true},
      {"events of five fields on screen together", "m.ssa", short_together, {1, 2, 3, 4}, "", true},
      {"every event ending before the start", "m.ssa", before_the_start, {1, 2, 3, 4}, "", true},
      {"every caption shifted before the start", "m.smi", fixture("end_to_end/movie.smi"), {1, 2},
       "-1000", true},
      {"blank SAMI captions", "m.smi", blank_sami, {1, 2, 3, 4}, "", false},
      {"blank SSA events", "m.ssa", blank_ssa, {1, 2, 3, 4}, "", false},
      {"events of five fields that the Format line names", "m.ssa", five_fields, {1, 2, 3, 4}, "", false},
      {"drawings on screen together", "m.ssa", drawings, {1, 2}, "", false},
      {"events commented out", "m.ssa", commented, {1, 2, 3, 4}, "", false},
  };
  const char* const final_names[] = {"", "m.smil", "m.smil", "m.ssa", "m.js"};
  for (const auto& c : cases) {
    for (const int output : c.outputs) {
      for (const bool dialogue : {true, false}) {
        SCOPED_TRACE(std::string(c.what) + " to " + std::to_string(output) +
                     (dialogue ? ", dialogue" : ", option form"));
        TempDir dir;
        write_file(dir / c.file, c.bytes);
        std::string answers = std::to_string(output) + "\n";
        if (output <= 2) {
          answers += output == 2 ? "\n\n\n" + c.answers_after_menu + "\n" : c.answers_after_menu + "\n";
        } else {
          answers += "\n\n";
        }
        std::vector<std::string> args = {"--to", std::to_string(output)};
        if (!c.answers_after_menu.empty()) {
          args.push_back("--offset");
          args.push_back(c.answers_after_menu);
        }
        args.push_back("m");
        const auto run = dialogue ? run_quillshift(dir.path(), {"m"}, answers)
                                  : run_quillshift(dir.path(), args, "");
        std::string final_name = final_names[output];
        if (output == 1) final_name = c.file == "m.smi" ? "m-1.smi" : "m.smi";
        if (output == 3 && c.file == "m.ssa") final_name = "m-1.ssa";
        EXPECT_TRUE(fs::exists(dir / final_name)) << final_name;
        if (c.lost) {
          EXPECT_EQ(1, run.status);
          EXPECT_EQ("quillshift: m: no cue was written, though the script holds captions with text; "
                    "the output is kept\n",
                    run.err);
          if (dialogue) {
            EXPECT_TRUE(run.out.ends_with(last_prompt[output])) << run.out;
          } else {
            EXPECT_EQ("", run.out);
          }
        } else {
          EXPECT_EQ(0, run.status) << run.err;
          EXPECT_EQ("", run.err);
          EXPECT_TRUE(run.out.ends_with(dialogue ? kComplete : output == 2 ? "m.smil, m.rt\n" : final_name + "\n"))
              << run.out;
        }
      }
    }
  }
}

// The no-cue rule reads the script as the conversion does: with a class
// kept, only its paragraphs count (a class whose captions are all blank
// converts as ever, one whose captions are all shifted before the start
// does not), and with a character set named, the script is read from it.
TEST(OptionForm, NoCueRuleWithAClassKeptAndACharacterSet) {
  const std::string lost =
      "quillshift: two.smi: no cue was written, though the script holds captions with text; the output is kept\n";
  const std::string two = with_sami_header({"<SYNC Start=1000><P Class=KRCC>\xEC\x95\x88\xEB\x85\x95",
                                           "<P Class=ENCC>&nbsp;", "<SYNC Start=3000><P Class=KRCC>&nbsp;",
                                           "<P Class=ENCC> <i> </i>"});
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> args;
    int status;
    std::string out, err;
    std::vector<std::string> listed;  // the output is kept
  } cases[] = {
      {"a class of blank captions", two, {"--to", "ssa", "--class", "ENCC", "two.smi"}, 0, "two.smi -> two.ssa\n", "",
       {"two.smi", "two.ssa"}},
      {"a class shifted before the start", two, {"--to", "sami", "--class", "krcc", "--offset", "-5", "two.smi"}, 1,
       "", lost, {"two-1.smi", "two.smi"}},
      {"the other class shifted", two, {"--to", "rt", "--class", "ENCC", "--offset", "-5", "two.smi"}, 0,
       "two.smi -> two.smil, two.rt\n", "", {"two.rt", "two.smi", "two.smil"}},
      {"CP949 captions after SYNC tags not read",
       "<SAMI>\r\n<BODY>\r\n<SYNC Time=1000><P Class=KRCC>\xBE\xC8\xB3\xE7\r\n</BODY>\r\n</SAMI>\r\n",
       {"--to", "ssa", "--from-charset", "CP949", "two.smi"}, 1, "", lost, {"two.smi", "two.ssa"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir / "two.smi", c.bytes);
    const auto run = run_quillshift(dir.path(), c.args, "");
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.out, run.out);
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(c.listed, listing(dir.path()));
  }
}

// --class: the bilingual script's captions of one class, in SSA and SAMI,
// byte for byte as expected. The other class's captions are left out, so the
// kept caption before one lasts until the next kept caption starts.
TEST(OptionForm, AClassKeptIntoSsaAndSami) {
  const std::string script = fixture("sami/real/join_bilingual.smi");
  for (const std::string kept : {"ENCC", "krcc"}) {
    for (const std::string to : {"ssa", "sami"}) {
      SCOPED_TRACE(kept + " to " + to);
      EXPECT_EQ(expected_outputs("sami/real/", "join_bilingual.smi", to, "class-" + kept),
                testing::converted_alone("join_bilingual.smi", script, to, {"--class", kept}));
    }
  }
}

// A class the script does not have stops that file before anything is
// written, naming the classes it has, and so does --class with an SSA
// script; the next file is still converted.
TEST(OptionForm, AClassTheFileDoesNotHaveAndAnSsaInput) {
  TempDir dir;
  write_file(dir / "two.smi", fixture("sami/real/join_bilingual.smi"));
  write_file(dir / "evening.ssa", fixture("ssa/evening.ssa"));
  write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
  const auto run = run_quillshift(dir.path(), {"--to", "ssa", "--class=FRCC", "two.smi", "evening.ssa"}, "");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("", run.out);
  EXPECT_EQ("quillshift: two.smi: no paragraph of class FRCC; the file has KRCC, ENCC\n"
            "quillshift: evening.ssa: option '--class' does not apply to SSA input (only to SAMI)\n",
            run.err);
  EXPECT_EQ((std::vector<std::string>{"evening.ssa", "movie.smi", "two.smi"}), listing(dir.path()));

  const auto next = run_quillshift(dir.path(), {"--to", "sami", "--class", "encc", "evening.ssa", "two.smi"}, "");
  EXPECT_EQ(1, next.status);
  EXPECT_EQ("two.smi -> two-1.smi\n", next.out);
  EXPECT_EQ("quillshift: evening.ssa: option '--class' does not apply to SSA input (only to SAMI)\n", next.err);
  EXPECT_EQ(fixture("sami/real/join_bilingual.class-ENCC.to-sami.expected"), read_file(dir / "two-1.smi"));
}

// --from-charset: the CP949 script read as the Korean text it is: its
// outputs are UTF-8, and the numeric reference "&#126;" becomes "~" in SSA
// as for any UTF-8 script. The SAMI output is the UTF-8 of the one written
// without the option.
TEST(OptionForm, ACp949ScriptReadFromItsCharacterSet) {
  const std::string script = fixture("sami/real/cp949_korean.smi");
  for (const std::string to : {"ssa", "sami"}) {
    SCOPED_TRACE(to);
    EXPECT_EQ(expected_outputs("sami/real/", "cp949_korean.smi", to, "from-CP949"),
              testing::converted_alone("cp949_korean.smi", script, to, {"--from-charset", "CP949"}));
  }
  const std::string ssa = fixture("sami/real/cp949_korean.from-CP949.to-ssa.expected");
  EXPECT_NE(std::string::npos, ssa.find("\xEB\x86\x92\xEC\x95\x84\xEC\x9A\x94~ ~\\N"));  // "높아요~ ~"
}

// Bytes that are not in the set are read as U+FFFD, and one line on
// standard error names the file, whatever the number of such bytes; the
// file is converted. A UTF-16 script is read as UTF-16 whatever set is
// named.
TEST(OptionForm, BytesNotInTheCharacterSet) {
  TempDir dir;
  write_file(dir / "bad.smi",
             "<SAMI>\r\n<BODY>\r\n<SYNC Start=1000><P Class=KRCC>\xBE\xC8\xFF\xB3\xE7\r\n"
             "<SYNC Start=2000><P Class=KRCC>\x80!\xB0\r\n</BODY>\r\n");
  write_file(dir / "utf16.smi", fixture("sami/real/utf16_le.smi"));
  write_file(dir / "good.smi", fixture("sami/real/cp949_korean.smi"));
  const auto run =
      run_quillshift(dir.path(), {"--to", "ssa", "--from-charset=cp949", "bad.smi", "utf16.smi", "good.smi"}, "");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("bad.smi -> bad.ssa\nutf16.smi -> utf16.ssa\ngood.smi -> good.ssa\n", run.out);
  EXPECT_EQ("quillshift: bad.smi: some bytes are not cp949; each was written as U+FFFD\n", run.err);
  const std::string fffd = "\xEF\xBF\xBD";
  const std::string ssa = read_file(dir / "bad.ssa");
  EXPECT_NE(std::string::npos, ssa.find(",,\xEC\x95\x88" + fffd + "\xEB\x85\x95\r\n")) << ssa;  // "안?녕"
  EXPECT_NE(std::string::npos, ssa.find(",," + fffd + "!" + fffd + "\r\n")) << ssa;

  TempDir plain;
  write_file(plain / "utf16.smi", fixture("sami/real/utf16_le.smi"));
  EXPECT_EQ(0, run_quillshift(plain.path(), {"-q", "--to", "ssa", "utf16.smi"}, "").status);
  EXPECT_EQ(read_file(plain / "utf16.ssa"), read_file(dir / "utf16.ssa"));
}

// SSA scripts with several lines on screen at once, into outputs that show
// one caption at a time: a karaoke opening whose romaji lines come before
// their translations in the file, and signs over two speakers, each become a
// timeline in SAMI and RealText (a caption at every start and end, the texts
// on screen joined); events out of order that never overlap are written in
// file order, as ever. SSA and JACOsub show lines together and take every
// event as it stands.
TEST(EndToEnd, OverlappingSsaEventsIntoEveryOutput) {
  expect_real_outputs({"karaoke_romaji.ass", "signs_over_dialogue.ass", "out_of_order.ass"}, "ssa/real/");
}

}  // namespace
}  // namespace qs
