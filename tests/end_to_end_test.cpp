// The built program as a user meets it: real files in a temporary directory,
// answers on standard input, and the files it writes compared byte for byte.
#include <filesystem>
#include <functional>
#include <map>

#include "common/date.h"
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
  // The caption is gathered from two lines into exactly a whole text.
  const std::string rest(kMaxTextLength - sync.size() - 14 - piece.size() - 7, 'y');
  write_file(dir / "movie.smi", "<SAMI>\n<BODY>\n" + sync + "<font size=+1>" + piece + "\n" + rest +
                                    "</font>\n</BODY>\n");
  const auto run = run_quillshift(dir.path(), {"movie"}, "2\n\n\n\n\n");
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::string line =
      "<time begin=\"1\"><clear/><font size=+1>" + piece + rest + "</font><font size=-1>";
  EXPECT_GT(line.size(), kMaxTextLength);
  EXPECT_NE(std::string::npos,
            read_file(dir / "movie.rt").find("<center>\r\n" + line + "\r\n</center>\r\n"));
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
      {"unclosed style comment", {"m"}, "m.smi", "<SAMI>\n<STYLE>\n<!--\nP {}\n", "1\n", 1,
       "Output Format: [Microsoft SAMI]\nUnknown Error\nError Code #: 62\n", false},
      {"sync tag without >", {"m"}, "m.smi", "<SAMI>\n<BODY>\n<SYNC Start=1\n</BODY>\n", "1\n\n", 1,
       "Offset in SECONDS (default is 0): \nUnknown Error\nError Code #: 5\n", false},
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

TEST(EndToEnd, ATakenPresentationNameKeepsThePresentationStaged) {
  TempDir dir;
  write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
  write_file(dir / "Movie.SMIL", "mine");
  const auto run = run_quillshift(dir.path(), {"movie"}, "2\n\n\n\n\n");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(std::string::npos, run.out.find("CONVERSION COMPLETE"));
  EXPECT_NE(std::string::npos, run.err.find("movie.sm0"));
  EXPECT_EQ("mine", read_file(dir / "Movie.SMIL"));
  EXPECT_EQ(fixture("end_to_end/movie.to-realtext.smil.expected"), read_file(dir / "movie.sm0"));
  EXPECT_EQ(fixture("end_to_end/movie.to-realtext.rt.expected"), read_file(dir / "movie.rt"));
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
  EXPECT_EQ(testing::crlf_lines({"<window type=\"generic\" duration=\"2\" width=\"320\" height=\"30\" "
                                 "bgcolor=\"#000000\" wordwrap=\"true\" />",
                                 "<font face=\"arial\" color=\"white\" size=\"2\">", "<center>",
                                 "<time begin=\"1\"><clear/>ok"}),
            read_file(dir / "m.rt"));
  EXPECT_EQ((std::vector<std::string>{"m.rt", "m.sm0", "m.smi"}), listing(dir.path()));
}

}  // namespace
}  // namespace qs
