/*
 * Runs detection on small scripts written to a temporary directory, then drives the error trap
 * with failures thrown on purpose. The table tests hold one row for each typed name: a fresh state
 * gets the name, `detect_input` fills in the format code and name fields, and the row is compared
 * with them. The test files sit beside decoys whose content belongs to another format, so the code
 * found also tells which file was read. The trap tests set `open_attempt` by hand or throw from a
 * console, and read the messages back from its transcript.
 */
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "common/stop.h"

#include "driver/driver.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::StateFixture;
using testing::TempDir;
using testing::write_file;

// The first line of each text meets a content rule by itself, so detection stops there: `kSami`
// gives code 1 and `kSsa` gives code 3.
const std::string kSami = "<SAMI>\n<BODY>\n";
const std::string kSsa = "[Script Info]\nTitle: x\n";

// The expected and the actual result of one detection. The rows leave `target` empty, because
// `expect_detected` compares the actual target with the expected stem instead.
struct Detected {
  int format;
  std::string path, stem, base, target;
};

// Uses a new fixture for each name, so no attempt count or open file carries over from the row
// before. The strings returned are the struct's own and outlive the fixture. A detection that ends
// normally must also have put `open_attempt` back to 0, since a later missing file would otherwise
// be taken for a candidate to retry.
Detected detect(const std::string& name) {
  StateFixture f;
  f.state.target_name = name;
  detect_input(f.state);
  EXPECT_EQ(0, f.state.open_attempt);
  return {static_cast<int>(f.state.input_format), f.state.input_path, f.state.input_stem,
          f.state.input_base_name, f.state.target_name};
}

// `want.target` is not read: detection has to leave `target_name` equal to the stem, whichever
// branch cut the extension off.
void expect_detected(const Detected& want, const Detected& got) {
  EXPECT_EQ(want.format, got.format);
  EXPECT_EQ(want.path, got.path);
  EXPECT_EQ(want.stem, got.stem);
  EXPECT_EQ(want.base, got.base);
  EXPECT_EQ(want.stem, got.target) << "target_name is cut back to the stem";
}

TEST(Detection, NamesExtensionsAndContent) {
  TempDir dir;
  // Declared after `dir`, so it is destroyed before it. The names below are relative to this
  // directory.
  testing::ScopedChdir here(dir.path());
  std::filesystem::create_directories("subs");
  std::filesystem::create_directories("my.dir");
  // Detection lower-cases the typed name, so opening "movie.smi" has to find this file in spite of
  // its capitals.
  write_file("Movie.SMI", kSami);
  write_file("show.smi", kSami);
  write_file("show.smil", "<smil>\n");
  // Holds SSA while old.smi.bak holds SAMI. Code 1 for "old.smi.bak" therefore shows that the name
  // was not cut at the ".smi" in its middle; data.js and data.json form the same kind of pair.
  write_file("old.smi", kSsa);
  write_file("old.smi.bak", kSami);
  write_file("data.js", kSsa);
  write_file("data.json", kSami);
  // Format 0 is expected: taking ".rt" for the extension would open my.rt below instead of this
  // file.
  write_file("my.rtf", "{\\rtf1 not a script}\n");
  // Just the last ".smi" is cut, giving the stem "movie.smi". Code 3 proves that this file was
  // read, as Movie.SMI holds SAMI.
  write_file("movie.smi.smi", kSsa);
  // The name as typed is the first candidate, so "bare" gives code 1 from this file and never
  // reaches bare.smi with its code 3.
  write_file("bare", kSami);  // a bare name that exists as typed ...
  write_file("bare.smi", kSsa);  // ... beside another script
  write_file("my.rt", "<window>\n<time begin=\"1\">x\n");
  write_file("only.ssa", kSsa);
  write_file("both.rt", kSami);  // SAMI content in a file named .rt
  // Typing "swap.ssa" fails to open at attempt 1, and the trap then starts on the list of
  // extensions with swap.smi, so `input_path` ends with another extension than the one typed.
  write_file("swap.smi", kSami);  // swap.ssa does not exist
  write_file("notes.txt", "first\n[Script Info]\n");
  // Both lines meet a content rule. The earlier line decides, so the result is 4 and not 3.
  write_file("hash.txt", "# JACOsub\n[Script Info]\n");
  // One line meets two rules at once, so the order of the format table decides, and SAMI comes
  // before SSA there.
  write_file("one.txt", "[script info] <sami>\n");
  write_file("plain.txt", "nothing here\n");
  write_file("subs/Clip.ssa", kSsa);
  write_file("subs/ep.1.ssa", kSsa);
  write_file("my.dir/movie.ssa", kSsa);

  const struct {
    const char* typed;
    Detected want;
  } cases[] = {
      {"Movie.SMI", {1, "movie.smi", "movie", "movie", ""}},
      {"movie", {1, "movie.smi", "movie", "movie", ""}},
      // A known extension counts only at the end of the name.
      {"show.smil", {2, "show.smil", "show", "show", ""}},
      {"old.smi.bak", {1, "old.smi.bak", "old", "old", ""}},
      {"data.json", {1, "data.json", "data", "data", ""}},
      {"my.rtf", {0, "my.rtf", "my", "my", ""}},
      {"movie.smi.smi", {3, "movie.smi.smi", "movie.smi", "movie.smi", ""}},
      {"subs/ep.1.ssa", {3, "subs/ep.1.ssa", "subs/ep.1", "ep.1", ""}},
      {"only", {3, "only.ssa", "only", "only", ""}},
      // The file converted is the candidate that the content test examined.
      {"both", {1, "both.rt", "both", "both", ""}},
      {"swap.ssa", {1, "swap.smi", "swap", "swap", ""}},
      {"bare", {1, "bare", "bare", "bare", ""}},
      {"notes.txt", {3, "notes.txt", "notes", "notes", ""}},
      {"hash.txt", {4, "hash.txt", "hash", "hash", ""}},
      {"one.txt", {1, "one.txt", "one", "one", ""}},
      {"SUBS/CLIP", {3, "subs/clip.ssa", "subs/clip", "clip", ""}},
      {"./subs/clip", {3, "./subs/clip.ssa", "./subs/clip", "clip", ""}},
      {"my.dir/movie.ssa", {3, "my.dir/movie.ssa", "my.dir/movie", "movie", ""}},
      {"plain.txt", {0, "plain.txt", "plain", "plain", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    expect_detected(c.want, detect(c.typed));
  }
}

// The outputs are named by the stem with the letter case of the file that
// opened, whichever candidate it was; the directory part stays as typed
// (it is resolved when the outputs are made).
TEST(Detection, OutputsAreNamedAsTheInputFileIsSpelt) {
  TempDir dir;
  testing::ScopedChdir here(dir.path());
  std::filesystem::create_directories("Subs");
  write_file("Movie.SMI", kSami);
  write_file("Show.S01E01.smi", kSami);
  write_file("Notes.TXT", kSsa);
  // Typed as "swap.ssa", yet the output is "Swap": the spelling comes from the file that opened,
  // not from the name asked for.
  write_file("Swap.smi", kSami);
  write_file("plain.ssa", kSsa);
  // "SUBS/CLIP" gives "subs/Clip": the directory part comes from the lower-cased name, and the
  // last component alone takes the file's capitals.
  write_file("Subs/Clip.ssa", kSsa);
  // The spelling is copied over the whole ten characters of "Back\Slash", since `name_outputs`
  // splits at "/" alone. The base name counts "\" as a separator too, so it is the last five
  // characters, "Slash".
  write_file("Back\\Slash.smi", kSami);  // one file name on this system
  const struct {
    const char* typed;
    std::string output_stem, output_base_name;
  } cases[] = {
      {"Movie.SMI", "Movie", "Movie"},
      {"movie", "Movie", "Movie"},
      {"SHOW.S01E01.SMI", "Show.S01E01", "Show.S01E01"},
      {"notes.txt", "Notes", "Notes"},
      {"swap.ssa", "Swap", "Swap"},  // the candidate that opened
      {"plain", "plain", "plain"},
      {"SUBS/CLIP", "subs/Clip", "Clip"},
      {"back\\slash", "Back\\Slash", "Slash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Works on the state directly, because `Detected` does not carry the output names.
    StateFixture f;
    f.state.target_name = c.typed;
    detect_input(f.state);
    EXPECT_EQ(c.output_stem, f.state.output_stem);
    EXPECT_EQ(c.output_base_name, f.state.output_base_name);
    EXPECT_EQ(lower_case(c.output_stem), f.state.target_name) << "detection's own names keep their case";
  }
}

// A script without its [Script Info] section is SSA by an [Events] line
// and an event line, wherever they stand, when no line meets a content
// rule; a comment line is no event line.
TEST(Detection, ScriptWithoutItsScriptInfo) {
  TempDir dir;
  testing::ScopedChdir here(dir.path());
  const std::string event = "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n";
  // No line here meets a content rule. The section and the event each add a mark, and the format
  // is settled once the whole file has been read.
  write_file("styles.ass", "\xEF\xBB\xBF[V4+ Styles]\nStyle: Default,Arial,20\n\n[Events]\n" + event);
  write_file("indented.txt", "[EVENTS]\n\t dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n");
  // The event stands before the section, and both have other text around them. "Comment:
  // Dialogue:" counts as an event, whereas the "Comment: 0," line of no_event.txt does not.
  write_file("v4.txt", "Comment: Dialogue: Marked=0,0:00:01.00,0:00:02.00,*Default,,0000,0000,0000,,Hi\n"
                       "x [events] x\n");
  // Both events follow a ";", so just the section's mark is set and the result stays 0.
  write_file("comments.txt", "[Events]\n; " + event + ";Dialogue: Marked=0,0:00:01.00,x\n");
  write_file("no_section.txt", "[Event]\n" + event);
  write_file("no_event.txt", "[Events]\nComment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n");
  write_file("hash.txt", "[Events]\n" + event + "#comment\n");
  // Both marks are complete after two lines, but the reading goes on, and the SAMI tag on the
  // third line wins with code 1.
  write_file("late.txt", "[Events]\n" + event + "<SAMI>\n");
  write_file("bare", "[Events]\n" + event);
  const struct {
    const char* typed;
    Detected want;
  } cases[] = {
      {"styles.ass", {3, "styles.ass", "styles", "styles", ""}},
      {"indented.txt", {3, "indented.txt", "indented", "indented", ""}},
      {"v4.txt", {3, "v4.txt", "v4", "v4", ""}},
      {"comments.txt", {0, "comments.txt", "comments", "comments", ""}},
      {"no_section.txt", {0, "no_section.txt", "no_section", "no_section", ""}},
      {"no_event.txt", {0, "no_event.txt", "no_event", "no_event", ""}},
      // A content rule met by any line comes first.
      {"hash.txt", {4, "hash.txt", "hash", "hash", ""}},
      {"late.txt", {1, "late.txt", "late", "late", ""}},
      {"bare", {3, "bare", "bare", "bare", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    expect_detected(c.want, detect(c.typed));
  }
}

// SubRip by its first timing line, WebVTT by its "WEBVTT" line; the first
// line that any format's content test meets decides.
TEST(Detection, SubRipAndWebVttByTheirLines) {
  TempDir dir;
  testing::ScopedChdir here(dir.path());
  // The literal is split after the byte order mark because a hex escape takes in all hex digits
  // that follow it: "\xBF1" would be read as one escape.
  write_file("film.srt", "\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n");
  write_file("film.txt", "\xEF\xBB\xBF" "0:00:01.5 --> 0:00:02.0 X1:1 X2:2 Y1:3 Y2:4\nHi\n");
  // For "ep" this is the sixth candidate, after ep itself and the .smi, .rt, .ssa and .js names.
  write_file("ep.srt", "1\n00:00:01,000 --> 00:00:02,000\nHi\n");
  write_file("clip.vtt", "\xEF\xBB\xBFWEBVTT - Harbour\n\n00:01.000 --> 00:02.000\nHi\n");
  write_file("talk.vtt", "webvtt\t\n\n00:00:01.000 --> 00:00:02.000\nHi\n");
  // "WEBVTTX" is not the WebVTT signature, so the timing line below it decides and gives 5,
  // although its fractions follow a point and not a comma.
  write_file("webvttx.txt", "WEBVTTX\n00:00:01.000 --> 00:00:02.000\nHi\n");
  // Three arrow lines that are not SubRip timings: one has no times, and the other two have no
  // fraction of a second.
  write_file("arrows.txt", "a --> b\n12:00 --> 13:00\n00:00:01 --> 00:00:02\n");
  write_file("sami_first.txt", "<SAMI>\n00:00:01,000 --> 00:00:02,000\n");
  write_file("srt_first.txt", "00:00:01,000 --> 00:00:02,000\n<SAMI>\n[Script Info]\n");
  // The "-->" that closes the comment must not pass for a timing line, or the result would be 5
  // before the SAMI tag is reached.
  write_file("comment.txt", "<!--\nP { margin: 0 }\n-->\n<SAMI>\n");
  const struct {
    const char* typed;
    Detected want;
  } cases[] = {
      {"film.srt", {5, "film.srt", "film", "film", ""}},
      {"film.txt", {5, "film.txt", "film", "film", ""}},
      // A bare name tries .srt and .vtt after the four.
      {"ep", {5, "ep.srt", "ep", "ep", ""}},
      {"clip.vtt", {6, "clip.vtt", "clip", "clip", ""}},
      {"talk", {6, "talk.vtt", "talk", "talk", ""}},
      {"webvttx.txt", {5, "webvttx.txt", "webvttx", "webvttx", ""}},
      {"arrows.txt", {0, "arrows.txt", "arrows", "arrows", ""}},
      {"sami_first.txt", {1, "sami_first.txt", "sami_first", "sami_first", ""}},
      {"srt_first.txt", {5, "srt_first.txt", "srt_first", "srt_first", ""}},
      {"comment.txt", {1, "comment.txt", "comment", "comment", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    expect_detected(c.want, detect(c.typed));
  }
}

// Removes the file by name after detection. The rewind and the read can then succeed only through
// the file that is still open; opening it again by path would fail.
TEST(Detection, TheExaminedFileStaysOpenForTheReaders) {
  TempDir dir;
  testing::ScopedChdir here(dir.path());
  write_file("movie.ssa", kSsa);
  StateFixture f;
  f.state.target_name = "movie";
  detect_input(f.state);
  std::filesystem::remove("movie.ssa");
  f.files.rewind_input();
  EXPECT_EQ("[Script Info]", f.files.input().read_line());
}

// The search for a dot starts at the last component, position 9 of "../subs/movie". Starting at 1,
// it would find the dots of "..", and the name would be tried as typed without any extension.
TEST(Detection, ParentDirectoriesSupplyNoExtension) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "work");
  std::filesystem::create_directories(dir.path() / "subs");
  write_file(dir.path() / "subs" / "movie.smi", kSami);
  testing::ScopedChdir here(dir.path() / "work");
  expect_detected({1, "../subs/movie.smi", "../subs/movie", "movie", ""}, detect("../subs/movie"));
}

// A colon is no separator, so "c:movie" stays whole as a base name, while a backslash is one even
// where the system allows it inside a file name.
TEST(Detection, BaseNameIsTheTextAfterTheLastSeparator) {
  TempDir dir;
  testing::ScopedChdir here(dir.path());
  write_file("c:movie.smi", kSami);
  write_file("subs\\movie.smi", kSami);  // one file name on this system
  EXPECT_EQ("c:movie", detect("c:movie").base);
  const Detected backslash = detect("subs\\movie");
  EXPECT_EQ("subs\\movie", backslash.stem);
  EXPECT_EQ("movie", backslash.base);
}

// The throw skips the reset at the end of `detect_input`, so `open_attempt` still tells how far
// the search went. "nothing" runs through all candidates to 7, "notes.txt" is never retried and
// stays at 0, and failure 76 ends the search at 1.
TEST(Detection, MissingFilesStopWithTheirMessages) {
  TempDir dir;
  testing::ScopedChdir here(dir.path());
  const struct {
    const char* typed;
    int number;
    float attempt;
    const char* lines;
  } cases[] = {
      {"nothing", 53, 7, "File does not exist, or unable to determine file format.\n"},
      {"nothing.smi", 53, 7, "File does not exist, or unable to determine file format.\n"},
      {"notes.txt", 53, 0, "File not found... check your spelling.\n"},
      {"nodir/movie", 76, 1, "Unknown Error\nError Code #: 76\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    StateFixture f;
    f.state.target_name = c.typed;
    try {
      detect_input(f.state);
      ADD_FAILURE() << "detection did not fail";
    } catch (const Failure& failure) {
      EXPECT_EQ(c.number, failure.number());
      EXPECT_EQ(c.attempt, f.state.open_attempt);
      // Needs the state just as detection left it: failure 53 gets a different message at attempt
      // 7 than at attempt 0.
      handle_failure(f.state, failure);
      EXPECT_EQ(c.lines, f.console.transcript);
    }
  }
}

// A new fixture has `open_attempt` at 0, so 53 gives the spelling message here. Numbers without a
// text of their own, such as 62 and 5, are shown as a code.
TEST(ErrorTrap, MessagesByFailureNumber) {
  const struct {
    int number;
    const char* lines;
  } cases[] = {
      {52, "File not found... check your spelling.\n"},
      {53, "File not found... check your spelling.\n"},
      {64, "Check your spelling.\nFilename cannot exceed 8 characters (xxxxxxxx.xxx)\n"},
      {70, "Unable to access file\nFile in use by another program\n"},
      {62, "Unknown Error\nError Code #: 62\n"},
      {5, "Unknown Error\nError Code #: 5\n"},
  };
  for (const auto& c : cases) {
    StateFixture f;
    handle_failure(f.state, Failure{c.number});
    EXPECT_EQ(c.lines, f.console.transcript) << c.number;
    EXPECT_EQ(static_cast<float>(c.number), f.state.error_number);
  }
}

TEST(ErrorTrap, RetriesTheExtensionsInOrder) {
  StateFixture f;
  f.state.target_name = "movie";
  // Stands for a bare name that has just failed to open.
  f.state.open_attempt = 1;
  const char* expected[] = {"movie.smi", "movie.rt", "movie.ssa", "movie.js", "movie.srt", "movie.vtt"};
  for (const char* next : expected) {
    ASSERT_TRUE(retry_candidate(f.state, Failure{53}));
    EXPECT_EQ(next, f.state.probe_path);
  }
  // Six retries from 1 give 7, which means that the list is used up; the next missing file is
  // refused.
  EXPECT_EQ(7, f.state.open_attempt);
  EXPECT_FALSE(retry_candidate(f.state, Failure{53}));
  // At 2 there are candidates left, so the refusal can come only from the failure number.
  f.state.open_attempt = 2;
  EXPECT_FALSE(retry_candidate(f.state, Failure{70})) << "only a missing file is retried";
  // The value in force while a name with another extension is tested as typed.
  f.state.open_attempt = 0;
  EXPECT_FALSE(retry_candidate(f.state, Failure{53}));
}

/// A console whose first question throws.
class ThrowingConsole final : public Console {
 public:
  // `raise` is expected to throw; the return after it in `ask` just completes the function.
  explicit ThrowingConsole(std::function<void()> raise) : raise_(std::move(raise)) {}
  void print(std::string_view text, bool end_line) override { inner.print(text, end_line); }
  std::optional<Text> ask(std::string_view) override {
    raise_();
    return std::nullopt;
  }
  void wait_key() override {}
  bool tidies_screen() const override { return false; }
  void clear_screen() override {}
  void cursor_up(int) override {}
  void cursor_to_line_start() override {}
  void report(std::string_view text) override { inner.report(text); }
  // Receives what is printed and reported, so that the test can read the transcript after the run.
  testing::ScriptedConsole inner;

 private:
  std::function<void()> raise_;
};

TEST(ErrorTrap, StandardExceptionsEndTheRunAsFailures) {
  const struct {
    const char* what;
    std::function<void()> raise;
    const char* last_line;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "Error Code #: 7\n"},
      {"a text too long", [] { throw std::length_error("basic_string"); }, "Error Code #: 14\n"},
      {"a system error", [] { throw std::system_error(ENOSPC, std::generic_category()); },
       "Error Code #: 61\n"},
      {"anything else", [] { throw std::runtime_error("odd"); }, "Error Code #: 5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ThrowingConsole console(c.raise);
    Files files;
    // The state keeps references to the console and the files, so both are declared before it and
    // outlive it.
    ConversionState state(console, files);
    // With an empty command line the dialogue has to ask for the file, and that question throws
    // the row's exception inside the run.
    EXPECT_EQ(1, run_conversion(state, ""));
    const std::string& out = console.inner.transcript;
    // Compares just the end of the transcript, as the dialogue may print before it fails. For code
    // 7 that is the last 14 + 16 = 30 characters.
    EXPECT_EQ(std::string("Unknown Error\n") + c.last_line,
              out.substr(out.size() - std::string("Unknown Error\n").size() - std::strlen(c.last_line)));
  }

  // A console that fails while the trap prints its message: the run still
  // ends with status 1 and its report.
  struct FailingTrapConsole final : Console {
    void print(std::string_view text, bool) override {
      // Reached while failure 62 from `ask` is being handled, as 62 has no message of its own and
      // prints this text. The second exception thus comes out of the trap itself.
      if (text == "Unknown Error") throw Stop{1, "console gone"};
    }
    std::optional<Text> ask(std::string_view) override { throw Failure{62}; }
    void wait_key() override {}
    bool tidies_screen() const override { return false; }
    void clear_screen() override {}
    void cursor_up(int) override {}
    void cursor_to_line_start() override {}
    // Overwrites the text before it, so the check at the end sees the last report.
    void report(std::string_view text) override { reported = text; }
    std::string reported;
  } failing;
  Files files;
  ConversionState state(failing, files);
  EXPECT_EQ(1, run_conversion(state, ""));
  EXPECT_EQ("console gone", failing.reported);
}

}  // namespace
}  // namespace qs
