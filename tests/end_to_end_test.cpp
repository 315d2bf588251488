// The built program as a user meets it: real files in a temporary directory,
// answers on standard input, and the files it writes compared byte for byte.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>

#include "common/date.h"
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

TEST(EndToEnd, ALeftoverStagingFileIsReplaced) {
  TempDir dir;
  write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
  write_file(dir / "movie.sm0", std::string(100000, 'z'));
  const auto run = run_quillshift(dir.path(), {"movie"}, "1\n\n");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(fixture("end_to_end/movie.to-sami.expected"), read_file(dir / "movie-1.smi"));
  EXPECT_FALSE(fs::exists(dir / "movie.sm0"));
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

/// The answers that convert to each output with its defaults.
const struct {
  const char* answers;
  const char* final_name;
} kOutputs[] = {
    {"1\n\n", "movie-1.smi"},
    {"3\n\n\n", "movie.ssa"},
    {"4\n\n\n", "movie.js"},
};

TEST(EndToEnd, NoOtherProgramIsStarted) {
  for (const auto& output : kOutputs) {
    SCOPED_TRACE(output.final_name);
    TempDir dir;
    TempDir scratch;
    write_file(dir / "movie.smi", fixture("end_to_end/movie.smi"));
    RunOptions options;
    options.wrapper = {"strace", "-f", "-qq", "-e", "trace=execve", "-o", scratch / "trace"};
    const auto run = run_quillshift(dir.path(), {"movie"}, output.answers, options);
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_TRUE(fs::exists(dir / output.final_name));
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
  for (const auto& output : kOutputs) {
    SCOPED_TRACE(output.final_name);
    TempDir root;
    fs::create_directories(root.path() / "work" / "subs");
    fs::create_directories(root.path() / "elsewhere");
    write_file(root / "work/subs/movie.smi", fixture("end_to_end/movie.smi"));
    // Files beside the input and elsewhere, some with names the run uses
    // in other formats.
    write_file(root / "work/subs/movie.rt", "not touched");
    write_file(root / "work/subs/movie-1.ssa", "not touched");
    write_file(root / "work/subs/notes.txt", "not touched");
    write_file(root / "work/movie.ssa", "not touched");
    write_file(root / "elsewhere/movie.smi", fixture("end_to_end/movie.smi"));
    const auto before = snapshot(root.path());

    const auto run = run_quillshift(root.path() / "work", {"subs/movie.smi"}, output.answers);
    EXPECT_EQ(0, run.status) << run.out << run.err;

    auto after = snapshot(root.path());
    const std::string made = std::string("work/subs/") + output.final_name;
    ASSERT_EQ(1u, after.count(made)) << "the output is beside the input";
    after.erase(made);
    // Only the input's directory itself may have changed (its new entry).
    EXPECT_NE(before.at("work/subs"), after.at("work/subs"));
    after["work/subs"] = before.at("work/subs");
    EXPECT_EQ(before, after);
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
      const std::string staged = read_file(here / "movie.sm0");
      EXPECT_GT(staged.size(), 1000u) << "the partial output stays under its staging name";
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
       {"m"}, "4\n\n\n", 1, "Shift (default is 0): \n", ""},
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

}  // namespace
}  // namespace qs
