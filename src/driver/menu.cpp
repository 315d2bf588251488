// The output-format menu. On a terminal it tidies after itself: a wrong
// entry is wiped before the question is asked again, and a right one wipes
// the whole menu, leaving one line that names the chosen format.
#include <cmath>

#include "common/stop.h"
#include "driver/driver.h"

namespace qs {

namespace {

/// Blanks the line above the cursor and leaves the cursor at its start.
void wipe_line_above(Console& console, int times) {
  if (!console.tidies_screen()) return;
  for (int i = 0; i < times; ++i) {
    console.cursor_up(1);
    console.print(blanks(48), false);
    console.cursor_to_line_start();
  }
}

}  // namespace

void choose_output_format(ConversionState& state) {
  Console& console = state.console;
  console.print(" ");
  console.print("Supported Script Output Formats");
  console.print("1 - Microsoft SAMI");
  console.print("2 - Real Networks SMIL/RT");
  console.print("3 - Substation Alpha Script");
  console.print("4 - JACOsub");
  for (;;) {
    const std::optional<float> entry = ask_number(state, prompt::kScriptType);
    if (!entry) throw Stop{1, "No output format was chosen: the input ended."};
    state.output_format = *entry;
    // Only a whole number from 1 to 4 names an output.
    const float choice = state.output_format;
    if (choice > 4 || choice <= 0 || choice != std::trunc(choice)) {
      console.print("Invalid Entry");
      console.wait_key();
      wipe_line_above(console, 2);
      continue;
    }
    wipe_line_above(console, 7);
    break;
  }
  state.output_format_name = format_display_name(state.output_format);
  console.print(join_text({"Output Format: ", "[", state.output_format_name, "]"}));
}

}  // namespace qs
