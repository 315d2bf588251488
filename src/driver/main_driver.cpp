// The main driver: the one thread of control from the banner to
// "CONVERSION COMPLETE". Every failure lands in the trap here, once.
#include <cerrno>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "common/program.h"
#include "common/stop.h"
#include "driver/driver.h"
#include "formats/output_files.h"
#include "formats/timeline.h"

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

/// The names of the outputs: beside the input, in the directory the command
/// line names, or the one output it names (whose file takes no copy suffix:
/// its name is as given). A named output's stem is its name without the
/// extension of its last component, in its directory.
OutputJob place_outputs(ConversionState& state, const ScriptInfo& script) {
  Text stem = state.output_stem;
  Text base_name = state.output_base_name;
  std::string_view copy_suffix = state.input_format == state.output_format ? "-1" : "";
  if (!state.named_output.empty()) {
    const std::string_view path = state.named_output;
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A leading "." begins a name, not an extension.
    const std::size_t end = dot != std::string_view::npos && dot > start ? dot : path.size();
    stem = Text(path.substr(0, end));
    base_name = Text(path.substr(start, end - start));
    copy_suffix = "";
  } else if (!state.output_directory.empty()) {
    stem = state.output_directory;
    if (stem.back() != '/') stem += '/';
    stem += base_name;
  }
  return OutputJob{state.files, script,      state.settings,
                   stem,        base_name,   copy_suffix,
                   state.named_output};
}

/// The conversion of an input that has a reader, in the order its row
/// gives: the menu, the header and the prompts, the length, then the
/// output's header, every cue and its trailer. An output that shows one
/// caption at a time takes the cues of a script that shows several at once
/// as a timeline, where they overlap. False when no cue gave a line
/// although the input holds captions that show text: the output is
/// complete, and holds none of them.
bool convert(ConversionState& state, const Format& input) {
  const FormatReader& reader = *input.reader;
  if (!state.reading.caption_class.empty() && !reader.reads_classes) {
    std::vector<std::string_view> names;
    for (const Format& format : format_table()) {
      if (format.reader != nullptr && format.reader->reads_classes) names.push_back(format.short_name);
    }
    throw Stop{1, "option '--class' does not apply to " + Text(input.short_name) + " input (only to " +
                      list_text(names, "and") + ")"};
  }
  choose_output_format(state);
  const Format* output = find_format(state.output_format);
  // The menu leaves a format that is written; anything else is a bad
  // argument, before anything is written.
  if (output == nullptr || output->writer == nullptr) throw Failure{failure::kBadArgument};

  ScriptInfo script;
  const OutputJob job = place_outputs(state, script);
  const FormatWriter& writer = *output->writer;
  if (state.check_outputs) {
    std::vector<Text> final_names;
    std::vector<Text> staged_names;
    for (const OutputFileName& file : writer.files) {
      final_names.push_back(final_output_path(job, file));
      staged_names.push_back(staged_output_path(job, file));
    }
    if (!state.check_outputs(state.files, final_names, staged_names)) return true;
  }

  if (reader.header_before_prompts) reader.read_header(state.files, state.reading, script);
  ask_output_settings(state, *output);
  if (!reader.header_before_prompts) reader.read_header(state.files, state.reading, script);
  // The header pass has read the whole input: its text is known to be UTF-8
  // (or UTF-16 or in a character set named, read as UTF-8), or not.
  script.text_is_utf8 = state.files.input_is_utf8();
  if (reader.settle_length != nullptr) reader.settle_length(state.files, script);

  // Cues that may be out of order or on screen together (those with times
  // of their own, not found in sequence by the header pass).
  std::optional<TimelinePlan> timeline;
  std::optional<TimelinePlan> start_order;
  if (reader.read_cue_times != nullptr && !script.cues_in_sequence) {
    if (!writer.shows_cues_together) {
      timeline = plan_timeline(reader, writer, job);
    } else if (writer.lists_cues_in_start_order) {
      start_order = plan_start_order(reader, writer, job);
    }
  }
  writer.write_header(job);
  bool wrote_cue = false;
  if (timeline) {
    wrote_cue = write_timeline(reader, writer, job, *timeline);
  } else if (start_order) {
    wrote_cue = write_in_start_order(reader, writer, job, *start_order);
  } else {
    WritingSink sink(writer, job);
    reader.read_cues(state.files, state.reading, sink);
    wrote_cue = sink.wrote_cue();
  }
  // The input is closed with the trailer: it is looked at again now, and
  // only for an output without cues.
  const bool captions_lost = !wrote_cue && reader.shows_text(state.files, state.reading);
  writer.write_trailer(job);
  return !captions_lost;
}

/// The short names of the formats: "SAMI, RealText/SMIL, SSA or JACOsub".
Text format_list() {
  std::vector<std::string_view> names;
  for (const Format& format : format_table()) names.push_back(format.short_name);
  return list_text(names, "or");
}

/// Why a conversion that wrote its output ends with status 1: the input
/// holds captions with text, and the output got none of them.
constexpr std::string_view kCaptionsLost =
    "no cue was written, though the script holds captions with text; the output is kept";

/// What a run leaves for its caller besides the exit status.
struct RunNotes {
  Text given_name;  // the name as given, before any case change
  Text problem;     // why nothing was converted, in plain words
};

/// The steps from the banner on; returns the exit status.
int converse(ConversionState& state, std::string_view command_line, RunNotes& notes) {
  Console& console = state.console;
  console.clear_screen();
  console.print(kProgramBanner);
  console.print(kProgramAuthorLine);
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
  const Format* input = find_format(state.input_format);
  if (input == nullptr) {
    console.print(join_text({"Input File: ", state.display_name, " [", state.input_format_name, "]"}));
    console.print("File found, but unable to determine format");
    notes.problem = "unable to determine the format: no ";
    notes.problem.append(format_list()).append(" content");
    return kStatusStopped;
  }
  console.print(join_text({"File Found: ", state.input_path, " [", state.input_format_name, "]"}));
  if (input->reader == nullptr) {
    console.print(input->refusal);
    notes.problem = input->refusal_reason;
    return kStatusStopped;
  }
  if (!convert(state, *input)) {
    notes.problem = kCaptionsLost;
    console.report("quillshift: " + quoted_name(notes.given_name) + ": " + notes.problem);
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
    state.console.report("quillshift: " + quoted_name(notes.given_name) + ": " + notes.problem);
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
