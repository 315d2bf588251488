#pragma once
/// SubRip (".srt"): numbered cues, "HH:MM:SS,mmm --> HH:MM:SS,mmm" timing
/// lines and their text lines up to a blank line. Its reader and its writer.
#include <string_view>

#include "formats/format_table.h"

namespace qs {

/// The content test: a line that is a SubRip timing line.
bool recognises_srt(std::string_view lowered_line);

/// The header pass: a SubRip file has no header, so the script's values
/// keep their defaults; finds the end of the latest cue and whether the
/// cues follow one another.
void read_srt_header(Files& files, const ReadingSettings& reading, ScriptInfo& script);
/// The cue stream: each cue in file order, its text in the HTML-like
/// markup of SAMI captions, its lines joined by "<br>".
void read_srt_cues(Files& files, const ReadingSettings& reading, CueSink& sink);
/// The same cues with their times alone.
void read_srt_cue_times(Files& files, CueSink& sink);
/// Whether the input holds a cue with text that shows.
bool srt_shows_text(Files& files, const ReadingSettings& reading);

/// SubRip output: one file, staged as "<stem>.sm0".
inline constexpr OutputFileName kSrtOutputFiles[] = {{".sm0", ".srt", true}};

void write_srt_header(const OutputJob& job);
bool write_srt_cue(const OutputJob& job, const Cue& cue);
void write_srt_trailer(const OutputJob& job);
/// The times of a cue as write_srt_cue takes them: milliseconds, shifted by
/// the offset, before they are settled and rounded.
OutputTimes srt_output_times(const OutputJob& job, const Cue& cue);

}  // namespace qs
