#pragma once
/// The names of the outputs and their staging: every output is written as
/// "<stem>.sm0" beside the input and is given its final name only when
/// complete, never in place of an existing file.
#include <string_view>

#include "formats/format_table.h"

namespace qs {

/// The name of an output file beside the input: the stem and `extension`.
Text output_path(const OutputJob& job, std::string_view extension);
/// The staging name of an output: the stem and ".sm0".
Text staged_output_path(const OutputJob& job);

/// Gives the staged output its final name, beside it: the base name, the
/// copy suffix and `final_extension`. An existing file of that name is
/// never replaced; the output then keeps its staging name and the run
/// stops (status 1). Closes the input.
void rename_staged_output(const OutputJob& job, std::string_view final_extension);

}  // namespace qs
