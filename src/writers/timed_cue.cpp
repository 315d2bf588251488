#include "writers/timed_cue.h"

#include "common/text.h"
#include "translate/sync_value.h"
#include "translate/translate.h"
#include "writers/writers.h"

namespace qs {

bool prepare_timed_cue(ConversionState& state) {
  if (!state.cue_text_translated) translate_caption_markup(state);
  if (state.input_format == format::kSami) {
    // The caption stream has mostly found the key on this line already.
    const std::size_t sync = state.input_line_sync != ConversionState::kSyncNotSought
                                 ? state.input_line_sync
                                 : find_lower(state.input_line, "<sync start=");
    if (sync != 0) {
      // The next caption's SYNC tag, read as the caption stream reads a start.
      state.cue_end = sami_sync_start_at(state.input_line, sync);
    } else {
      // The last caption, ended by the body end, lasts five seconds.
      state.cue_end = state.cue_start + 5000;
    }
    // A caption that only blanks the screen ("&nbsp;") is not written.
    if (blanks_the_screen(state.cue_text, true)) state.cue_text.clear();
  }
  if (state.cue_start < 0 || state.cue_text.empty()) {
    state.cue_start = 0;
    return false;
  }
  return true;
}

}  // namespace qs
