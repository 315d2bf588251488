#pragma once
/// Output writers: each output format has a header, a cue and a trailer
/// operation; every output is staged under "<stem>.sm0" and named at the end.
#include <string_view>

#include "common/conversion_state.h"

namespace qs {

void write_sami_header(ConversionState& state);
void write_sami_cue(ConversionState& state);
void write_sami_trailer(ConversionState& state);

void write_ssa_header(ConversionState& state);
void write_ssa_cue(ConversionState& state);
void write_ssa_trailer(ConversionState& state);

void write_jacosub_header(ConversionState& state);
void write_jacosub_cue(ConversionState& state);
void write_jacosub_trailer(ConversionState& state);

/// The staging name of an output: `target_name` + ".sm0".
Text staged_output_path(const ConversionState& state);

/// Gives the staged output its final name, beside it: `input_base_name`,
/// "-1" when the input has the output's own format, and `final_extension`.
/// An existing file of that name is never replaced; the output then keeps
/// its staging name and the run stops (status 1). Closes the input.
void rename_staged_output(ConversionState& state, float own_format,
                          std::string_view final_extension);

}  // namespace qs
