// quillshift: converts one subtitle script into another format.
#include <string>

#include "common/console.h"
#include "common/process_setup.h"
#include "common/files.h"
#include "common/conversion_state.h"
#include "driver/driver.h"

int main(int argc, char** argv) {
  qs::set_up_process();
  // The name may be given as several arguments: they are joined by blanks.
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  qs::TerminalConsole console;
  qs::Files files;
  qs::ConversionState state(console, files);
  return qs::run_conversion(state, command_line);
}
