#pragma once
/// The command line: the dialogue's file name, or GNU-style options for
/// help, version and the conversion of many files without questions.
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"
#include "formats/format_table.h"

namespace qs {

/// What the command line asks for.
struct CommandLine {
  enum class Action { kDialogue, kHelp, kVersion, kConvert, kUsageError };
  Action action = Action::kDialogue;
  /// kDialogue: the file name, the arguments joined by single blanks.
  Text dialogue_name;
  /// kConvert: the output format.
  FormatCode output_format = FormatCode::kUnknown;
  /// kConvert: the answer given to each prompt, by prompt text. Prompts not
  /// listed are answered with an empty line.
  std::vector<std::pair<std::string_view, Text>> answers;
  /// kConvert: no line for each converted file.
  bool quiet = false;
  /// kConvert: an existing output is replaced by the new one (--force).
  bool force = false;
  /// kConvert: what the reading of every file keeps (--class).
  ReadingSettings reading;
  /// kConvert: the character set every file is read from (--from-charset,
  /// iconv's name); empty to read the bytes as they are.
  Text input_charset;
  /// kConvert: the name of the one FILE's output (-o); "-" for standard
  /// output; empty for the usual names.
  Text output;
  /// kConvert: the directory of every output (--output-dir); empty for the
  /// input's own directory.
  Text output_directory;
  /// kConvert: how many files are converted at a time (-j; 0 there is one
  /// per processor, counted here).
  unsigned jobs = 1;
  /// kConvert: the files to convert, in order; "-" is standard input.
  std::vector<Text> files;
  /// kUsageError: the message naming the option, without the program name.
  Text error;
};

/// Reads the arguments (argv[1] to argv[argc - 1]). When the first argument
/// does not begin with "-", every argument is part of the dialogue's file
/// name; otherwise they are options followed by file names, and "--" ends
/// the options. `argv` may be reordered, as getopt_long does.
CommandLine parse_command_line(int argc, char** argv);

/// The text of --help and of --version.
Text usage_text();
Text version_text();

/// Carries out every action but the dialogue: prints help, version or the
/// usage error, or converts each file (one line per file on standard output,
/// one per failing file on standard error, and one more for a file with
/// bytes that are not in the character set it is read from). Before a file
/// is converted, the final names of its outputs are looked at: one that
/// exists (in any letter case; with --force, only the input itself or a
/// directory) or that an earlier file of the call writes too refuses the
/// file, with nothing written for it. Returns the exit status: 0 when every
/// file was converted, 1 when one was not, 2 for a usage error.
int run_command_line(const CommandLine& command_line);

}  // namespace qs
