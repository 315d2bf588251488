#pragma once
/// Text and timing translation: clock text, colour names, caption markup.
#include "common/conversion_state.h"

namespace qs {

/// `time_text` = the h:mm:ss.cc clock text of `time_value` milliseconds.
/// Uses `time_value` as its working value.
void format_time_text(ConversionState& state);

/// Rewrites `colour_value` into the colour form of `output_format`:
/// a colour name for RealText (2), BBGGRR hexadecimal digits for SSA (3).
void convert_colour(ConversionState& state);

/// Rewrites the SAMI caption markup of `cue_text` into the markup of
/// `output_format`: RealText tags (2), SSA override codes (3), plain text (4).
void translate_caption_markup(ConversionState& state);

}  // namespace qs
