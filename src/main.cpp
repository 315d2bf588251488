// quillshift: converts subtitle scripts from one format into another.
#include "common/console.h"
#include "common/process_setup.h"
#include "common/files.h"
#include "driver/conversion_state.h"
#include "driver/driver.h"
#include "driver/options.h"

// Parses the command line once the process is set up, then runs either a conversion for the
// dialogue action or `run_command_line` for the others; the result is the exit status.
int main(int argc, char** argv) {
  qs::set_up_process();
  const qs::CommandLine command_line = qs::parse_command_line(argc, argv);
  if (command_line.action != qs::CommandLine::Action::kDialogue) {
    return qs::run_command_line(command_line);
  }
  // Declared before `state`, which is built on both, so they outlive it.
  qs::TerminalConsole console;
  qs::Files files;
  qs::ConversionState state(console, files);
  return qs::run_conversion(state, command_line.dialogue_name);
}
