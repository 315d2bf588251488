// The RealText writer: the text stream that the SMIL presentation plays
// under the video. A window line, the font and centering of the whole text,
// then one time line per caption, each clearing the window before its text.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/number.h"
#include "translate/translate.h"
#include "writers/writers.h"

namespace qs {

namespace {

/// The number text of `seconds`, which is `ms` / 1000 + `offset_seconds`,
/// written into `room`. Whole milliseconds below 10^7 with no offset, the
/// usual times, are written from their digits: with an offset of 0 the sum
/// is the quotient itself.
std::string_view seconds_text(char* room, float ms, float seconds, float offset_seconds) {
  if (offset_seconds == 0 && ms >= 0 && ms < 1e7f && ms == std::trunc(ms)) {
    return {room, thousandths_text_into(static_cast<std::uint32_t>(ms), room)};
  }
  return {room, number_text_into(seconds, room)};
}

}  // namespace

void write_smil_and_realtext_headers(ConversionState& state) {
  // Both names are checked before either file is created.
  state.files.check_new_output(staged_output_path(state));
  state.files.check_new_output(output_path(state, ".rt"));
  write_smil_presentation(state);
  write_realtext_header(state);
}

void write_realtext_header(ConversionState& state) {
  state.realtext_output_path = output_path(state, ".rt");
  state.files.create_output(channel::kRealText, state.realtext_output_path);
  OutputFile& out = state.files.output(channel::kRealText);
  out.write_line({"<window type=\"generic\" duration=\"", state.duration_text, "\" width=\"",
                  number_text(state.video_width), "\" height=\"",
                  number_text(state.text_region_height),
                  "\" bgcolor=\"#000000\" wordwrap=\"true\" />"});
  out.write_line({"<font face=\"", state.font_family, "\" color=\"", state.text_color,
                  "\" size=\"2\">"});
  out.write_line("<center>");
}

void translate_realtext_cue(ConversionState& state) {
  if (state.input_format == format::kSami) {
    translate_caption_markup(state);
  } else if (state.input_format == format::kSsa) {
    translate_ssa_overrides(state);
  }
}

void write_realtext_cue(ConversionState& state) {
  if (!state.cue_text_translated) translate_realtext_cue(state);
  if (state.input_format == format::kSami) {
    // A caption that only blanks the window is written as one blank.
    if (blanks_the_screen(state.cue_text, false)) {
      state.cue_text.assign(1, ' ');
    }
  } else if (state.input_format == format::kSsa) {
    if (state.ssa_timer > 0) {
      // compat: SSA times are scaled by the script's timer, truncated to
      // whole milliseconds.
      state.cue_start = std::trunc(state.cue_start * state.ssa_timer);
      state.cue_end = std::trunc(state.cue_end * state.ssa_timer);
    }
  }

  // From here on the times are seconds, not truncated.
  const float start_ms = state.cue_start;
  const float end_ms = state.cue_end;
  state.cue_start = state.cue_start / 1000 + state.offset_seconds;
  if (state.cue_start < 0) return;
  if (state.cue_end != 0) state.cue_end = state.cue_end / 1000 + state.offset_seconds;

  // The time tag is made in the output's own buffer.
  OutputFile& out = state.files.output(channel::kRealText);
  char* const room = out.room(2 * kNumberTextRoom + 40);
  char* at = room;
  const auto put = [&at](std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  };
  put("<time begin=\"");
  at += seconds_text(at, start_ms, state.cue_start, state.offset_seconds).size();
  if (state.cue_end != 0) {
    put("\" end=\"");
    at += seconds_text(at, end_ms, state.cue_end, state.offset_seconds).size();
  }
  put("\"><clear/>");
  out.wrote(static_cast<std::size_t>(at - room));
  out.write_line(state.cue_text);
}

void write_realtext_trailer(ConversionState& state) {
  OutputFile& out = state.files.output(channel::kRealText);
  out.write_line("</center>");
  out.write_line("</font>");
  out.write_line("</window>");
  state.files.close_output(channel::kRealText);
  rename_staged_output(state, format::kRealText, ".smil");
}

}  // namespace qs
