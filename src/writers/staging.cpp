// Staging: every output is written as "<stem>.sm0" beside the input and is
// given its final name only when complete. The rename goes straight to the
// file system and never replaces an existing file.
#include "common/stop.h"
#include "writers/writers.h"

namespace qs {

Text output_path(const ConversionState& state, std::string_view extension) {
  return join_text({state.target_name, extension});
}

Text staged_output_path(const ConversionState& state) { return output_path(state, ".sm0"); }

void rename_staged_output(ConversionState& state, float own_format,
                          std::string_view final_extension) {
  const std::string_view suffix = state.input_format == own_format ? "-1" : "";
  const Text staged = staged_output_path(state);
  // The final name lies in the staged file's directory: the staged name's
  // text up to its last component, then the base name, suffix and extension.
  const std::size_t slash = staged.find_last_of("/\\");
  const std::string_view directory =
      std::string_view(staged).substr(0, slash == Text::npos ? 0 : slash + 1);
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
