#pragma once
/// The console dialogue from start to end: detection, the error trap, the
/// output-format menu and the option prompts.
#include <optional>
#include <string_view>

#include "common/failure.h"
#include "common/conversion_state.h"

namespace qs {

/// The prompts of the dialogue, exactly as they are shown.
namespace prompt {
inline constexpr std::string_view kTargetFile = "Enter Target File: ";
inline constexpr std::string_view kScriptType = "Enter Script Type (1-4): ";
inline constexpr std::string_view kVideoFormat = "Video Format (rm/avi/mpg/mov) (default is AVI): ";
inline constexpr std::string_view kVideoWidth = "Video Width (default is 320): ";
inline constexpr std::string_view kVideoHeight = "Video Height (default is 240): ";
inline constexpr std::string_view kOffset = "Offset in SECONDS (default is 0): ";
inline constexpr std::string_view kTimer = "Timer (default is 100): ";
inline constexpr std::string_view kPlayResY = "Play Res Y (default is 240): ";
inline constexpr std::string_view kTimeRes = "TimeRes (default is 100): ";
inline constexpr std::string_view kShift = "Shift (default is 0): ";
}  // namespace prompt

/// The known extensions of scripts, in the order in which a name is tried
/// with them and in which they are looked for at its end.
inline constexpr std::string_view kKnownExtensions[] = {".smi", ".rt", ".ssa", ".js"};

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

/// The output-format menu; leaves 1 to 4 in `output_format`.
void choose_output_format(ConversionState& state);

void ask_video_and_offset(ConversionState& state);
void ask_ssa_options(ConversionState& state);
void ask_jacosub_options(ConversionState& state);

/// Asks a numeric prompt until the answer is a number ("Redo from start"
/// otherwise). An empty answer gives 0; nullopt at the end of the input.
std::optional<float> ask_number(ConversionState& state, std::string_view prompt);

}  // namespace qs
