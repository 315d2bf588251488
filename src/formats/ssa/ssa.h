#pragma once
/// Sub Station Alpha (".ssa", the v4 layout and the v4+ layout of current
/// editors): its reader and its writer (v4).
#include <string_view>

#include "formats/format_table.h"

namespace qs {

/// The content test: a line holding "[script info]".
bool recognises_ssa(std::string_view lowered_line);
/// The fallback content test, for a script without its [Script Info]
/// section: a line holding "[events]" (one mark) and an event line (the
/// other).
unsigned ssa_fallback_marks(std::string_view lowered_line);
inline constexpr unsigned kSsaFallbackNeeds = 3;

/// Reads the title, author, Timer, play resolution and the end of the last
/// event; stamps the copyright with today's date.
void read_ssa_header(Files& files, ScriptInfo& script);
/// The event stream: hands each event line (v4 "Dialogue: Marked=" and v4+
/// "Dialogue:" lines) on as one cue.
void read_ssa_events(Files& files, CueSink& sink);
/// The same events with their times alone: each is handed on as a cue
/// without its text.
void read_ssa_event_times(Files& files, CueSink& sink);

/// Whether the input holds an event that shows text: an event line as the
/// event stream finds it, its text where the [Events] Format line puts it,
/// holding a byte outside its drawings and override codes that is no blank,
/// tab or break. A line with fewer fields than its layout has its text in
/// its last one, as every layout puts the text last.
bool ssa_shows_text(Files& files);
/// Whether an event's text, its drawings removed, holds a byte that shows:
/// outside its override blocks ("{...}"; one opened by "{\" and never
/// closed runs to the end), no blank, tab or break ("\N", "\n", "\h").
bool ssa_text_shows(std::string_view text);

/// SSA output: one file, staged as "<stem>.sm0".
inline constexpr OutputFileName kSsaOutputFiles[] = {{".sm0", ".ssa", true}};

void write_ssa_header(const OutputJob& job);
bool write_ssa_cue(const OutputJob& job, const Cue& cue);
void write_ssa_trailer(const OutputJob& job);

}  // namespace qs
