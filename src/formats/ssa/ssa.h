#pragma once
/// Sub Station Alpha (".ssa", the v4 layout and the v4+ layout of current
/// editors): its reader and its writer (v4).
#include <string_view>

#include "formats/format_table.h"

namespace qs {

/// The content test: a line holding "[script info]".
bool recognises_ssa(std::string_view lowered_line);

/// Reads the title, author, Timer and the end of the last event; stamps
/// the copyright with today's date.
void read_ssa_header(Files& files, ScriptInfo& script);
/// The event stream: hands each event line (v4 "Dialogue: Marked=" and v4+
/// "Dialogue:" lines) on as one cue.
void read_ssa_events(Files& files, CueSink& sink);

/// Whether the input holds an event that shows text: a "Dialogue:" line,
/// one the event stream reads or not, whose text holds a byte outside the
/// override codes that is no blank, tab or break. A line with fewer fields
/// than the stream counts has its text in its last one, as every layout
/// puts the text last.
bool ssa_shows_text(Files& files);

/// SSA output: one file, staged as "<stem>.sm0".
inline constexpr OutputFileName kSsaOutputFiles[] = {{".sm0", ".ssa", true}};

void write_ssa_header(const OutputJob& job);
bool write_ssa_cue(const OutputJob& job, const Cue& cue);
void write_ssa_trailer(const OutputJob& job);

}  // namespace qs
