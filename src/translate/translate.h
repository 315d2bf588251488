#pragma once
/// Text and timing translation: clock text, colour names, caption markup,
/// SSA override codes, and the one table that picks the translation of a
/// cue text for an output. Each takes a text and the settings it needs.
#include <cstddef>
#include <string_view>

#include "common/text.h"

namespace qs {

/// Room enough for any clock text: three number texts and the separators.
inline constexpr std::size_t kClockTextRoom = 80;
/// The h:mm:ss.cc clock text of `ms` milliseconds written into `out` (room
/// for kClockTextRoom bytes); returns its length.
std::size_t clock_text_into(float ms, char* out);
/// The h:mm:ss.cc clock text of `ms` milliseconds.
Text format_time_text(float ms);

/// The markup of a cue text as its reader hands it on: the HTML-like tags
/// of SAMI captions, or the override codes of SSA dialogue.
enum class Markup { kSamiTags, kSsaOverrides };
/// The markup an output writes: SAMI tags, RealText tags, SSA override
/// codes, plain text (JACOsub), or the tags of SubRip and of WebVTT.
enum class TargetMarkup { kSami, kRealText, kSsa, kPlain, kSrt, kWebVtt };

/// The length of the class key of a SAMI paragraph tag that begins `text`,
/// 0 where none does: "<p", blanks, "class", optional blanks, "=", optional
/// blanks (letter case aside). Real files write it "<P Class=ENCC>" and, as
/// Microsoft's own example does, "<P Class = ENCC>".
std::size_t sami_class_key(std::string_view text);

/// The colour form of an output: a colour name (RealText), or six
/// hexadecimal digits in blue-green-red order, without "&H" (SSA).
enum class ColourForm { kName, kSsa };
/// `value` (a name, or digits with or without "#") in the colour form
/// `form`, through the colour name table.
Text convert_colour(std::string_view value, ColourForm form);

/// The style values that translated markup carries: the base font size
/// that SAMI size tags are counted from, and the font, colour and size
/// that the tags made from SSA codes reset to.
struct MarkupStyle {
  float font_size = 12;
  std::string_view font_family = "arial";
  std::string_view text_color = "white";
  std::string_view html_font_size = "-1";
};

/// Rewrites the SAMI caption markup of `text` into the markup `target`:
/// RealText tags, SSA override codes or plain text (SAMI: unchanged). Plain
/// text is JACOsub's: a line break between lines of text is written "\n",
/// and every "~" (JACOsub's hard space) "\~".
void translate_caption_markup(Text& text, TargetMarkup target, const MarkupStyle& style);

/// Rewrites SSA dialogue as plain text (JACOsub): its drawings removed
/// (remove_ssa_drawings), the caption markup rules for plain text, which
/// pass its override codes on as text (JACOsub reads a brace block as a
/// comment), and then each SSA line break ("\N", or "\n") with visible
/// text on both sides written "\n".
void translate_dialogue_to_plain(Text& text, const MarkupStyle& style);

/// Rewrites the SSA override codes of `text` into the HTML-like tags of
/// SAMI and RealText captions, its drawings removed, the override blocks
/// that no code translation takes removed, and its own "&", "<" and ">"
/// written as the references that show them; for any other target the text
/// is left as it is.
void translate_ssa_overrides(Text& text, TargetMarkup target, const MarkupStyle& style);

/// Removes the drawings of SSA dialogue: the text after an override block
/// holding a \p code of 1 or more ("{\p1}", "{\an7\p1}"; \pos and \pbo are
/// other codes), up to a block whose \p code ends drawing ("{\p0}") or the
/// end. The override blocks stay, in a drawing too.
void remove_ssa_drawings(Text& text);

/// The translation of a cue text of markup `from` for an output that
/// writes `to`, from the one table of them; null where the text is written
/// as it stands.
using CueTranslation = void (*)(Text&, const MarkupStyle&);
CueTranslation cue_translation(Markup from, TargetMarkup to);

}  // namespace qs
