#include "formats/srt/srt.h"

namespace qs {

bool recognises_srt(std::string_view) { return false; }
void read_srt_header(Files&, const ReadingSettings&, ScriptInfo&) {}
void read_srt_cues(Files&, const ReadingSettings&, CueSink&) {}
void read_srt_cue_times(Files&, CueSink&) {}
bool srt_shows_text(Files&, const ReadingSettings&) { return false; }

}  // namespace qs
