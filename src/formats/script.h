#pragma once
/// What flows from a reader to a writer, one way: the script's information,
/// read before any cue is written, then the cues in file order. Readers
/// never look at the output; writers never read the input.
#include <optional>
#include <string_view>

#include "common/failure.h"
#include "common/text.h"
#include "translate/translate.h"

namespace qs {

/// The script's metadata, style and timing values. A reader sets what its
/// format holds; everything else keeps these values.
struct ScriptInfo {
  Text title;
  Text author = "Wrenfeather";
  Text copyright = "(c) 2000";

  // Style, as a SAMI style sheet gives it.
  float margin_left = 8;
  float margin_right = 8;
  float margin_bottom = 8;
  float margin_top = 8;
  Text text_align = "center";
  float font_size = 12;
  Text font_family = "arial";
  Text font_weight = "normal";
  /// A colour name or digits, as the script writes it.
  Text text_color = "white";
  Text language_name = "English";
  Text language_code = "en-US";
  Text sami_type = "CC";
  Text caption_class = "ENUSCC";
  float standard_print_size = 15;
  float large_print_size = 20;
  float small_print_size = 10;
  Text html_font_size = "-1";

  /// The speed factor of the script's Timer line (SSA: the percentage over
  /// 100), when it has one.
  std::optional<float> timer_factor;
  /// The play resolution of the script's PlayResX and PlayResY lines (SSA),
  /// 0 where it has none.
  float play_res_x = 0;
  float play_res_y = 0;
  /// The start, in milliseconds, of the last caption before the body end
  /// (SAMI), when there is one.
  std::optional<float> last_caption_start;
  /// Whether that caption shows text, as the timed writers test it: it then
  /// lasts five seconds, as every last caption does, and the presentation
  /// with it.
  bool last_caption_shows_text = false;
  /// The end, in milliseconds, of the last event line (SSA: 0 when there is
  /// none).
  std::optional<float> last_event_end;
  /// True when every cue starts at or after the start and the end of each
  /// cue before it in file order (SSA, as its header pass found): no two of
  /// them are ever on screen together, whatever shift or speed an output
  /// applies to the times.
  bool cues_in_sequence = false;
  /// Whether the script's text is UTF-8 (a UTF-16 script is read as its
  /// UTF-8 transcoding): only then can the character references of its
  /// captions be written as UTF-8 characters.
  bool text_is_utf8 = true;
  /// A failure that finding the length met (SAMI: a SYNC tag without its
  /// ">"), raised when the length is taken, after the prompts.
  int length_failure = 0;

  /// The style values that translated markup carries.
  MarkupStyle markup_style() const {
    return MarkupStyle{font_size, font_family, text_color, html_font_size, text_is_utf8};
  }
};

/// One cue: its times in milliseconds, its text and the text's markup.
struct Cue {
  float start = 0;
  /// The end. Where the script gives none (`end_given` false), the reader
  /// has resolved it from one cue of look-ahead: the next cue's start, or
  /// five seconds after the start for the last one.
  float end = 0;
  bool end_given = false;
  /// Set when reading the next cue's start, which is this one's end,
  /// failed: reading the end fails with this number.
  int end_failure = 0;
  std::string_view text;
  Markup markup = Markup::kSamiTags;

  /// `end`, or the failure that reading it raised.
  float end_time() const {
    if (end_failure != 0) throw Failure{end_failure};
    return end;
  }
};

/// Where a reader hands its cues.
class CueSink {
 public:
  virtual void put(const Cue& cue) = 0;

 protected:
  ~CueSink() = default;
};

}  // namespace qs
