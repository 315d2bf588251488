// The main driver: the one thread of control from the banner to
// "CONVERSION COMPLETE". Every failure lands in the trap here, once.
#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

#include "common/stop.h"
#include "driver/driver.h"
#include "readers/readers.h"
#include "writers/writer_table.h"

namespace qs {

namespace {

constexpr int kStatusDone = 0;
constexpr int kStatusStopped = 1;

/// The failure number of a standard exception: they all end the run like a
/// failure of the program's own.
int failure_for_exception(const std::exception& error) {
  if (dynamic_cast<const std::length_error*>(&error) != nullptr) return failure::kOutOfTextStorage;
  if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
    const std::error_category& category = system->code().category();
    if (category == std::generic_category() || category == std::system_category()) {
      return failure_for_errno(system->code().value());
    }
  }
  return failure::kBadArgument;
}

/// The prompts of the chosen output.
void ask_output_options(ConversionState& state) {
  if (state.output_format == format::kSami || state.output_format == format::kRealText) {
    ask_video_and_offset(state);
  } else if (state.output_format == format::kSsa) {
    ask_ssa_options(state);
  } else if (state.output_format == format::kJacosub) {
    ask_jacosub_options(state);
  }
}

/// The writer of the chosen output. The menu leaves 1 to 4, each of which
/// has one; anything else is a bad argument, before anything is written.
const Writer& chosen_writer(const ConversionState& state) {
  const Writer* writer = writer_for(state.output_format);
  if (writer == nullptr) throw Failure{failure::kBadArgument};
  return *writer;
}

void convert_sami(ConversionState& state) {
  choose_output_format(state);
  read_sami_header(state);
  ask_output_options(state);
  const Writer& writer = chosen_writer(state);
  scan_sami_duration(state);
  writer.write_header(state);
  read_sami_captions(state, writer);
}

/// For SSA input the prompts come before the header is read, so that the
/// script's Timer line replaces the Timer answer.
void convert_ssa(ConversionState& state) {
  choose_output_format(state);
  ask_output_options(state);
  const Writer& writer = chosen_writer(state);
  read_ssa_header(state);
  writer.write_header(state);
  read_ssa_events(state, writer);
}

/// What a run leaves for its caller besides the exit status.
struct RunNotes {
  Text given_name;  // the name as given, before any case change
  Text problem;     // why nothing was converted, in plain words
};

/// The steps from the banner on; returns the exit status.
int converse(ConversionState& state, std::string_view command_line, RunNotes& notes) {
  Console& console = state.console;
  console.clear_screen();
  state.program_banner = "Quillshift VERSION 1.30";
  console.print(state.program_banner);
  console.print("BY Wrenfeather 12/27/2000");
  console.print(" ");
  console.print(" ");

  const std::size_t first = command_line.find_first_not_of(' ');
  notes.given_name =
      Text(first == std::string_view::npos ? std::string_view{} : command_line.substr(first));
  state.target_name = upper_case(notes.given_name);
  if (state.target_name.empty()) {
    notes.given_name = console.ask(prompt::kTargetFile).value_or("");
    state.target_name = notes.given_name;
  }
  if (state.target_name.empty()) {
    notes.problem = "no file name was given";
    return kStatusDone;
  }
  state.display_name = state.target_name;

  detect_input(state);
  state.probe_path.clear();
  state.open_attempt = 0;

  if (console.tidies_screen()) {
    console.cursor_up(2);
    console.print(blanks(51));
  }
  state.input_format_name = format_display_name(state.input_format);
  if (state.input_format == format::kUnknown) {
    console.print(join_text({"Input File: ", state.display_name, " [", state.input_format_name, "]"}));
    console.print("File found, but unable to determine format");
    notes.problem = "unable to determine the format: no SAMI, RealText/SMIL, SSA or JACOsub content";
    return kStatusStopped;
  }
  console.print(join_text({"File Found: ", state.input_path, " [", state.input_format_name, "]"}));

  if (state.input_format == format::kSami) {
    convert_sami(state);
  } else if (state.input_format == format::kRealText) {
    console.print("RT/SMIL Input Not Supported Yet");
    notes.problem = "RealText/SMIL input is not supported yet; nothing was written.";
    return kStatusStopped;
  } else if (state.input_format == format::kSsa) {
    convert_ssa(state);
  } else {
    console.print("JS Input Not Supported Yet");
    notes.problem = "JACOsub input is not supported yet; nothing was written.";
    return kStatusStopped;
  }

  console.print("");
  console.print("");
  console.print("CONVERSION COMPLETE");
  return kStatusDone;
}

}  // namespace

int run_conversion(ConversionState& state, std::string_view command_line, Text& problem) {
  set_defaults(state);
  RunNotes notes;
  int status = kStatusStopped;
  // The trap's messages, then one line naming the file and the reason.
  const auto trap = [&](const Failure& failure) {
    handle_failure(state, failure);
    notes.problem = failure_reason(state, failure);
    state.console.report("quillshift: " + notes.given_name + ": " + notes.problem);
  };
  try {
    try {
      status = converse(state, command_line, notes);
    } catch (const Failure& failure) {
      trap(failure);
    } catch (const std::bad_alloc&) {
      trap(Failure{failure::kOutOfMemory, ENOMEM});
    } catch (const std::exception& error) {
      trap(Failure{failure_for_exception(error)});
    }
  } catch (const Stop& stop) {
    // A stop of the run, or a console that failed (the trap's own messages
    // included).
    if (!stop.message.empty()) state.console.report(stop.message);
    notes.problem = stop.message;
    status = stop.status;
  }
  // Whatever was written stays: outputs keep their staging names.
  state.files.close_all();
  problem = std::move(notes.problem);
  return status;
}

int run_conversion(ConversionState& state, std::string_view command_line) {
  Text problem;
  return run_conversion(state, command_line, problem);
}

}  // namespace qs
