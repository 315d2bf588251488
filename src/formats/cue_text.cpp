#include "formats/cue_text.h"

#include "translate/references.h"

namespace qs {

bool prepare_timed_cue(const Cue& cue, TargetMarkup markup, const ScriptInfo& script, Text& text,
                       float& start, float& end) {
  translated_cue_text(cue, markup, script, text);
  start = cue.start;
  end = cue.end_time();
  if (cue.markup == Markup::kSamiTags) {
    // A caption that only blanks the screen ("&nbsp;") is not written; the
    // others show their references as the characters they name. (SSA
    // dialogue has none: an "&" there is the character.)
    if (blanks_the_screen(text, true)) {
      text.clear();
    } else {
      decode_references(text, markup, script.text_is_utf8);
    }
  }
  if (text.empty()) return false;
  // Most cues start and end after 0.
  if (!(start < 0) && (end > 0 || !cue.end_given)) return true;
  return cue.end_given && settle_given_times(start, end);
}

bool shows_timed_text(const Cue& cue, const ScriptInfo& script) {
  Cue timeless = cue;
  timeless.start = 0;
  timeless.end_failure = 0;
  Text text;
  float start = 0;
  float end = 0;
  try {
    return prepare_timed_cue(timeless, TargetMarkup::kPlain, script, text, start, end);
  } catch (const Failure&) {
    return true;
  }
}

}  // namespace qs
