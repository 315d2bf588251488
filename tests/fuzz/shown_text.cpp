// Whether a script holds captions that show text, over any bytes: the first
// byte picks SAMI (even) or SSA (odd), and for SAMI whether one class is
// kept (its second bit); the rest is the script. Each look
// either answers or fails with a failure of the program's own, and never
// says no to a script whose cue stream hands on a cue with text that
// shows: the look is asked only when no cue was written, and must find
// every caption the stream would have given.
#include <string_view>

#include "common/failure.h"
#include "common/text.h"
#include "translate/translate.h"
#include "formats/sami/sami.h"
#include "formats/ssa/ssa.h"
#include "fuzz_support.h"

using namespace qs;

namespace {

/// Whether a SAMI caption's text shows: a byte outside its tags that is no
/// blank, tab or "&nbsp".
bool sami_text_shows(std::string_view text) {
  bool in_tag = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      in_tag = true;
    } else if (in_tag) {
      in_tag = c != '>';
    } else if (c == '&' && starts_with_lower(text.substr(i), "&nbsp")) {
      i += 4;
      if (i + 1 < text.size() && text[i + 1] == ';') ++i;
    } else if (c != ' ' && c != '\t') {
      return true;
    }
  }
  return false;
}

/// Whether an SSA event's text shows, as the look tests a text once its
/// drawings are removed.
bool ssa_event_shows(std::string_view dialogue) {
  static Text text;
  text.assign(dialogue);
  remove_ssa_drawings(text);
  return qs::ssa_text_shows(text);
}

class ShowingSink final : public CueSink {
 public:
  explicit ShowingSink(bool (*shows)(std::string_view)) : shows_(shows) {}
  void put(const Cue& cue) override {
    if (shows_(cue.text)) showing = true;
  }
  bool showing = false;

 private:
  bool (*shows_)(std::string_view);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool sami = data[0] % 2 == 0;
  ReadingSettings reading;
  if (sami && (data[0] & 2) != 0) reading.caption_class = "ENCC";
  Files files;
  fuzzing::open_bytes_as_input(files, fuzzing::as_text(data + 1, size - 1));
  ShowingSink sink(sami ? sami_text_shows : ssa_event_shows);
  bool streamed = true;
  try {
    if (sami) {
      read_sami_captions(files, reading, sink);
    } else {
      read_ssa_events(files, sink);
    }
  } catch (const Failure&) {
    streamed = false;
  }
  bool shows = false;
  try {
    shows = sami ? sami_shows_text(files, reading) : ssa_shows_text(files);
  } catch (const Failure&) {
    return 0;
  }
  // A stream that failed may have handed on a caption the look cannot
  // tell from the rest (one cut by the failure itself).
  if (streamed) fuzzing::require(!sink.showing || shows, "every caption with text is seen");
  return 0;
}
