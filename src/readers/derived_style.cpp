/*
 * Derives the SSA font name for any output, but converts the text colour for SSA alone.
 */
#include "readers/derived_style.h"

#include "translate/translate.h"

namespace qs {

void derive_ssa_style(ConversionState& state) {
  // The first name of the family list, untrimmed.
  const std::size_t comma = find_text(state.font_family, ",");
  // `comma` counts from 1, with 0 for none: "Arial,Sans" gives 6, keeping 5 characters.
  state.ssa_font_name = comma == 0 ? state.font_family
                                   : left_text(state.font_family, static_cast<long>(comma) - 1);

  if (state.output_format == format::kSsa) {
    // `convert_colour` works on `colour_value`, so the colour passes through it.
    state.colour_value = state.text_color;
    convert_colour(state);
    state.text_color = state.colour_value;
  }
}

}  // namespace qs
