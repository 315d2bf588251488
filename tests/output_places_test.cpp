// Where the option form puts its outputs and where it reads from, as a user
// meets it: -o PATH, --output-dir DIR, standard output (-o -) and standard
// input (the FILE -), through real pipes of a shell. Every output is
// compared byte for byte with the usual conversion of the same script.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/testing.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using testing::fixture;
using testing::read_file;
using testing::run_command;
using testing::run_quillshift;
using testing::TempDir;
using testing::write_file;

/// Every file below `dir`, by its path from `dir`; directories as "<dir>".
std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    out[fs::relative(entry.path(), dir)] = entry.is_directory() ? "<dir>" : read_file(entry.path());
  }
  return out;
}

/// The one output of the usual conversion.
std::string usual_output(const std::string& name, const std::string& bytes, const std::string& to,
                         const std::vector<std::string>& options = {}) {
  const auto files = testing::converted_alone(name, bytes, to, options);
  EXPECT_EQ(1u, files.size());
  return files.empty() ? "" : files.begin()->second;
}

/// A shell command line run in `dir` with quillshift as $Q, TMPDIR set to
/// `tmp`; its standard error goes to the file "err" of `tmp`'s parent.
struct Shell {
  int status = -1;
  std::string out;
  std::string err;
};
Shell shell(const fs::path& dir, const fs::path& tmp, const std::string& command) {
  const fs::path err = tmp.parent_path() / "err";
  Shell result;
  result.out = run_command("cd '" + dir.string() + "' && Q='" + QS_BINARY + "' TMPDIR='" +
                               tmp.string() + "' sh -c '" + command + "' 2>'" + err.string() + "'",
                           &result.status);
  result.err = read_file(err);
  return result;
}

const std::string kMovie = fixture("end_to_end/movie.smi");

// -o PATH in another directory: the output takes PATH as given, its
// staging files lie beside it and are gone at the end, and nothing is
// written beside the input. RealText's captions take PATH's stem, and the
// presentation names them (and the video) by it.
TEST(OutputPlaces, ANamedOutputInAnotherDirectory) {
  {
    TempDir dir;
    write_file(dir / "movie.smi", kMovie);
    fs::create_directory(dir / "subs");
    const auto run = run_quillshift(dir.path(), {"--to", "ssa", "-o", "subs/Film.txt", "movie.smi"}, "");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("movie.smi -> subs/Film.txt\n", run.out);
    const std::map<std::string, std::string> want = {
        {"movie.smi", kMovie}, {"subs", "<dir>"}, {"subs/Film.txt", usual_output("movie.smi", kMovie, "ssa")}};
    EXPECT_EQ(want, tree(dir.path()));
  }
  {
    // A copy into the input's own format takes no "-1" either: PATH is its name.
    TempDir dir;
    write_file(dir / "movie.smi", kMovie);
    const auto run = run_quillshift(dir.path(), {"-q", "--to", "sami", "-o", "copy.smi", "movie.smi"}, "");
    EXPECT_EQ(0, run.status) << run.err;
    const std::map<std::string, std::string> want = {
        {"movie.smi", kMovie}, {"copy.smi", usual_output("movie.smi", kMovie, "sami")}};
    EXPECT_EQ(want, tree(dir.path()));
  }
  {
    TempDir dir;
    write_file(dir / "movie.smi", kMovie);
    fs::create_directory(dir / "web");
    const auto run = run_quillshift(dir.path(), {"--to", "rt", "--output=web/show.smil", "movie.smi"}, "");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("movie.smi -> web/show.smil, web/show.rt\n", run.out);
    auto expected = testing::converted_alone("movie.smi", kMovie, "realtext");
    std::string smil = expected["movie.smil"];
    for (const std::string name : {"movie.rt", "movie.avi"}) {
      const std::size_t at = smil.find("\"" + name + "\"");
      ASSERT_NE(std::string::npos, at) << name;
      smil.replace(at + 1, 5, "show");
    }
    EXPECT_NE(std::string::npos, smil.find("<textstream src=\"show.rt\""));
    const std::map<std::string, std::string> want = {{"movie.smi", kMovie},
                                                     {"web", "<dir>"},
                                                     {"web/show.smil", smil},
                                                     {"web/show.rt", expected["movie.rt"]}};
    EXPECT_EQ(want, tree(dir.path()));
  }
}

// --output-dir: every file's outputs into DIR under their usual names, the
// copy suffix kept; a DIR that is not a directory refuses the command.
TEST(OutputPlaces, AnOutputDirectoryForEveryFile) {
  const std::string ssa = fixture("ssa/ferry_v4plus.ssa");
  TempDir dir;
  write_file(dir / "movie.smi", kMovie);
  fs::create_directory(dir / "in");
  write_file(dir / "in/Ferry.ssa", ssa);
  fs::create_directory(dir / "out");
  const auto run =
      run_quillshift(dir.path(), {"--to", "ssa", "--output-dir", "out", "movie.smi", "in/Ferry.ssa"}, "");
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("movie.smi -> out/movie.ssa\nin/Ferry.ssa -> out/Ferry-1.ssa\n", run.out);
  const std::map<std::string, std::string> want = {
      {"movie.smi", kMovie},
      {"in", "<dir>"},
      {"in/Ferry.ssa", ssa},
      {"out", "<dir>"},
      {"out/movie.ssa", usual_output("movie.smi", kMovie, "ssa")},
      {"out/Ferry-1.ssa", usual_output("Ferry.ssa", ssa, "ssa")}};
  EXPECT_EQ(want, tree(dir.path()));

  // RealText: the presentation and its captions both go into DIR, as the
  // usual conversion writes them.
  TempDir rt;
  write_file(rt / "movie.smi", kMovie);
  fs::create_directory(rt / "out");
  const auto realtext = run_quillshift(rt.path(), {"-q", "--to", "realtext", "--output-dir=out", "movie.smi"}, "");
  EXPECT_EQ(0, realtext.status) << realtext.err;
  std::map<std::string, std::string> rt_want = {{"movie.smi", kMovie}, {"out", "<dir>"}};
  for (const auto& [name, bytes] : testing::converted_alone("movie.smi", kMovie, "realtext")) {
    rt_want["out/" + name] = bytes;
  }
  EXPECT_EQ(rt_want, tree(rt.path()));

  for (const std::string missing : {"nowhere", "movie.smi"}) {
    SCOPED_TRACE(missing);
    const auto refused = run_quillshift(dir.path(), {"--to", "js", "--output-dir=" + missing, "movie.smi"}, "");
    EXPECT_EQ(2, refused.status);
    EXPECT_EQ("", refused.out);
    EXPECT_EQ("quillshift: output directory " + missing + ": " +
                  (missing == "nowhere" ? "No such file or directory" : "Not a directory") +
                  "\nTry 'quillshift --help'.\n",
              refused.err);
    EXPECT_EQ(want, tree(dir.path()));
  }
}

// -o over an existing file is refused with nothing written, as the usual
// name is; --force replaces it; the input itself is never the output.
TEST(OutputPlaces, ANamedOutputThatExists) {
  TempDir dir;
  write_file(dir / "movie.smi", kMovie);
  write_file(dir / "mine.ssa", "mine");
  const auto refused = run_quillshift(dir.path(), {"--to", "ssa", "-o", "MINE.SSA", "movie.smi"}, "");
  EXPECT_EQ(1, refused.status);
  EXPECT_EQ("quillshift: movie.smi: mine.ssa exists already; nothing written (--force replaces it)\n",
            refused.err);
  std::map<std::string, std::string> want = {{"movie.smi", kMovie}, {"mine.ssa", "mine"}};
  EXPECT_EQ(want, tree(dir.path()));

  const auto forced = run_quillshift(dir.path(), {"-f", "--to", "ssa", "-o", "mine.ssa", "movie.smi"}, "");
  EXPECT_EQ(0, forced.status) << forced.err;
  want["mine.ssa"] = usual_output("movie.smi", kMovie, "ssa");
  EXPECT_EQ(want, tree(dir.path()));

  const auto input = run_quillshift(dir.path(), {"-f", "--to", "sami", "-o", "./movie.smi", "movie.smi"}, "");
  EXPECT_EQ(1, input.status);
  EXPECT_EQ("quillshift: movie.smi: ./movie.smi is the file being converted; nothing written\n", input.err);
  EXPECT_EQ(want, tree(dir.path()));
}

// Pipes in and out, through a shell: the script read from a pipe, written
// to one or to -o PATH, gives the bytes of the usual conversion; UTF-16 and
// a character set named are read as from a file. Nothing is left on disk
// but the outputs: no staging file, no copy of standard input.
TEST(OutputPlaces, PipesInAndOut) {
  const std::string utf16 = fixture("sami/real/utf16_le.smi");
  const std::string korean = fixture("sami/real/cp949_korean.smi");
  const struct {
    const char* what;
    std::map<std::string, std::string> inputs;
    std::string command;
    std::string err;
    std::map<std::string, std::string> written;  // besides the inputs
    std::string out;                             // standard output
  } cases[] = {
      {"a pipe in, standard output",
       {{"x.smi", kMovie}},
       "cat x.smi | $Q --to ssa - > y.ssa",
       "standard input -> standard output\n",
       {{"y.ssa", usual_output("x.smi", kMovie, "ssa")}},
       ""},
      {"-o - into a pipe, the lines on standard error",
       {{"x.smi", kMovie}},
       "$Q --to sami -o - x.smi | cat",
       "x.smi -> standard output\n",
       {},
       usual_output("x.smi", kMovie, "sami")},
      {"a pipe into -o PATH",
       {{"x.smi", kMovie}},
       "cat x.smi | $Q --to js -o out.js -",
       "",
       {{"out.js", usual_output("x.smi", kMovie, "jacosub")}},
       "standard input -> out.js\n"},
      {"UTF-16 through a pipe",
       {{"x.smi", utf16}},
       "cat x.smi | $Q -q --to ssa -",
       "",
       {},
       usual_output("x.smi", utf16, "ssa")},
      {"CP949 through a pipe",
       {{"x.smi", korean}},
       "cat x.smi | $Q -q --to sami --from-charset CP949 -",
       "",
       {},
       fixture("sami/real/cp949_korean.from-CP949.to-sami.expected")},
      {"standard input among files: every line on standard error",
       {{"x.smi", kMovie}, {"a.smi", kMovie}},
       "cat x.smi | $Q --to ssa a.smi - > y.ssa",
       "a.smi -> a.ssa\nstandard input -> standard output\n",
       {{"a.ssa", usual_output("x.smi", kMovie, "ssa")}, {"y.ssa", usual_output("x.smi", kMovie, "ssa")}},
       ""},
      {"standard input among files converted side by side: read here, in order",
       {{"x.smi", kMovie}, {"a.smi", kMovie}, {"b.smi", kMovie}},
       "cat x.smi | $Q -j 3 --to ssa a.smi - b.smi > y.ssa",
       "a.smi -> a.ssa\nstandard input -> standard output\nb.smi -> b.ssa\n",
       {{"a.ssa", usual_output("x.smi", kMovie, "ssa")},
        {"b.ssa", usual_output("x.smi", kMovie, "ssa")},
        {"y.ssa", usual_output("x.smi", kMovie, "ssa")}},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    const fs::path dir = root / "work";
    const fs::path tmp = root / "tmp";
    fs::create_directory(dir);
    fs::create_directory(tmp);
    for (const auto& [name, bytes] : c.inputs) write_file(dir / name, bytes);
    const Shell run = shell(dir, tmp, c.command);
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(c.out, run.out);
    auto want = c.inputs;
    want.insert(c.written.begin(), c.written.end());
    EXPECT_EQ(want, tree(dir));
    EXPECT_TRUE(fs::is_empty(tmp)) << "the copy of standard input is gone";
  }
}

// A script on a standard output that cannot take it fails the file with the
// system's reason, and nothing is written on disk in its place.
TEST(OutputPlaces, AStandardOutputThatCannotBeWritten) {
  const std::pair<std::string, std::string> cases[] = {
      {"/dev/full", "disk full: No space left on device [61]"},
      {"broken pipe", "path or file access error: Broken pipe [75]"}};
  for (const auto& [kind, reason] : cases) {
    SCOPED_TRACE(kind);
    TempDir dir;
    write_file(dir / "movie.smi", kMovie);
    testing::RunOptions options;
    options.stdout_kind = kind;
    const auto run = run_quillshift(dir.path(), {"--to", "ssa", "-o", "-", "movie.smi"}, "", options);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("quillshift: movie.smi: " + reason + "\n", run.err);
    EXPECT_EQ((std::map<std::string, std::string>{{"movie.smi", kMovie}}), tree(dir.path()));
  }
}

// A script that no reader knows, from standard input, is named as such in
// its line; an empty standard input too; a TMPDIR where no file can be made
// fails the one file.
TEST(OutputPlaces, StandardInputThatCannotBeConverted) {
  TempDir root;
  fs::create_directory(root / "tmp");
  const Shell unknown = shell(root.path(), root / "tmp", "printf \"hello\\n\" | $Q --to ssa -");
  EXPECT_EQ(1, unknown.status);
  EXPECT_EQ("", unknown.out);
  EXPECT_TRUE(unknown.err.starts_with("quillshift: standard input: unable to determine the format"))
      << unknown.err;
  const Shell no_tmp = shell(root.path(), root / "none", "$Q --to ssa - < /dev/null");
  EXPECT_EQ(1, no_tmp.status);
  EXPECT_EQ("quillshift: standard input: could not be copied to a temporary file: No such file or directory\n", no_tmp.err);
}

}  // namespace
}  // namespace qs
