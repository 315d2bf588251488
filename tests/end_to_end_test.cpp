// The built program as a user meets it: real files in a temporary directory,
// answers on standard input, and the files it writes compared byte for byte.
#include <filesystem>

#include "common/date.h"
#include "common/text.h"
#include "support/testing.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using testing::fixture;
using testing::read_file;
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

// SSA scripts in the old (v4) and the current (v4+) layout, converted into
// each output that SSA input offers here.
TEST(EndToEnd, SsaToSamiSsaAndJacosub) {
  const struct {
    std::string script;     // under tests/fixtures/ssa
    std::string file;       // its name in the directory
    std::string argument;   // the name given on the command line
    std::string answers;    // menu choice and prompts
    std::string output;     // the file written beside the input
    std::string expected;   // under tests/fixtures/end_to_end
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
      {"ferry_v4plus", "Ferry.ASS", "ferry.ass", "3\n\n\n", "ferry-1.ssa",
       "ferry_v4plus.to-ssa.expected"},
      // CR-only line ends; its Timer line of 95.5 replaces the answer 100.
      {"cr_only", "cr_only.ssa", "cr_only", "3\n100\n\n", "cr_only-1.ssa",
       "cr_only.to-ssa.expected"},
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
    std::string expected = fixture("end_to_end/" + c.expected);
    if (const std::size_t date = expected.find("{DATE}"); date != std::string::npos) {
      expected.replace(date, 6, today_text());
    }
    EXPECT_EQ(expected, read_file(dir / c.output));
    EXPECT_EQ(input, read_file(dir / c.file));
    std::vector<std::string> files = {c.file, c.output};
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
  EXPECT_EQ(fixture("end_to_end/movie.to-sami-offset-2.5.expected"), read_file(dir / "movie-1.smi"));
}

TEST(EndToEnd, InputInAnotherDirectoryIsConvertedBesideIt) {
  TempDir dir;
  fs::create_directories(dir.path() / "subs" / "my.dir");
  write_file(dir / "subs/my.dir/Movie.smi", fixture("end_to_end/movie.smi"));
  const auto run = run_quillshift(dir.path(), {"SUBS/MY.DIR/MOVIE"}, "1\n\n");
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("File Found: subs/my.dir/movie.smi [Microsoft SAMI]\n"));
  EXPECT_EQ(fixture("end_to_end/movie.to-sami.expected"), read_file(dir / "subs/my.dir/movie-1.smi"));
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
    bool says_why;  // a message of the program's own on standard error
  } cases[] = {
      {"empty name", {}, "", "", "\n", 0, "Enter Target File: \n", false},
      {"unknown format", {"notes.txt"}, "notes.txt", "hello\n", "", 1,
       "Input File: NOTES.TXT [UNKNOWN FORMAT]\nFile found, but unable to determine format\n", false},
      {"realtext input", {"clip"}, "clip.rt", "<window>\n<time begin=\"0\">x\n", "", 1,
       "File Found: clip.rt [RealNetworks SMIL/RT]\nRT/SMIL Input Not Supported Yet\n", false},
      {"jacosub input", {"clip.js"}, "clip.js", "#TIMERES 100\n", "", 1,
       "File Found: clip.js [JACOSub Script]\nJS Input Not Supported Yet\n", false},
      {"no such file", {"ghost"}, "", "", "", 1,
       "File does not exist, or unable to determine file format.\n", false},
      {"other extension missing", {"ghost.txt"}, "", "", "", 1,
       "File not found... check your spelling.\n", false},
      {"missing directory", {"nodir/movie"}, "", "", "", 1, "Unknown Error\nError Code #: 76\n", false},
      {"end of input at the menu", {"m"}, "m.smi", "<SAMI>\n", "", 1, "Enter Script Type (1-4): \n", true},
      {"realtext output", {"m"}, "m.smi", "<SAMI>\n<BODY>\n</BODY>\n", "2\n\n\n\n\n", 1,
       "Offset in SECONDS (default is 0): \n", true},
      {"realtext output from ssa", {"m"}, "m.ssa", "[Script Info]\n", "2\n\n\n\n\n", 1,
       "Offset in SECONDS (default is 0): \n", true},
      {"unclosed style comment", {"m"}, "m.smi", "<SAMI>\n<STYLE>\n<!--\nP {}\n", "1\n", 1,
       "Output Format: [Microsoft SAMI]\nUnknown Error\nError Code #: 62\n", false},
      {"sync tag without >", {"m"}, "m.smi", "<SAMI>\n<BODY>\n<SYNC Start=1\n</BODY>\n", "1\n\n", 1,
       "Offset in SECONDS (default is 0): \nUnknown Error\nError Code #: 5\n", false},
      {"ssa event line with two commas", {"m"}, "m.ssa",
       "[Script Info]\n[Events]\nDialogue: Marked=0,0:00:01.00,0:00:02.00\n", "3\n\n\n", 1,
       "Play Res Y (default is 240): \nUnknown Error\nError Code #: 5\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.file.empty()) write_file(dir / c.file, c.contents);
    const auto run = run_quillshift(dir.path(), c.args, c.input);
    EXPECT_EQ(c.status, run.status);
    ASSERT_GE(run.out.size(), c.out_tail.size()) << run.out;
    EXPECT_EQ(c.out_tail, run.out.substr(run.out.size() - c.out_tail.size()));
    EXPECT_EQ(c.says_why, !run.err.empty()) << run.err;
    EXPECT_EQ(std::string::npos, run.out.find("CONVERSION COMPLETE"));
    if (!c.file.empty()) {
      EXPECT_EQ((std::vector<std::string>{c.file}), listing(dir.path()));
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

TEST(EndToEnd, ALeftoverStagingFileIsReplaced) {
  TempDir dir;
  write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
  write_file(dir / "movie.sm0", std::string(100000, 'z'));
  const auto run = run_quillshift(dir.path(), {"movie"}, "1\n\n");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(fixture("end_to_end/movie.to-sami.expected"), read_file(dir / "movie-1.smi"));
  EXPECT_FALSE(fs::exists(dir / "movie.sm0"));
}

}  // namespace
}  // namespace qs
