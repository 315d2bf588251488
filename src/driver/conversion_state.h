#pragma once
/// ConversionState: the dialogue's own record of one conversion: the names
/// of the input and its outputs, the format codes, the answers and the
/// settings they give.
#include <functional>
#include <span>

#include "common/console.h"
#include "common/files.h"
#include "common/text.h"
#include "formats/format_table.h"

namespace qs {

struct ConversionState {
  ConversionState(Console& console_in, Files& files_in) : console(console_in), files(files_in) {}

  Console& console;
  Files& files;

  // File names and paths.
  Text target_name;
  Text display_name;
  Text input_stem;
  Text input_base_name;
  Text input_path;
  Text probe_path;
  /// The stem and base name that the outputs are named by: `target_name`
  /// and `input_base_name` with the letter case of the input file's own
  /// name, as found.
  Text output_stem;
  Text output_base_name;

  // Format codes and their names.
  FormatCode input_format = FormatCode::kUnknown;
  Text input_format_name;
  FormatCode output_format = FormatCode::kUnknown;
  Text output_format_name;
  /// The output format the option form names (any that is written, those
  /// the menu does not offer too): the menu is then not shown. kUnknown in
  /// the dialogue.
  FormatCode chosen_output = FormatCode::kUnknown;

  // Detection and error handling.
  float open_attempt = 0;
  float error_number = 0;

  // The answers to the output's prompts.
  Settings settings;
  // What the command line asks of the reading (no prompt asks it).
  ReadingSettings reading;

  /// The option form's look at the final names of a file's outputs (and
  /// the staging names they are written under), once the output format is
  /// known and before the input is read further or anything is written: it
  /// stops the run (Stop) to refuse them. False when the conversion goes on
  /// in another process: this run then ends there, as complete. Empty in
  /// the dialogue.
  std::function<bool(Files&, std::span<const Text> final_names, std::span<const Text> staged_names)>
      check_outputs;
  /// The option form's name for the output (-o PATH): the final name of its
  /// file, its staging files beside it named from PATH's stem. Empty for the
  /// usual names.
  Text named_output;
  /// The option form's directory for the outputs (--output-dir), where they
  /// take their usual names; empty for the input's own directory.
  Text output_directory;
};

/// Sets the start-up defaults.
void set_defaults(ConversionState& state);

}  // namespace qs
