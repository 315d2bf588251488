// SAMI output: a header with a style sheet built from the conversion state,
// one SYNC line per caption (and, when the caption has an end time, a
// second SYNC line that blanks it), and the closing tags.
#include <cmath>

#include "common/number.h"
#include "translate/translate.h"
#include "writers/writers.h"

namespace qs {

namespace {

/// compat: shifted times are truncated to whole milliseconds, in 32-bit
/// float arithmetic, in this order.
float shift_milliseconds(float ms, float offset_seconds) {
  return std::trunc((ms / 1000 + offset_seconds) * 1000);
}

void write_sync_line(ConversionState& state, float start, std::string_view text) {
  OutputFile& out = state.files.output(channel::kOutput);
  out.write("<SYNC Start=");
  out.wrote(number_text_into(start, out.room(kNumberTextRoom)));
  out.write("><P Class=");
  out.write(state.caption_class);
  out.write(">");
  out.write_line(text);
}

}  // namespace

void write_sami_header(ConversionState& state) {
  state.files.create_output(channel::kOutput, staged_output_path(state));
  OutputFile& out = state.files.output(channel::kOutput);
  out.write_line("<SAMI>");
  out.write_line("<HEAD>");
  out.write("<Title>");
  out.write(state.title);
  out.write_line("</Title>");
  out.write_line("<STYLE TYPE=\"text/css\">");
  // compat: one hyphen opens and closes the comment, as the style reader
  // expects.
  out.write_line("<!-");
  out.write("P {margin-left:" + number_text(state.margin_left) + "pt; ");
  out.write("margin-right:" + number_text(state.margin_right) + "pt; ");
  out.write("margin-bottom:" + number_text(state.margin_bottom) + "pt; ");
  out.write_line("margin-top:" + number_text(state.margin_top) + "pt;");
  out.write("   text-align:");
  out.write(state.text_align);
  out.write("; font-size:" + number_text(state.font_size) + "pt; font-family:");
  out.write(state.font_family);
  out.write_line(";");
  out.write("   font-weight:");
  out.write(state.font_weight);
  out.write("; color:");
  out.write(state.text_color);
  out.write_line(";}");
  out.write(".");
  out.write(state.caption_class);
  out.write(" {Name:");
  out.write(state.language_name);
  out.write("; lang:");
  out.write(state.language_code);
  out.write("; SAMIType:");
  out.write(state.sami_type);
  out.write_line(";}");
  out.write_line("#STDPrn {Name:Standard Print; font-size:" +
                 number_text(state.standard_print_size) + ";}");
  out.write_line("#LargePrn {Name:Large Print; font-size:" + number_text(state.large_print_size) +
                 ";}");
  out.write_line("#SmallPrn {Name:Small Print; font-size:" + number_text(state.small_print_size) +
                 ";}");
  out.write_line("->");
  out.write_line("</Style>");
  out.write_line("</HEAD>");
  out.write_line("<BODY>");
}

void translate_sami_cue(ConversionState& state) {
  // SSA dialogue carries override codes; a SAMI caption wants tags.
  if (state.input_format == format::kSsa) translate_ssa_overrides(state);
}

void write_sami_cue(ConversionState& state) {
  // The times are written at the script's own speed: its Timer is not
  // applied.
  if (!state.cue_text_translated) translate_sami_cue(state);
  if (state.input_format == format::kSami) {
    // A caption that only blanks the screen is written as "&nbsp;" alone.
    if (state.cue_text.empty() || blanks_the_screen(state.cue_text, false)) {
      state.cue_text = "&nbsp;";
    }
  }
  if (state.offset_seconds != 0) {
    state.cue_start = shift_milliseconds(state.cue_start, state.offset_seconds);
  }
  if (state.cue_start < 0) {
    state.cue_start = 0;
    return;
  }
  write_sync_line(state, state.cue_start, state.cue_text);
  if (state.offset_seconds != 0 && state.cue_end != 0) {
    state.cue_end = shift_milliseconds(state.cue_end, state.offset_seconds);
  }
  if (state.cue_end != 0 && state.cue_text != "&nbsp;") {
    write_sync_line(state, state.cue_end, "&nbsp;");
  }
  state.cue_start = 0;
}

void write_sami_trailer(ConversionState& state) {
  OutputFile& out = state.files.output(channel::kOutput);
  out.write_line("</BODY>");
  out.write_line("</SAMI>");
  state.files.close_output(channel::kOutput);
  rename_staged_output(state, format::kSami, ".smi");
}

}  // namespace qs
