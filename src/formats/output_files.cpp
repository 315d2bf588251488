#include "formats/output_files.h"

#include <vector>

#include "common/stop.h"

namespace qs {

Text output_path(const OutputJob& job, std::string_view extension) {
  return join_text({job.stem, extension});
}

Text staged_output_path(const OutputJob& job) { return output_path(job, ".sm0"); }

Text staged_output_path(const OutputJob& job, const OutputFileName& file) {
  return output_path(job, file.staging_extension);
}

Text final_output_path(const OutputJob& job, const OutputFileName& file) {
  // The file that would take the copy suffix is the output itself (RealText's
  // presentation); the captions it plays keep the stem's name beside it.
  if (!job.named_output.empty() && file.copy_suffix) return job.named_output;
  // The final name lies in the staged file's directory: the stem's text up
  // to its last component, then the base name, suffix and extension.
  const std::size_t slash = job.stem.find_last_of("/\\");
  const std::string_view directory =
      std::string_view(job.stem).substr(0, slash == Text::npos ? 0 : slash + 1);
  return join_text({directory, job.base_name, file.copy_suffix ? job.copy_suffix : "",
                    file.final_extension});
}

void rename_staged_outputs(const OutputJob& job, std::span<const OutputFileName> files) {
  job.files.close_input();
  // Standard output has no name to give.
  if (job.files.writes_standard_output()) return;
  Text old_kept;  // an old output in another letter case that stayed
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Text staged = staged_output_path(job, files[i]);
    const Text final_name = final_output_path(job, files[i]);
    Text error;
    const RenameResult result = job.files.rename_output(staged, final_name, error);
    if (result == RenameResult::kRenamed) continue;
    if (result == RenameResult::kOldKept) {
      if (old_kept.empty()) {
        old_kept = quoted_name(final_name) +
                   " was written, but the output it replaces in another letter case could not be "
                   "removed (" + error + ").";
      }
      continue;
    }
    // This file and those after it keep their staging names.
    std::vector<Text> kept_names;
    for (std::size_t k = i; k < files.size(); ++k) {
      kept_names.push_back(quoted_name(staged_output_path(job, files[k])));
    }
    const std::vector<std::string_view> kept_views(kept_names.begin(), kept_names.end());
    const Text kept = list_text(kept_views, "and");
    if (result == RenameResult::kTargetExists) {
      throw Stop{1, "The converted script was kept as " + kept + ": " + quoted_name(final_name) +
                        " exists already and was not replaced."};
    }
    throw Stop{1, "The converted script was kept as " + kept + ": it could not be renamed to " +
                      quoted_name(final_name) + " (" + error + ")."};
  }
  if (!old_kept.empty()) throw Stop{1, old_kept};
}

}  // namespace qs
