// The Sub Station Alpha v4 writer: a [Script Info], [V4 Styles] and [Events]
// header with one Default style, then one Dialogue line per caption.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/number.h"
#include "formats/cue_text.h"
#include "formats/output_files.h"
#include "formats/ssa/ssa.h"
#include "translate/translate.h"

namespace qs {

namespace {

/// The style's primary colour: the script's text colour in SSA form (BBGGRR
/// hexadecimal digits) read as "&H...&", written as the whole number in
/// decimal.
Text primary_colour(const ScriptInfo& script) {
  const Text colour = convert_colour(script.text_color, ColourForm::kSsa);
  const float value = read_number(join_text({"&H", colour, "&"}));
  // The reading of a "&H...&" text is a 32-bit integer, so it is whole and
  // within range; anything else falls back to the number text.
  if (std::isfinite(value) && std::fabs(value) < 4294967296.0f && value == std::trunc(value)) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  return number_text(value);
}

}  // namespace

void write_ssa_header(const OutputJob& job) {
  const ScriptInfo& script = job.script;
  const Settings& settings = job.settings;
  const std::string_view author = credited_author(script);
  job.files.create_output(channel::kOutput, staged_output_path(job));
  OutputFile& out = job.files.output(channel::kOutput);

  out.write_line("[Script Info]");
  out.write_line("; This is a Sub Station Alpha v4 script.");
  out.write_line("; For Sub Station Alpha info and downloads,");
  out.write_line("; go to http://www.eswat.demon.co.uk");
  out.write_line("; or email kotus@eswat.demon.co.uk");
  out.write_line({"Title: ", script.title});
  out.write_line({"Original Script:", author});
  out.write_line("Original Translation: Unknown");
  out.write_line("Original Editing: Unknown");
  out.write_line("Original Timing: Unknown");
  out.write_line("Original Script Checking:Unknown");
  out.write_line("Synch Point: Unknown");
  out.write_line("Script Updated By: Unknown");
  out.write_line("Update Details: Unknown");
  out.write_line("ScriptType: v4.00");
  out.write_line("Collisions: Normal");
  // Play Res Y taken by default gives way to the script's own play
  // resolution: its positioned lines stay where they were placed.
  const bool own_res = !settings.play_res_y_given && script.play_res_y > 0;
  const float play_res_y = own_res ? script.play_res_y : settings.play_res_y;
  out.write_line({"PlayResY: ", number_text(play_res_y)});
  if (own_res && script.play_res_x > 0) {
    out.write_line({"PlayResX: ", number_text(script.play_res_x)});
  }
  out.write_line("PlayDepth: 0");
  // The script's own Timer line replaces the answer; it was read as a
  // speed factor, and the format carries the percentage.
  const float timer = script.timer_factor ? *script.timer_factor * 100 : settings.ssa_timer;
  out.write_line({"Timer: ", number_text(timer)});
  out.write_line("");
  out.write_line("[V4 Styles]");
  // compat: one line from two pieces, so there is no blank before "Italic".
  out.write("Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
            "TertiaryColour, BackColour, Bold,");
  out.write_line("Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
                 "MarginV, AlphaLevel, Encoding");
  const Text margin = number_text(play_res_y / 30);
  // The first name of the family list, untrimmed.
  const std::size_t comma = find_text(script.font_family, ",");
  const Text font_name =
      comma == 0 ? script.font_family : left_text(script.font_family, static_cast<long>(comma) - 1);
  out.write_line({"Style: Default,", font_name, ",", number_text(script.font_size), ",",
                  primary_colour(script), ",65535,65535,0,-1,0,1,1,0,2,", margin, ",", margin, ",",
                  margin, ",0,0"});
  out.write_line("");
  out.write_line("[Events]");
  out.write_line("Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text");
}

bool write_ssa_cue(const OutputJob& job, const Cue& cue) {
  static Text text;
  float start = 0;
  float end = 0;
  if (!prepare_timed_cue(cue, TargetMarkup::kSsa, job.script, text, start, end)) return false;
  // The fields up to the text are made in the output's own buffer.
  constexpr std::string_view kHead = "Dialogue: Marked=0,";
  constexpr std::string_view kFields = ",*Default,,0000,0000,0000,,";
  OutputFile& out = job.files.output(channel::kOutput);
  char* const room = out.room(kHead.size() + 2 * kClockTextRoom + 1 + kFields.size());
  char* at = room;
  std::memcpy(at, kHead.data(), kHead.size());
  at += kHead.size();
  at += clock_text_into(start, at);
  *at++ = ',';
  at += clock_text_into(end, at);
  std::memcpy(at, kFields.data(), kFields.size());
  at += kFields.size();
  out.wrote(static_cast<std::size_t>(at - room));
  out.write_line(text);
  return true;
}

void write_ssa_trailer(const OutputJob& job) {
  job.files.close_output(channel::kOutput);
  rename_staged_outputs(job, kSsaOutputFiles);
}

}  // namespace qs
