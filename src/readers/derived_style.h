#pragma once
/// The style values that an SSA output takes from the style fields, which
/// both header readers derive once they have read their input.
#include "common/conversion_state.h"

namespace qs {

/// `ssa_font_name` = the first font name of `font_family` (the text before
/// its first ","), untrimmed; for SSA output, `text_color` is turned into
/// the SSA colour form through the colour table.
void derive_ssa_style(ConversionState& state);

}  // namespace qs
