// -j as a user meets it: the built program over real-shaped files in a
// temporary directory, each run set beside the same run with one job, in a
// directory of its own made alike. The lines, their order, the exit status
// and every file left behind are the same bytes.
#include <filesystem>
#include <functional>
#include <map>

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

/// Every file under `dir` with its bytes, by path.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir);
    out[name] = entry.is_directory() ? "<dir>" : read_file(entry.path());
  }
  return out;
}

struct Outcome {
  testing::RunResult run;
  std::map<std::string, std::string> files;
};

/// Makes a fresh directory with `make`, runs `args` with `jobs` in front in it.
Outcome run_in_fresh(const std::function<void(const fs::path&)>& make,
                     std::vector<std::string> args, const std::vector<std::string>& jobs,
                     const RunOptions& options = {}) {
  TempDir dir;
  make(dir.path());
  args.insert(args.begin(), jobs.begin(), jobs.end());
  Outcome outcome{run_quillshift(dir.path(), args, "", options), {}};
  outcome.files = contents(dir.path());
  return outcome;
}

/// Runs `args` with one job and with each of `jobs_options`; every run ends
/// alike. Returns the run with one job.
Outcome expect_as_one_job(const std::function<void(const fs::path&)>& make,
                          const std::vector<std::string>& args,
                          const std::vector<std::vector<std::string>>& jobs_options) {
  const Outcome one = run_in_fresh(make, args, {"-j", "1"});
  const Outcome plain = run_in_fresh(make, args, {});
  EXPECT_EQ(one.run.out, plain.run.out);
  EXPECT_EQ(one.run.err, plain.run.err);
  EXPECT_EQ(one.files, plain.files);
  for (const auto& jobs : jobs_options) {
    SCOPED_TRACE(jobs.back());
    // Several times over: the children end in any order.
    for (int round = 0; round < 3; ++round) {
      const Outcome many = run_in_fresh(make, args, jobs);
      EXPECT_EQ(one.run.status, many.run.status);
      EXPECT_EQ(one.run.out, many.run.out);
      EXPECT_EQ(one.run.err, many.run.err);
      EXPECT_EQ(one.files, many.files);
    }
  }
  return one;
}

/// Twelve scripts; the fourth is missing and the sixth holds a SYNC tag
/// without its ">", which the reading stops at once the output is begun.
void twelve_scripts(const fs::path& dir) {
  const std::string movie = fixture("end_to_end/movie.smi");
  for (int i = 1; i <= 12; ++i) {
    if (i == 4) continue;
    write_file(dir / ("f" + std::to_string(i) + ".smi"),
               i == 6 ? "<SAMI>\n<BODY>\n<SYNC Start=1\n</BODY>\n" : movie);
  }
  write_file(dir / "f9.smi", fixture("ssa/harbour_v4.ssa"));  // SSA content under .smi
}

std::vector<std::string> twelve_names() {
  std::vector<std::string> names;
  for (int i = 1; i <= 12; ++i) names.push_back("f" + std::to_string(i) + (i % 2 == 0 ? ".smi" : ""));
  return names;
}

TEST(Jobs, TwelveFilesWithFailuresTellWhatOneJobTells) {
  for (const std::vector<std::string>& format : {std::vector<std::string>{"--to", "ssa"},
                                                 {"--to", "realtext", "--video-ext", "mpg"},
                                                 {"-q", "--to", "js"}}) {
    SCOPED_TRACE(format.back());
    std::vector<std::string> args = format;
    for (const std::string& name : twelve_names()) args.push_back(name);
    const Outcome one = expect_as_one_job(twelve_scripts, args, {{"-j", "4"}, {"--jobs=0"}, {"-j", "12"}});
    EXPECT_EQ(1, one.run.status);
    EXPECT_NE(std::string::npos, one.run.err.find("quillshift: f4.smi: file not found")) << one.run.err;
    EXPECT_NE(std::string::npos, one.run.err.find("quillshift: f6.smi: ")) << one.run.err;
    if (format[0] != "-q") {
      EXPECT_NE(std::string::npos, one.run.out.find("f12.smi -> f12.")) << one.run.out;
    }
  }
  // Nothing fails: status 0 alike.
  std::vector<std::string> args = {"--to", "sami"};
  for (const char* name : {"f1", "f2", "f3", "f5"}) args.push_back(name);
  EXPECT_EQ(0, expect_as_one_job(twelve_scripts, args, {{"-j", "3"}}).run.status);
}

// Two FILEs with one output: the later is refused with the same line; a
// FILE that is an earlier FILE's output, or that is written under the same
// staging name, meets that file's output as one job leaves it.
TEST(Jobs, FilesThatShareANameAreTakenInOrder) {
  const auto make = [](const fs::path& dir) {
    const std::string movie = fixture("end_to_end/movie.smi");
    write_file(dir / "a.smi", movie);
    write_file(dir / "x.ssa", fixture("ssa/harbour_v4.ssa"));
    write_file(dir / "x.ass", fixture("ssa/ferry_v4plus.ssa"));
    write_file(dir / "b.smi", movie);
    write_file(dir / "c.smi", movie);
    write_file(dir / "c.txt", fixture("ssa/harbour_v4.ssa"));  // c-1.ssa, staged as c.sm0 too
    write_file(dir / "y.ssa", fixture("ssa/harbour_v4.ssa"));
    write_file(dir / "y.smi", movie);
    fs::create_directory(dir / "sub");
    write_file(dir / "sub/d.smi", movie);
  };
  const Outcome same = expect_as_one_job(
      make, {"--to", "sami", "a.smi", "x.ssa", "a", "x.ass", "./a.smi", "sub/d.smi", "SUB/D.SMI"},
      {{"-j", "4"}, {"-j", "2"}});
  EXPECT_EQ(1, same.run.status);
  EXPECT_EQ("quillshift: a: a-1.smi is the output of a.smi as well; nothing written\n"
            "quillshift: x.ass: x.smi is the output of x.ssa as well; nothing written\n"
            "quillshift: ./a.smi: ./a-1.smi is the output of a.smi as well; nothing written\n"
            "quillshift: SUB/D.SMI: sub/d-1.smi is the output of sub/d.smi as well; nothing written\n",
            same.run.err);

  const Outcome chained = expect_as_one_job(
      make, {"--to", "ssa", "b.smi", "b.ssa", "c.smi", "c.txt", "b-1.ssa"}, {{"-j", "4"}, {"-j", "5"}});
  EXPECT_EQ(0, chained.run.status) << chained.run.err;
  EXPECT_EQ("b.smi -> b.ssa\nb.ssa -> b-1.ssa\nc.smi -> c.ssa\nc.txt -> c-1.ssa\nb-1.ssa -> b-1-1.ssa\n",
            chained.run.out);

  // --force: the same refusals of the input itself and of an earlier
  // FILE's output; y.ssa is read before y.smi's output replaces it.
  const Outcome forced = expect_as_one_job(
      make, {"-f", "--to", "ssa", "b.smi", "B.SMI", "c.smi", "c.ssa", "c.smi", "y.ssa", "y.smi"},
      {{"-j", "3"}});
  EXPECT_EQ(1, forced.run.status);
  EXPECT_NE(std::string::npos, forced.run.out.find("y.ssa -> y-1.ssa\ny.smi -> y.ssa\n")) << forced.run.out;
}

// A report line that cannot be written stops the run as with one job: one
// line on standard error, status 1; the files begun are completed, none is
// left staged.
TEST(Jobs, AReportLineThatCannotBeWrittenStopsTheRun) {
  TempDir dir;
  for (const char* name : {"a.smi", "b.smi", "c.smi", "d.smi", "e.smi", "f.smi"}) {
    write_file(dir / name, fixture("end_to_end/movie.smi"));
  }
  RunOptions options;
  options.stdout_kind = "/dev/full";
  const auto run = run_quillshift(
      dir.path(), {"-j", "2", "--to", "ssa", "a.smi", "b.smi", "c.smi", "d.smi", "e.smi", "f.smi"}, "",
      options);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("quillshift: standard output: No space left on device\n", run.err);
  EXPECT_EQ(fixture("end_to_end/movie.to-ssa.expected"), read_file(dir / "a.ssa"));
  for (const auto& [name, bytes] : contents(dir.path())) {
    EXPECT_FALSE(name.ends_with(".sm0")) << name;
    if (name.ends_with(".ssa")) {
      EXPECT_EQ(fixture("end_to_end/movie.to-ssa.expected"), bytes) << name;
    }
  }
}

// The workers are forks of the program itself: no other program starts.
TEST(Jobs, NoOtherProgramIsStarted) {
  TempDir dir;
  TempDir scratch;
  twelve_scripts(dir.path());
  RunOptions options;
  options.wrapper = {"strace", "-f", "-qq", "-e", "trace=execve", "-o", scratch / "trace"};
  std::vector<std::string> args = {"-j", "4", "--to", "ssa"};
  for (const std::string& name : twelve_names()) args.push_back(name);
  const auto run = run_quillshift(dir.path(), args, "", options);
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.out.find("f12.smi -> f12.ssa")) << run.out;
  const std::string trace = read_file(scratch / "trace");
  std::size_t calls = 0;
  for (std::size_t at = trace.find("execve("); at != std::string::npos; at = trace.find("execve(", at + 1)) {
    ++calls;
  }
  EXPECT_EQ(1u, calls) << trace;
}

}  // namespace
}  // namespace qs
