#include "formats/output_files.h"

#include "common/stop.h"

namespace qs {

Text output_path(const OutputJob& job, std::string_view extension) {
  return join_text({job.stem, extension});
}

Text staged_output_path(const OutputJob& job) { return output_path(job, ".sm0"); }

void rename_staged_output(const OutputJob& job, std::string_view final_extension) {
  const Text staged = staged_output_path(job);
  // The final name lies in the staged file's directory: the staged name's
  // text up to its last component, then the base name, suffix and extension.
  const std::size_t slash = staged.find_last_of("/\\");
  const std::string_view directory =
      std::string_view(staged).substr(0, slash == Text::npos ? 0 : slash + 1);
  const Text final_name = join_text({directory, job.base_name, job.copy_suffix, final_extension});

  Text error;
  const RenameResult result = job.files.rename_no_replace(staged, final_name, error);
  job.files.close_input();
  switch (result) {
    case RenameResult::kRenamed:
      return;
    case RenameResult::kTargetExists:
      throw Stop{1, "The converted script was kept as " + quoted_name(staged) + ": " +
                        quoted_name(final_name) + " exists already and was not replaced."};
    case RenameResult::kFailed:
      throw Stop{1, "The converted script was kept as " + quoted_name(staged) +
                        ": it could not be renamed to " + quoted_name(final_name) + " (" + error +
                        ")."};
  }
}

}  // namespace qs
