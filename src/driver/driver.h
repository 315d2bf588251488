#pragma once
/// The console dialogue from start to end: detection, the error trap, the
/// output-format menu and the option prompts.
#include <optional>
#include <string_view>

#include "common/failure.h"
#include "driver/conversion_state.h"

namespace qs {

/// The prompts of the dialogue's own, exactly as they are shown; each
/// output's prompts are in its row of the format table.
namespace prompt {
inline constexpr std::string_view kTargetFile = "Enter Target File: ";
}  // namespace prompt

/// The menu's prompt: "Enter Script Type (1-4): " for four outputs.
std::string_view menu_prompt();

/// Runs one whole conversion for the command-line text (the arguments joined
/// by single blanks); returns the process exit status. After a failure
/// message of the trap, one more line on standard error names the file and
/// the system's reason.
int run_conversion(ConversionState& state, std::string_view command_line);
/// The same; `problem` receives, when nothing was converted, why in plain
/// words (for a failure: with the system's reason and the failure number in
/// brackets), and is left empty after a complete conversion.
int run_conversion(ConversionState& state, std::string_view command_line, Text& problem);

/// Finds the input named by `target_name`, recognises its format from its
/// content and sets the name fields and `input_format`.
void detect_input(ConversionState& state);

/// During detection, a missing candidate makes the trap choose the next name:
/// true when `probe_path` and `open_attempt` now name the next candidate.
bool retry_candidate(ConversionState& state, const Failure& failure);
/// Prints the message lines of a failure that ends the run.
void handle_failure(ConversionState& state, const Failure& failure);
/// A failure in plain words, with the system's reason when there is one and
/// the failure number in brackets: "access refused: Permission denied [70]".
Text failure_reason(const ConversionState& state, const Failure& failure);

/// The output-format menu; leaves the chosen format in `output_format`.
void choose_output_format(ConversionState& state);

/// Asks the prompts of `format`'s output into `state.settings`.
void ask_output_settings(ConversionState& state, const Format& format);

/// Asks a numeric prompt until the answer is a number ("Redo from start"
/// otherwise). An empty answer gives 0; nullopt at the end of the input.
std::optional<float> ask_number(ConversionState& state, std::string_view prompt);

}  // namespace qs
