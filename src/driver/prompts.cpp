// The option prompts of each output. A numeric answer of exactly 0 (which is
// also what an empty answer gives) takes the default the prompt names.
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

/// A numeric prompt where the end of the input counts as an empty answer.
float ask_value(ConversionState& state, std::string_view prompt) {
  return ask_number(state, prompt).value_or(0.0f);
}

}  // namespace

void ask_video_and_offset(ConversionState& state) {
  if (state.output_format != format::kSami) {
    Console& console = state.console;
    console.print(" ");
    Text entry;
    for (;;) {
      entry = lower_case(console.ask(prompt::kVideoFormat).value_or(""));
      if (!contains(entry, ".")) break;
      console.print("Enter extention without the period (.)");
    }
    if (entry.empty()) entry = "avi";
    state.video_file = join_text({state.input_base_name, ".", entry});
    state.video_width = ask_value(state, prompt::kVideoWidth);
    state.video_height = ask_value(state, prompt::kVideoHeight);
    if (state.video_width == 0) state.video_width = 320;
    if (state.video_height == 0) state.video_height = 240;
    state.layout_height = state.video_height + state.text_region_height;
  }
  state.offset_seconds = ask_value(state, prompt::kOffset);
}

void ask_ssa_options(ConversionState& state) {
  state.ssa_timer = ask_value(state, prompt::kTimer);
  if (state.ssa_timer == 0) state.ssa_timer = 100;
  state.play_res_y = ask_value(state, prompt::kPlayResY);
  if (state.play_res_y == 0) state.play_res_y = 240;
  state.ssa_style_size = state.play_res_y / 30;
}

void ask_jacosub_options(ConversionState& state) {
  state.console.print(" ");
  state.jacosub_time_res = ask_value(state, prompt::kTimeRes);
  if (state.jacosub_time_res == 0) state.jacosub_time_res = 100;
  state.jacosub_shift = ask_value(state, prompt::kShift);
}

}  // namespace qs
