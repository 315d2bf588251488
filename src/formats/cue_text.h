#pragma once
/// Cue text rules that several writers share.
#include <string_view>

#include "common/text.h"
#include "formats/script.h"

namespace qs {

/// Whether "nbsp" stands within the first six characters of `text`, the
/// mark of a SAMI caption that only blanks the screen; with `any_case` in
/// any letter case. The same as looking for it in the text's six-character
/// start, tried at the three places where it fits there (cheaper than the
/// general search, once per caption).
inline bool blanks_the_screen(std::string_view text, bool any_case) {
  const std::string_view head = text.substr(0, 6);
  for (std::size_t i = 0; i + 4 <= head.size(); ++i) {
    const std::string_view here = head.substr(i, 4);
    if (any_case ? starts_with_lower(here, "nbsp") : here == "nbsp") return true;
  }
  return false;
}

/// The author as the SSA and JACOsub headers credit it: the program's own
/// name, where the script names no author of its own, marks the script as
/// converted.
inline std::string_view credited_author(const ScriptInfo& script) {
  return script.author == "Wrenfeather" ? std::string_view("Converted by Wrenfeather")
                                        : std::string_view(script.author);
}

/// `cue`'s text in `text`, translated into `markup` (the cue translation
/// table) with the script's style.
inline void translated_cue_text(const Cue& cue, TargetMarkup markup, const ScriptInfo& script,
                                Text& text) {
  text.assign(cue.text);
  if (const CueTranslation translate = cue_translation(cue.markup, markup)) {
    translate(text, script.markup_style());
  }
}

/// The times of a cue with its own end (an SSA event) as a writer writes
/// them, `start` and `end` as that writer has shifted or scaled them: false
/// when the cue is not written, as it ends at or before 0; else a start
/// before 0 becomes 0, showing the rest of the cue from the video's start.
inline bool settle_given_times(float& start, float end) {
  if (!(end > 0)) return false;
  if (start < 0) start = 0;
  return true;
}

/// A cue as the timed writers (SSA, JACOsub) write it: the text translated
/// into `markup`, and the times. A SAMI caption that only blanks the screen
/// has no text; the others have their character references decoded
/// (translate/references.h), as UTF-8 only for a UTF-8 script. False when
/// the cue is not written: an empty text, a negative start of a caption
/// that ends where the next begins (SAMI), or the times of a cue with its
/// own end that `settle_given_times` drops.
bool prepare_timed_cue(const Cue& cue, TargetMarkup markup, const ScriptInfo& script, Text& text,
                       float& start, float& end);

/// Whether the timed writers write `cue`'s text at all, whatever its times:
/// its translation into plain text is not empty and does not only blank the
/// screen. A text too long to translate counts as shown.
bool shows_timed_text(const Cue& cue, const ScriptInfo& script);

}  // namespace qs
