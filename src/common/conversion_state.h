#pragma once
/// ConversionState: the one record of every setting, name, answer and
/// scratch value of a conversion. Every operation of the program takes it by
/// reference and reads and writes its fields directly.

#include "common/console.h"
#include "common/files.h"
#include "common/text.h"

namespace qs {

/// Script formats: 0 unknown, 1 SAMI, 2 RealText/SMIL, 3 SSA, 4 JACOsub.
/// Like every number of the state a code is a 32-bit float, compared exactly.
namespace format {
inline constexpr float kUnknown = 0;
inline constexpr float kSami = 1;
inline constexpr float kRealText = 2;
inline constexpr float kSsa = 3;
inline constexpr float kJacosub = 4;
}  // namespace format

/// Display name of a format code ("UNKNOWN FORMAT" for anything unknown).
const char* format_display_name(float code);

struct ConversionState {
  ConversionState(Console& console_in, Files& files_in) : console(console_in), files(files_in) {}

  Console& console;
  Files& files;

  // File names and paths.
  Text target_name;
  Text display_name;
  Text input_stem;
  Text input_base_name;
  Text input_path;
  Text probe_path;
  Text realtext_output_path;
  Text smil_output_path;
  Text ssa_output_path;
  Text jacosub_output_path;
  Text video_file;

  // Format codes and their names.
  float input_format = 0;
  Text input_format_name;
  float output_format = 0;
  Text output_format_name;

  // Detection and error handling.
  float open_attempt = 0;
  float error_number = 0;

  // Script metadata.
  Text program_banner;
  Text title;
  Text author;
  Text copyright;

  // SAMI style.
  float margin_left = 0;
  float margin_right = 0;
  float margin_bottom = 0;
  float margin_top = 0;
  Text text_align;
  float font_size = 0;
  Text font_family;
  Text font_weight;
  Text text_color;
  Text language_name;
  Text language_code;
  Text sami_type;
  Text caption_class;
  float standard_print_size = 0;
  float large_print_size = 0;
  float small_print_size = 0;
  Text ssa_font_name;
  Text html_font_size;
  Text colour_value;

  // Output options.
  float offset_seconds = 0;
  float video_width = 0;
  float video_height = 0;
  float text_region_height = 0;
  float layout_height = 0;
  float play_res_y = 0;
  float ssa_style_size = 0;
  float ssa_timer = 0;
  /// Set when `ssa_timer` holds the speed factor of an SSA input's Timer
  /// line rather than the percentage answered at the prompt.
  bool ssa_timer_from_input = false;
  float jacosub_time_res = 0;
  float jacosub_shift = 0;

  // Reading and the current cue.
  /// The line last read: a view into the input's read buffer, valid until
  /// the next read (or into `lowered_line`).
  std::string_view input_line;
  /// The 1-based place of the first "<sync start=" key on `input_line` (0:
  /// none) when the SAMI caption stream has looked for it there already;
  /// `kSyncNotSought` when no one has, and whoever needs it looks.
  static constexpr std::size_t kSyncNotSought = static_cast<std::size_t>(-1);
  std::size_t input_line_sync = kSyncNotSought;
  /// The lower-cased copy of a line where a rule reads the line that way.
  Text lowered_line;
  Text cue_text;
  /// `cue_text` is translated already (Writer::translate_cue): the cue
  /// writer writes it as it stands.
  bool cue_text_translated = false;
  float cue_start = 0;
  float cue_end = 0;
  Text duration_text;
  Text ssa_start_text;
  Text ssa_end_text;
  float time_value = 0;
  Text time_text;
};

/// Sets the start-up defaults, in their fixed order.
void set_defaults(ConversionState& state);

}  // namespace qs
