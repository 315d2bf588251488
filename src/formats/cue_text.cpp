#include "formats/cue_text.h"

namespace qs {

bool prepare_timed_cue(const Cue& cue, TargetMarkup markup, const ScriptInfo& script, Text& text,
                       float& end) {
  translated_cue_text(cue, markup, script, text);
  end = cue.end_time();
  // A caption that only blanks the screen ("&nbsp;") is not written.
  if (cue.markup == Markup::kSamiTags && blanks_the_screen(text, true)) text.clear();
  return !(cue.start < 0 || text.empty());
}

}  // namespace qs
