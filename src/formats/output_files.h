#pragma once
/// The names of the outputs and their staging: every file of an output is
/// written under its staging name beside the input ("<stem>.sm0", the
/// RealText captions "<stem>.r0") and is given its final name only when
/// complete, never in place of an existing file unless existing outputs are
/// replaced (--force).
#include <span>
#include <string_view>

#include "formats/format_table.h"

namespace qs {

/// The name of an output file beside the input: the stem and `extension`.
Text output_path(const OutputJob& job, std::string_view extension);
/// The staging name of an output: the stem and ".sm0".
Text staged_output_path(const OutputJob& job);
/// The staging name of `file`.
Text staged_output_path(const OutputJob& job, const OutputFileName& file);
/// The final name of `file`, beside its staging name: the base name, the
/// copy suffix where the file takes it, and the final extension; the output
/// named on the command line, for the file that takes the copy suffix.
Text final_output_path(const OutputJob& job, const OutputFileName& file);

/// Gives each staged file its final name, in order. An existing file of
/// that name is never replaced (unless existing outputs are replaced): the
/// file and those after it then keep their staging names and the run stops
/// (status 1). Closes the input.
void rename_staged_outputs(const OutputJob& job, std::span<const OutputFileName> files);

}  // namespace qs
