#include "formats/webvtt/webvtt.h"

namespace qs {

bool recognises_webvtt(std::string_view) { return false; }
void read_webvtt_header(Files&, const ReadingSettings&, ScriptInfo&) {}
void read_webvtt_cues(Files&, const ReadingSettings&, CueSink&) {}
void read_webvtt_cue_times(Files&, CueSink&) {}
bool webvtt_shows_text(Files&, const ReadingSettings&) { return false; }

}  // namespace qs
