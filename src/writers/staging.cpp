// Staging: every output is written as "<stem>.sm0" beside the input and is
// given its final name only when complete. The rename goes straight to the
// file system and never replaces an existing file.
#include "common/stop.h"
#include "writers/writers.h"

namespace qs {

Text staged_output_path(const ConversionState& state) {
  return join_text({state.target_name, ".sm0"});
}

void rename_staged_output(ConversionState& state, float own_format,
                          std::string_view final_extension) {
  const std::string_view suffix = state.input_format == own_format ? "-1" : "";
  const Text staged = join_text({state.input_stem, ".sm0"});
  // The final name lies in the staged file's directory: the stem's text up
  // to its base name, then the base name, suffix and extension.
  const std::string_view directory = std::string_view(state.input_stem)
      .substr(0, state.input_stem.size() - state.input_base_name.size());
  const Text final_name =
      join_text({directory, state.input_base_name, suffix, final_extension});

  Text error;
  const RenameResult result = state.files.rename_no_replace(staged, final_name, error);
  state.files.close_input();
  switch (result) {
    case RenameResult::kRenamed:
      return;
    case RenameResult::kTargetExists:
      throw Stop{1, "The converted script was kept as " + staged + ": " + final_name +
                        " exists already and was not replaced."};
    case RenameResult::kFailed:
      throw Stop{1, "The converted script was kept as " + staged + ": it could not be renamed to " +
                        final_name + " (" + error + ")."};
  }
}

}  // namespace qs
