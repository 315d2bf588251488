#pragma once
/// The console dialogue from start to end: detection, the error trap, the
/// output-format menu and the option prompts.
#include <optional>
#include <string_view>

#include "common/failure.h"
#include "common/conversion_state.h"

namespace qs {

/// Runs one whole conversion for the command-line text (the arguments joined
/// by single blanks); returns the process exit status.
int run_conversion(ConversionState& state, std::string_view command_line);

/// Finds the input named by `target_name`, recognises its format from its
/// content and sets the name fields and `input_format`.
void detect_input(ConversionState& state);

/// During detection, a missing candidate makes the trap choose the next name:
/// true when `probe_path` and `open_attempt` now name the next candidate.
bool retry_candidate(ConversionState& state, const Failure& failure);
/// Prints the message lines of a failure that ends the run.
void handle_failure(ConversionState& state, const Failure& failure);

/// The output-format menu; leaves 1 to 4 in `output_format`.
void choose_output_format(ConversionState& state);

void ask_video_and_offset(ConversionState& state);
void ask_ssa_options(ConversionState& state);
void ask_jacosub_options(ConversionState& state);

/// Asks a numeric prompt until the answer is a number ("Redo from start"
/// otherwise). An empty answer gives 0; nullopt at the end of the input.
std::optional<float> ask_number(ConversionState& state, std::string_view prompt);

}  // namespace qs
