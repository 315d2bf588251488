/*
 * Feeds argument lists to `parse_command_line` and checks what comes back, without converting a
 * file. Except for the help and version texts, the tests share one path: a table row holds the
 * arguments and the expected fields, `parse` turns the arguments into a `CommandLine`, and the
 * loop compares the two. The tables also fix the message texts and which complaint wins when
 * several would fit. The help text is tested as input too, by cutting its examples into words and
 * parsing them.
 */
#include "driver/options.h"

#include <algorithm>
#include <map>
#include <set>

#include "driver/driver.h"
#include "driver/file_jobs.h"
#include "support/testing.h"

namespace qs {
namespace {

using Action = CommandLine::Action;

// Takes the list by value because the parser wants writable `char*` and may reorder them. The
// pointers are collected only after the program name is inserted, since an insertion moves the
// strings. They die on return, so a `CommandLine` must not point into them: the prompt views in
// `answers` have to refer to storage that outlives the call.
CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "quillshift");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // C promises that `argv[argc]` is null, so the terminator is added here but not counted: the
  // `argc` passed below comes from `args.size()`.
  argv.push_back(nullptr);
  return parse_command_line(static_cast<int>(args.size()), argv.data());
}

// Turns the answers into a map so that their order does not matter to a comparison. If a prompt
// occurs twice, the later answer stays, as for an option given twice.
std::map<std::string, std::string> answers_of(const CommandLine& c) {
  std::map<std::string, std::string> out;
  for (const auto& [prompt, answer] : c.answers) out[std::string(prompt)] = answer;
  return out;
}

TEST(Options, WithoutOptionsTheArgumentsAreTheDialoguesName) {
  const struct {
    std::vector<std::string> args;
    std::string name;
  } cases[] = {
      {{}, ""},
      {{"movie"}, "movie"},
      {{"my", "movie", "-q"}, "my movie -q"},  // only a first "-" starts options
      {{"", "-x"}, " -x"},
      {{"--", "-odd", "name"}, "-odd name"},
      {{"--"}, ""},
  };
  // The join keeps empty arguments: "" and "-x" give " -x", with the blank between them. An empty
  // first argument does not begin with "-", so "-x" is not read as an option there. A leading "--"
  // is dropped, and what follows is still a dialogue name because no --to was given.
  for (const auto& c : cases) {
    const CommandLine line = parse(c.args);
    EXPECT_EQ(Action::kDialogue, line.action) << c.name;
    EXPECT_EQ(c.name, line.dialogue_name);
  }
}

TEST(Options, HelpAndVersion) {
  // Help wins over complaints that would otherwise come: "--to ssa -h" has no FILE, and "-qh"
  // gives --quiet without --to. "--he" works because getopt_long accepts any prefix that fits a
  // single option.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-h"}, {"--help"}, {"--he"}, {"--to", "ssa", "-h"}, {"-qh"}}) {
    EXPECT_EQ(Action::kHelp, parse(args).action) << args[0];
  }
  EXPECT_EQ(Action::kVersion, parse({"-V"}).action);
  EXPECT_EQ(Action::kVersion, parse({"--version", "x.smi"}).action);
  // The help names every option.
  const Text help = usage_text();
  for (const char* name : {"--to", "--quiet", "--force", "--help", "--version", "--offset", "--video-ext",
                           "--video-width", "--video-height", "--timer", "--play-res-y",
                           "--time-res", "--shift", "--class", "--from-charset", "--output", "--output-dir",
                           "standard input", "Exit status",
                           "Examples"}) {
    EXPECT_TRUE(contains(help, name)) << name;
  }
  // Compared whole, with its line end, so a new version number has to be entered here as well.
  EXPECT_EQ("quillshift 1.30\n", version_text());
}

// The help fits a terminal of 80 columns, and each of its examples is a
// command line that the program takes: among them the reading options.
TEST(Options, HelpLinesFitAndItsExamplesAreTaken) {
  const Text help = usage_text();
  std::size_t start = 0;
  while (start < help.size()) {
    const std::size_t end = help.find('\n', start);
    // This has to stop the test, not just record a failure: on a last line without a line end,
    // `end` would be `npos`, `start` would wrap to 0 and the loop would never finish.
    ASSERT_NE(Text::npos, end);
    // The limit is 79 and not 80, which leaves the last column free. Bytes are counted, so a
    // character of several bytes weighs more than one column.
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
  const std::size_t examples = help.find("\nExamples:\n");
  ASSERT_NE(Text::npos, examples);
  std::vector<std::vector<std::string>> commands;
  // The search starts at the heading, so lines of the same shape further up are not taken for
  // examples. `at` is the line end before the command; `at + 1` moves past it to find the next
  // one.
  for (std::size_t at = help.find("\n  quillshift ", examples); at != Text::npos;
       at = help.find("\n  quillshift ", at + 1)) {
    // The command ends at the line's end or at the blanks before its note.
    const std::string line = help.substr(at + 3, help.find('\n', at + 1) - at - 3);
    std::vector<std::string> words;
    std::size_t word = 0;
    // One blank separates words and a second one ends the command. In "quillshift a  note", `word`
    // lands on the second blank after "a" and the loop stops. Quotes are not understood, so an
    // example with a quoted blank would be cut in two.
    while (word < line.size() && line[word] != ' ') {
      // Without the `min`, the last word of a line would give `npos`, and `npos + 1` is 0: the
      // loop would begin the line again. With it, `word` ends up past the line's size.
      const std::size_t blank = std::min(line.find(' ', word), line.size());
      words.push_back(line.substr(word, blank - word));
      word = blank + 1;
    }
    // The program name is left out because `parse` puts it in front itself.
    commands.push_back(std::vector<std::string>(words.begin() + 1, words.end()));
  }
  std::set<std::string> options;
  for (const auto& command : commands) {
    // An example may have no arguments at all, and `back()` on an empty vector is undefined.
    SCOPED_TRACE(command.empty() ? "" : command.back());
    const CommandLine line = parse(command);
    // An example may also just name the dialogue's file. Help, version and usage errors do not
    // count as taken.
    EXPECT_TRUE(line.action == Action::kConvert || line.action == Action::kDialogue) << line.error;
    for (const std::string& word : command) {
      // A word such as "--to=ssa" goes in whole and would not count as "--to" below, so the help
      // has to show these options with their value as a separate word.
      if (word.starts_with("--")) options.insert(word);
    }
  }
  // If the indentation of the examples changed, the loop above would have nothing to check and
  // pass; the minimum makes that fail.
  EXPECT_GE(commands.size(), 4u);
  for (const char* option : {"--to", "--play-res-y", "--class", "--from-charset"}) {
    EXPECT_EQ(1u, options.count(option)) << option;
  }
}

TEST(Options, ConversionFormatsSettingsAndFiles) {
  const struct {
    // A value may begin with "-": in "--offset -2.5" the second word is the argument, not an
    // option. After "--" even "--shift" is a file. "--fo" is long enough for --force, because
    // --from-charset shares only "--f" with it.
    std::vector<std::string> args;
    // The number behind `FormatCode`. As a value of --to, 1 to 4 are taken as numbers too, while
    // srt (5) and vtt (6) go by name.
    int format;
    // The keys repeat the prompts letter for letter, including the blank at the end, so a reworded
    // prompt has to be changed here too.
    std::map<std::string, std::string> answers;
    std::vector<std::string> files;
    bool quiet;
    // Rows that leave this out get false, so only the rows with --force need to state it.
    bool force = false;
  } cases[] = {
      {{"--to", "sami", "a.smi"}, 1, {}, {"a.smi"}, false},
      {{"--to=SMI", "--offset", "-2.5", "a", "b"}, 1, {{"Offset in SECONDS (default is 0): ", "-2.5"}}, {"a", "b"}, false},
      {{"--to", "1", "a"}, 1, {}, {"a"}, false},
      {{"--to", "realtext", "--video-ext", "MPG", "--video-width=640", "--video-height", "",
        "--offset", "1", "a"},
       2,
       {{"Video Format (rm/avi/mpg/mov) (default is AVI): ", "MPG"},
        {"Video Width (default is 320): ", "640"},
        {"Video Height (default is 240): ", ""},
        {"Offset in SECONDS (default is 0): ", "1"}},
       {"a"}, false},
      {{"--to", "rt", "a"}, 2, {}, {"a"}, false},
      {{"--to", "2", "a"}, 2, {}, {"a"}, false},
      {{"--to", "ssa", "--timer", "95.5", "--play-res-y", "480", "a"}, 3,
       {{"Timer (default is 100): ", "95.5"}, {"Play Res Y (default is 240): ", "480"}}, {"a"}, false},
      {{"-q", "--to", "3", "--timer", "1", "--timer", "2", "a"}, 3, {{"Timer (default is 100): ", "2"}}, {"a"}, true},
      {{"--to", "jacosub", "--time-res", "30", "--shift", "-1e1", "a"}, 4,
       {{"TimeRes (default is 100): ", "30"}, {"Shift (default is 0): ", "-1e1"}}, {"a"}, false},
      {{"--to", "js", "a", "--quiet", "b"}, 4, {}, {"a", "b"}, true},  // options may follow files
      {{"--to", "4", "--", "-a", "--shift"}, 4, {}, {"-a", "--shift"}, false},
      {{"--to", "ssa", "--timer", " 12\t", "a"}, 3, {{"Timer (default is 100): ", " 12\t"}}, {"a"}, false},
      {{"-f", "--to", "ssa", "a"}, 3, {}, {"a"}, false, true},
      {{"--to", "js", "a", "--force", "b"}, 4, {}, {"a", "b"}, false, true},
      {{"-qf", "--to=rt", "a"}, 2, {}, {"a"}, true, true},
      {{"--to", "sami", "--fo", "--", "-f"}, 1, {}, {"-f"}, false, true},
      // Formats the menu does not offer are named only.
      {{"--to", "srt", "--offset", "2", "a"}, 5, {{"Offset in SECONDS (default is 0): ", "2"}}, {"a"}, false},
      {{"--to=SubRip", "a"}, 5, {}, {"a"}, false},
      {{"--to", "vtt", "a"}, 6, {}, {"a"}, false},
      {{"--to", "webvtt", "a"}, 6, {}, {"a"}, false},
  };
  for (const auto& c : cases) {
    // Reads the second argument, so a row needs at least two.
    SCOPED_TRACE(c.args[1]);
    const CommandLine line = parse(c.args);
    ASSERT_EQ(Action::kConvert, line.action) << line.error;
    EXPECT_EQ(c.format, static_cast<int>(line.output_format));
    // An empty value is still an answer: `--video-height ""` must leave an entry, unlike an option
    // not given. Blanks around a number are kept, so " 12\t" arrives unchanged.
    EXPECT_EQ(c.answers, answers_of(line));
    EXPECT_EQ(c.files, line.files);
    EXPECT_EQ(c.quiet, line.quiet);
    EXPECT_EQ(c.force, line.force);
  }
}

TEST(Options, UsageErrorsNameTheOption) {
  const struct {
    // Order matters where two complaints fit: "-qx a" reports the unknown letter, not that --quiet
    // lacks --to. Numbers must be used up whole, so "4x" is refused. The menu's numbers end at 4,
    // so "--to 5" is refused although 5 is the code of srt.
    std::vector<std::string> args;
    // Options are named in their long form even when given short, and formats by their main name:
    // "--to js" is reported as jacosub. An unknown long option is shown without its value,
    // "--bogus=1" as '--bogus'. The character set is looked up during parsing, so a wrong name is
    // a usage error and not a failure per file.
    std::string error;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--bogus=1", "a"}, "unrecognized option '--bogus'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-qx", "a"}, "invalid option -- 'x'"},
      {{"--v"}, "option '--v' is ambiguous"},
      {{"--help=yes"}, "option '--help' doesn't allow an argument"},
      {{"--to"}, "option '--to' requires an argument"},
      {{"--to", "ssa", "a", "--timer"}, "option '--timer' requires an argument"},
      {{"--to", "txt", "a"}, "invalid output format 'txt' for option '--to' (sami, realtext, ssa, jacosub, srt or vtt)"},
      {{"--to", "", "a"}, "invalid output format '' for option '--to' (sami, realtext, ssa, jacosub, srt or vtt)"},
      {{"--to", "5", "a"}, "invalid output format '5' for option '--to' (sami, realtext, ssa, jacosub, srt or vtt)"},
      {{"--to", "ssa", "--timer", "fast", "a"}, "invalid value 'fast' for option '--timer': not a number"},
      {{"--to", "ssa", "--play-res-y", "4x", "a"}, "invalid value '4x' for option '--play-res-y': not a number"},
      {{"--to", "js", "--shift", "1\n2", "a"}, "invalid value '1\n2' for option '--shift': it holds a line end"},
      {{"--to", "rt", "--video-ext", ".avi", "a"},
       "invalid value '.avi' for option '--video-ext': give the extension without the period (.)"},
      {{"--to", "sami", "--timer", "5", "a"}, "option '--timer' does not apply to sami output (only to ssa)"},
      {{"--to", "sami", "--video-width", "5", "a"},
       "option '--video-width' does not apply to sami output (only to realtext)"},
      {{"--to", "ssa", "--offset", "5", "a"},
       "option '--offset' does not apply to ssa output (only to sami, realtext, srt and vtt)"},
      {{"--to", "js", "--play-res-y", "5", "a"},
       "option '--play-res-y' does not apply to jacosub output (only to ssa)"},
      {{"--to", "rt", "--time-res", "5", "a"}, "option '--time-res' does not apply to realtext output (only to jacosub)"},
      {{"--to", "ssa", "--from-charset", "NO-SUCH-SET", "a"},
       "invalid value 'NO-SUCH-SET' for option '--from-charset': not a character set that iconv knows"},
      {{"--to", "ssa", "--from-charset=", "a"},
       "invalid value '' for option '--from-charset': give the name of a character set"},
      {{"--to", "ssa", "--class", "", "a"}, "invalid value '' for option '--class': give the name of a class"},
      {{"--to", "ssa", "--class", "EN CC", "a"},
       "invalid value 'EN CC' for option '--class': a class name holds no blank, quote or \">\""},
      {{"--to", "ssa", "--class=\"ENCC\"", "a"},
       "invalid value '\"ENCC\"' for option '--class': a class name holds no blank, quote or \">\""},
      {{"--to", "ssa", "a", "--class"}, "option '--class' requires an argument"},
      {{"--class", "ENCC", "a"}, "option '--class' applies only with --to"},
      {{"--from-charset", "CP949", "--class", "ENCC", "a"}, "option '--from-charset' applies only with --to"},
      {{"--timer", "5", "a"}, "option '--timer' applies only with --to"},
      {{"-q", "a"}, "option '--quiet' applies only with --to"},
      {{"-f", "a"}, "option '--force' applies only with --to"},
      {{"--force=yes", "--to", "ssa", "a"}, "option '--force' doesn't allow an argument"},
      {{"-fx", "--to", "ssa", "a"}, "invalid option -- 'x'"},
      {{"--to", "ssa"}, "no FILE to convert was given"},
      {{"--to", "ssa", "--"}, "no FILE to convert was given"},
      {{"--to", "ssa", "-o", "out.ssa", "a", "b"},
       "option '--output' names the output of one FILE, and 2 were given"},
      {{"--to", "ssa", "-o", "-", "-", "a"}, "option '--output' names the output of one FILE, and 2 were given"},
      {{"--to", "ssa", "-o", "x.ssa", "--output-dir", "d", "a"},
       "options '--output' and '--output-dir' cannot be given together"},
      {{"--to", "rt", "-o", "-", "a"},
       "realtext output is two files, the presentation and its captions: it cannot go to standard output"},
      {{"--to", "rt", "--output=x.RT", "a"},
       "invalid value 'x.RT' for option '--output': the captions take the name with .rt, give the "
       "presentation's"},
      {{"--to", "ssa", "-", "a", "-"}, "standard input ('-') can be read only once"},
      {{"--to", "ssa", "--output-dir=d", "a", "-"},
       "standard input ('-') has no name to write under in --output-dir (give -o PATH)"},
      {{"--to", "ssa", "-o", "", "a"}, "invalid value '' for option '--output': give the name of a file"},
      {{"--to", "ssa", "-o", "subs/", "a"}, "invalid value 'subs/' for option '--output': give the name of a file"},
      {{"--to", "ssa", "--output-dir", "", "a"},
       "invalid value '' for option '--output-dir': give the name of a directory"},
      {{"--to", "ssa", "a", "-o"}, "option '--output' requires an argument"},
      {{"-o", "x.ssa", "a"}, "option '--output' applies only with --to"},
      {{"--output-dir", "d", "a"}, "option '--output-dir' applies only with --to"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.args);
    EXPECT_EQ(Action::kUsageError, line.action) << c.error;
    EXPECT_EQ(c.error, line.error);
  }
}

// Where the outputs go: a named output, standard output ("-"), another
// directory; "-" as a FILE is standard input, with or without -o.
TEST(Options, OutputPlacesAndStandardInput) {
  const struct {
    std::vector<std::string> args;
    // Kept as typed: the directory in "out/b.ssa" is not split off into `output_directory`. In
    // "-qfo -" the last letter of the group takes the next word, so that "-" is the output, while
    // a "-" standing alone is a file.
    std::string output;
    std::string directory;
    std::vector<std::string> files;
  } cases[] = {
      {{"--to", "ssa", "a"}, "", "", {"a"}},
      {{"--to", "ssa", "-o", "out/b.ssa", "a"}, "out/b.ssa", "", {"a"}},
      {{"--to", "ssa", "a", "--output=B.TXT"}, "B.TXT", "", {"a"}},
      {{"--to", "rt", "-oweb/film.smil", "a"}, "web/film.smil", "", {"a"}},
      {{"--to", "sami", "-qfo", "-", "a"}, "-", "", {"a"}},
      {{"--to", "ssa", "-o", "-", "-"}, "-", "", {"-"}},
      {{"--to", "ssa", "-"}, "", "", {"-"}},
      {{"--to", "ssa", "a", "-", "b"}, "", "", {"a", "-", "b"}},
      {{"--to", "js", "-o", "x.js", "--", "-"}, "x.js", "", {"-"}},
      {{"--to", "ssa", "--output-dir", "out", "a", "b"}, "", "out", {"a", "b"}},
      {{"--to", "ssa", "--output-dir=/no/such/dir", "a"}, "", "/no/such/dir", {"a"}},  // looked at when run
      {{"--to", "ssa", "--output-dir=a", "--output-dir=b", "a"}, "", "b", {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output + " " + c.directory);
    const CommandLine line = parse(c.args);
    ASSERT_EQ(Action::kConvert, line.action) << line.error;
    EXPECT_EQ(c.output, line.output);
    EXPECT_EQ(c.directory, line.output_directory);
    EXPECT_EQ(c.files, line.files);
  }
}

// -j: how many files at a time; 0 is one per processor; 1 without -j.
TEST(Options, Jobs) {
  const unsigned processors = processor_count();
  // The row with --jobs=0 expects this count, and 0 would mean no job at all.
  ASSERT_GE(processors, 1u);
  const struct {
    std::vector<std::string> args;
    unsigned jobs;  // 0: the processors
    // Empty for rows that must be accepted. The number is read strictly: " 2" and "-2" are
    // refused, though --timer allows blanks. 99999999999999999999 does not fit in 64 bits and must
    // still be reported as above 1024, not as something other than a number. In "-j a" the file
    // name is taken as the value, since -j has no optional form.
    std::string error;
  } cases[] = {
      {{"--to", "ssa", "a"}, 1, ""},
      {{"--to", "ssa", "-j", "4", "a"}, 4, ""},
      {{"--to", "ssa", "-j4", "a", "b"}, 4, ""},
      {{"--to", "ssa", "--jobs=0", "a"}, 0, ""},
      {{"--to", "ssa", "--jobs", "1", "a"}, 1, ""},
      {{"-qfj", "8", "--to", "ssa", "a"}, 8, ""},
      {{"--to", "ssa", "-j", "2", "-j", "3", "a"}, 3, ""},
      {{"--to", "ssa", "-j", "1024", "a"}, 1024, ""},
      {{"--to", "ssa", "a", "-j"}, 1, "option '--jobs' requires an argument"},
      {{"--to", "ssa", "-j", "a"}, 1,
       "invalid value 'a' for option '--jobs': give a whole number of jobs, 0 for one per processor"},
      {{"--to", "ssa", "-j", "-2", "a"}, 1,
       "invalid value '-2' for option '--jobs': give a whole number of jobs, 0 for one per processor"},
      {{"--to", "ssa", "--jobs=", "a"}, 1,
       "invalid value '' for option '--jobs': give a whole number of jobs, 0 for one per processor"},
      {{"--to", "ssa", "-j", " 2", "a"}, 1,
       "invalid value ' 2' for option '--jobs': give a whole number of jobs, 0 for one per processor"},
      {{"--to", "ssa", "-j", "1025", "a"}, 1, "invalid value '1025' for option '--jobs': at most 1024 jobs"},
      {{"--to", "ssa", "-j", "99999999999999999999", "a"}, 1,
       "invalid value '99999999999999999999' for option '--jobs': at most 1024 jobs"},
      {{"-j", "2", "a"}, 1, "option '--jobs' applies only with --to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLine line = parse(c.args);
    if (!c.error.empty()) {
      EXPECT_EQ(Action::kUsageError, line.action);
      EXPECT_EQ(c.error, line.error);
      // A refused row ends here; its `jobs` is only a filler and is not compared.
      continue;
    }
    ASSERT_EQ(Action::kConvert, line.action) << line.error;
    EXPECT_EQ(c.jobs == 0 ? processors : c.jobs, line.jobs);
  }
}

// The reading options apply to every output: no prompt asks them, so they
// are no answers. Letter case and the name's spelling stay as given.
TEST(Options, ReadingOptions) {
  const struct {
    std::vector<std::string> args;
    std::string caption_class;
    std::string charset;
  } cases[] = {
      {{"--to", "ssa", "a"}, "", ""},
      {{"--to", "ssa", "--class", "ENCC", "a"}, "ENCC", ""},
      {{"--to", "sami", "--class=krcc", "--from-charset=cp949", "a"}, "krcc", "cp949"},
      {{"--to", "rt", "--from-charset", "SHIFT_JIS", "a", "--class", "X", "--class", "JPCC"}, "JPCC", "SHIFT_JIS"},
      {{"--to", "js", "--from-charset", "ISO-8859-1", "a"}, "", "ISO-8859-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption_class + " " + c.charset);
    const CommandLine line = parse(c.args);
    ASSERT_EQ(Action::kConvert, line.action) << line.error;
    // When --class is repeated the last one counts, so "X" then "JPCC" leaves "JPCC". "krcc" stays
    // in small letters.
    EXPECT_EQ(c.caption_class, line.reading.caption_class);
    EXPECT_EQ(c.charset, line.input_charset);
    EXPECT_TRUE(line.answers.empty());
    // One row puts --class after the file; its values must not be left behind among the files.
    EXPECT_EQ(std::vector<std::string>{"a"}, line.files);
  }
}

}  // namespace
}  // namespace qs
