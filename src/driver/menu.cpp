// The output-format menu. On a terminal it tidies after itself: a wrong
// entry is wiped before the question is asked again, and a right one wipes
// the whole menu, leaving one line that names the chosen format.
#include <cmath>
#include <string>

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

std::string_view menu_prompt() {
  static const Text prompt =
      "Enter Script Type (1-" + std::to_string(menu_formats().size()) + "): ";
  return prompt;
}

void choose_output_format(ConversionState& state) {
  Console& console = state.console;
  if (state.chosen_output != FormatCode::kUnknown) {
    state.output_format = state.chosen_output;
    state.output_format_name = format_display_name(state.output_format);
    return;
  }
  const auto menu = menu_formats();
  console.print(" ");
  console.print("Supported Script Output Formats");
  for (std::size_t i = 0; i < menu.size(); ++i) {
    console.print(join_text({std::to_string(i + 1), " - ", menu[i]->menu_label}));
  }
  for (;;) {
    const std::optional<float> entry = ask_number(state, menu_prompt());
    if (!entry) throw Stop{1, "No output format was chosen: the input ended."};
    // Only a whole number from 1 to the number of outputs names one.
    const float choice = *entry;
    if (choice > static_cast<float>(menu.size()) || choice <= 0 || choice != std::trunc(choice)) {
      console.print("Invalid Entry");
      console.wait_key();
      wipe_line_above(console, 2);
      continue;
    }
    state.output_format = menu[static_cast<std::size_t>(choice) - 1]->code;
    // The menu's lines, its prompt and the heading above them.
    wipe_line_above(console, static_cast<int>(menu.size()) + 3);
    break;
  }
  state.output_format_name = format_display_name(state.output_format);
  console.print(join_text({"Output Format: ", "[", state.output_format_name, "]"}));
}

}  // namespace qs
