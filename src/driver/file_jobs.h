#pragma once
/// The files of one option-form call converted side by side (-j): the
/// names of each file's outputs are looked at and taken in this process, in
/// the order of the files, and the file is then converted by one of so many
/// workers, processes forked from this one at the start (never a new
/// program), each converting the files handed to it one after the other.
/// The lines every file tells are printed in the order of the files, as
/// earlier files finish, and are the lines one job prints.
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "common/files.h"
#include "common/text.h"

namespace qs {

/// One line that the conversion of a file tells.
struct ReportLine {
  bool error;  // on standard error; otherwise the report, on standard output
  Text text;
};

/// What the conversion of one file tells, and whether it was converted.
struct FileReport {
  std::vector<ReportLine> lines;
  bool converted = true;
};

/// Where a file's conversion meets the runner: at the look at its outputs'
/// names, and at its end.
class JobGate {
 public:
  enum class Where { kHere, kElsewhere };
  virtual ~JobGate() = default;
  /// Whether the names of the outputs are taken here; otherwise they were
  /// taken before, and are only looked at again on disk.
  virtual bool takes_names() const { return true; }
  /// Before the names are taken: false when a file still being converted
  /// writes a name this one looks for or writes. The conversion then ends
  /// here (its report is not told), and is made again once those end.
  virtual bool may_take_names(Files& files, std::span<const Text> final_names,
                              std::span<const Text> staged_names) = 0;
  /// Once the names are taken: kHere, the conversion goes on here;
  /// kElsewhere, it ends here (its report is not told), and a worker makes
  /// it.
  virtual Where go_on() = 0;
  /// At the end of a conversion, in the process that made it.
  virtual void finished(const Files& files) = 0;
};

/// Converts `files[index]` through `gate`; the report is not told when the
/// gate stopped the conversion or sent it elsewhere.
using FileConversion = std::function<FileReport(std::size_t index, JobGate& gate)>;
/// Prints a report's lines; false when standard output could not be
/// written, which ends the run.
using ReportPrinter = std::function<bool(const FileReport& report)>;
/// Whether a file is to be converted in this process, never in a child
/// (one read from standard input would be); after every earlier file.
using StaysHere = std::function<bool(const Text& file)>;

/// Converts every file, at most `jobs` at once (1: one after the other in
/// this process, with no child), printing each report in the order of the
/// files. A worker killed by a signal gives its file an error line. `names`
/// is the index the conversions share: what each worker did to the names is
/// made in it once the file is done, and told to the other workers with
/// their next file. Returns the exit status: 1 when a file
/// was not converted or a report could not be printed (no file is begun
/// after that, and the reports of later files are not printed).
int run_file_jobs(std::span<const Text> files, unsigned jobs, NameIndex& names,
                  const FileConversion& convert, const ReportPrinter& print,
                  const StaysHere& stays_here = {});

/// The processors this process may run on (at least 1): the jobs of -j 0.
unsigned processor_count();

}  // namespace qs
