// The option prompts of each output, as its row of the format table lists
// them. A numeric answer of exactly 0 (which is also what an empty answer
// gives) takes the default the prompt names.
#include "common/number.h"
#include "driver/driver.h"

namespace qs {

std::optional<float> ask_number(ConversionState& state, std::string_view prompt) {
  for (;;) {
    const std::optional<Text> answer = state.console.ask(prompt);
    if (!answer) return std::nullopt;
    if (is_number_answer(*answer)) return read_number(*answer);
    state.console.print("Redo from start");
  }
}

namespace {

/// A file extension, asked until it holds no period; lower-cased.
Text ask_extension(Console& console, std::string_view prompt) {
  for (;;) {
    Text entry = lower_case(console.ask(prompt).value_or(""));
    if (!contains(entry, ".")) return entry;
    console.print("Enter extention without the period (.)");
  }
}

}  // namespace

void ask_output_settings(ConversionState& state, const Format& format) {
  if (format.blank_before_prompts) state.console.print(" ");
  for (const Setting& setting : format.settings) {
    switch (setting.kind) {
      case Setting::Kind::kNumber: {
        // The end of the input counts as an empty answer.
        float value = ask_number(state, setting.prompt).value_or(0.0f);
        if (setting.given != nullptr) state.settings.*setting.given = value != 0;
        if (value == 0) value = setting.default_number;
        state.settings.*setting.number = value;
        break;
      }
      case Setting::Kind::kExtension: {
        Text entry = ask_extension(state.console, setting.prompt);
        if (entry.empty()) entry = setting.default_text;
        // The extension names a file beside the input: one whose name would
        // be longer than a text is refused as it is given (failure 5).
        join_text({state.input_base_name, ".", entry});
        state.settings.*setting.text = std::move(entry);
        break;
      }
    }
  }
}

}  // namespace qs
