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

/// The colour form of an output: a colour name (RealText), six
/// hexadecimal digits in blue-green-red order, without "&H" (SSA), or "#"
/// and six lower-case hexadecimal digits in red-green-blue order (SubRip,
/// WebVTT).
enum class ColourForm { kName, kSsa, kHex };
/// `value` (a name, or digits with or without "#") in the colour form
/// `form`, through the colour name table. In the "#rrggbb" form a colour
/// that is neither a name of the table, nor six hexadecimal digits (with or
/// without "#"), nor three after a "#" ("#f80" is "#ff8800") is no colour:
/// the text is empty.
Text convert_colour(std::string_view value, ColourForm form);

/// The style values that translated markup carries: the base font size
/// that SAMI size tags are counted from, and the font, colour and size
/// that the tags made from SSA codes reset to.
struct MarkupStyle {
  float font_size = 12;
  std::string_view font_family = "arial";
  std::string_view text_color = "white";
  std::string_view html_font_size = "-1";
  /// Whether the caption's bytes are UTF-8: only then are the character
  /// references that name characters beyond the markup's own decoded into
  /// them (SubRip and WebVTT, which decode references as they translate).
  bool text_is_utf8 = true;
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

/// Rewrites the SAMI caption markup of `text` into the tags of SubRip
/// (kSrt) or of WebVTT (kWebVtt); for any other target the text is left as
/// it is. The lines come joined by "\n", none of them empty or blank, and
/// a caption without visible text becomes empty.
///
/// SubRip: <i>, <b> and <u> and their end tags stay, lower-cased; a font
/// tag with a colour becomes <font color="#rrggbb"> (ColourForm::kHex), one
/// without dropped with its end tag; <br> in any spelling is a line break;
/// every other tag goes. WebVTT: <i>, <b> and <u> the same, a font colour a
/// class of WebVTT's default colours (<c.yellow>...</c>, the nearest of
/// them), the text's "&", "<" and ">" written &amp;, &lt; and &gt;. SubRip
/// has no such references: in a UTF-8 caption a "<" of the text that a
/// letter or "/" follows takes a zero width space after it, so that players
/// show it rather than take it for a tag.
/// In both the character references are decoded (translate/references.h,
/// those beyond the markup's five only for `style.text_is_utf8`), "&nbsp;"
/// is a blank, runs of blanks are one, a "<" that no letter, "/" or "!"
/// follows is text, and the tags still open at the end are closed there.
void translate_into_subtitle_tags(Text& text, TargetMarkup target, const MarkupStyle& style);

/// Rewrites SSA dialogue into the tags of SubRip or WebVTT: "\h" is a
/// blank, a block that begins "{\1c" takes it for "{\c", the override
/// codes become SAMI's tags (translate_ssa_overrides) and those the tags of
/// `target` (translate_into_subtitle_tags), so that the dialogue's own "&",
/// "<" and ">" stay the characters they are.
void translate_dialogue_into_subtitle_tags(Text& text, TargetMarkup target,
                                           const MarkupStyle& style);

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
