#pragma once
/// Text and timing translation: clock text, colour names, caption markup,
/// SSA override codes.
#include "common/conversion_state.h"

namespace qs {

/// `time_text` = the h:mm:ss.cc clock text of `time_value` milliseconds.
/// Uses `time_value` as its working value.
void format_time_text(ConversionState& state);

/// Room enough for any clock text: three number texts and the separators.
inline constexpr std::size_t kClockTextRoom = 80;
/// The same clock text of `ms` milliseconds written into `out` (room for
/// kClockTextRoom bytes), without the state; returns its length.
std::size_t clock_text_into(float ms, char* out);

/// Rewrites `colour_value` into the colour form of `output_format`:
/// a colour name for RealText (2), BBGGRR hexadecimal digits for SSA (3).
void convert_colour(ConversionState& state);

/// Rewrites the SAMI caption markup of `cue_text` into the markup of
/// `output_format`: RealText tags (2), SSA override codes (3), plain text (4).
void translate_caption_markup(ConversionState& state);

/// Rewrites the SSA override codes of `cue_text` (SSA dialogue text) into
/// the HTML-like tags of SAMI (`output_format` 1) and RealText (2) captions;
/// for any other output the text is left as it is. Reads `font_family`,
/// `text_color` (RealText) and `html_font_size` for the tags it appends.
void translate_ssa_overrides(ConversionState& state);

}  // namespace qs
