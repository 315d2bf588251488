/*
 * Names the format codes and fills a ConversionState with its starting values; fields not assigned
 * here, such as input_format, keep what they held.
 */
#include "common/conversion_state.h"

namespace qs {

const char* format_display_name(float code) {
  if (code == format::kSami) return "Microsoft SAMI";
  if (code == format::kRealText) return "RealNetworks SMIL/RT";
  if (code == format::kSsa) return "SubStation Alpha Script";
  if (code == format::kJacosub) return "JACOSub Script";
  // Code 0 and any value that equals no known code, such as 1.5, end here.
  return "UNKNOWN FORMAT";
}

void set_defaults(ConversionState& state) {
  state.margin_left = 8;
  state.margin_right = 8;
  state.margin_bottom = 8;
  state.margin_top = 8;

  state.text_align = "center";
  state.font_size = 12;
  state.font_family = "arial";
  state.font_weight = "normal";
  state.text_color = "white";
  state.language_name = "English";
  state.language_code = "en-US";
  state.sami_type = "CC";

  state.standard_print_size = 15;
  state.large_print_size = 20;
  state.small_print_size = 10;
  state.caption_class = "ENUSCC";

  state.play_res_y = 240;
  // Computed from play_res_y, so that must be set first: 240 / 30 gives 8.
  state.ssa_style_size = state.play_res_y / 30;

  state.html_font_size = "-1";
  state.open_attempt = 0;
  state.offset_seconds = 0;
  state.output_format = 0;

  state.copyright = "(c) 2000";
  state.author = "Wrenfeather";
  state.text_region_height = 30;
}

}  // namespace qs
