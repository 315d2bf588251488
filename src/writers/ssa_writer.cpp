// The Sub Station Alpha v4 writer: a [Script Info], [V4 Styles] and [Events]
// header with one Default style, then one Dialogue line per caption.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/number.h"
#include "translate/translate.h"
#include "writers/timed_cue.h"
#include "writers/writers.h"

namespace qs {

namespace {

/// The style's primary colour: `text_color` (BBGGRR hexadecimal digits) read
/// as "&H...&", written as the whole number in decimal.
Text primary_colour(const ConversionState& state) {
  const float value = read_number(join_text({"&H", state.text_color, "&"}));
  // The reading of a "&H...&" text is a 32-bit integer, so it is whole and
  // within range; anything else falls back to the number text.
  if (std::isfinite(value) && std::fabs(value) < 4294967296.0f && value == std::trunc(value)) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  return number_text(value);
}

}  // namespace

void write_ssa_header(ConversionState& state) {
  state.ssa_output_path = staged_output_path(state);
  if (state.author == "Wrenfeather") state.author = "Converted by Wrenfeather";
  state.files.create_output(channel::kOutput, state.ssa_output_path);
  OutputFile& out = state.files.output(channel::kOutput);

  out.write_line("[Script Info]");
  out.write_line("; This is a Sub Station Alpha v4 script.");
  out.write_line("; For Sub Station Alpha info and downloads,");
  out.write_line("; go to http://www.eswat.demon.co.uk");
  out.write_line("; or email kotus@eswat.demon.co.uk");
  out.write_line({"Title: ", state.title});
  out.write_line({"Original Script:", state.author});
  out.write_line("Original Translation: Unknown");
  out.write_line("Original Editing: Unknown");
  out.write_line("Original Timing: Unknown");
  out.write_line("Original Script Checking:Unknown");
  out.write_line("Synch Point: Unknown");
  out.write_line("Script Updated By: Unknown");
  out.write_line("Update Details: Unknown");
  out.write_line("ScriptType: v4.00");
  out.write_line("Collisions: Normal");
  out.write_line({"PlayResY: ", number_text(state.play_res_y)});
  out.write_line("PlayDepth: 0");
  // An SSA input's Timer line left its speed factor; the format carries the
  // percentage.
  const float timer = state.input_format == format::kSsa && state.ssa_timer_from_input
                          ? state.ssa_timer * 100
                          : state.ssa_timer;
  out.write_line({"Timer: ", number_text(timer)});
  out.write_line("");
  out.write_line("[V4 Styles]");
  // compat: one line from two pieces, so there is no blank before "Italic".
  out.write("Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
            "TertiaryColour, BackColour, Bold,");
  out.write_line("Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
                 "MarginV, AlphaLevel, Encoding");
  const Text margin = number_text(state.ssa_style_size);
  out.write_line({"Style: Default,", state.ssa_font_name, ",", number_text(state.font_size), ",",
                  primary_colour(state), ",65535,65535,0,-1,0,1,1,0,2,", margin, ",", margin, ",",
                  margin, ",0,0"});
  out.write_line("");
  out.write_line("[Events]");
  out.write_line("Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text");
}

void write_ssa_cue(ConversionState& state) {
  if (!prepare_timed_cue(state)) return;
  // The fields up to the text are made in the output's own buffer.
  constexpr std::string_view kHead = "Dialogue: Marked=0,";
  constexpr std::string_view kFields = ",*Default,,0000,0000,0000,,";
  OutputFile& out = state.files.output(channel::kOutput);
  char* const room = out.room(kHead.size() + 2 * kClockTextRoom + 1 + kFields.size());
  char* at = room;
  std::memcpy(at, kHead.data(), kHead.size());
  at += kHead.size();
  at += clock_text_into(state.cue_start, at);
  *at++ = ',';
  at += clock_text_into(state.cue_end, at);
  std::memcpy(at, kFields.data(), kFields.size());
  at += kFields.size();
  out.wrote(static_cast<std::size_t>(at - room));
  out.write_line(state.cue_text);
  state.cue_start = 0;
  state.cue_end = 0;
}

void write_ssa_trailer(ConversionState& state) {
  state.files.close_output(channel::kOutput);
  rename_staged_output(state, format::kSsa, ".ssa");
}

}  // namespace qs
