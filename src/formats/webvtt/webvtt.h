#pragma once
/// WebVTT (".vtt"): the "WEBVTT" header, then cues with optional
/// identifiers, "HH:MM:SS.mmm --> HH:MM:SS.mmm" timing lines (hours
/// optional) with cue settings, and their text; NOTE, STYLE and REGION
/// blocks. Its reader and its writer; the output is always UTF-8.
#include <string_view>

#include "formats/format_table.h"

namespace qs {

/// The content test: a first line "WEBVTT", alone or followed by a blank
/// or a tab (a byte-order mark before it).
bool recognises_webvtt(std::string_view lowered_line);

/// The header pass: the script's values keep their defaults; finds the end
/// of the latest cue and whether the cues follow one another.
void read_webvtt_header(Files& files, const ReadingSettings& reading, ScriptInfo& script);
/// The cue stream: each cue in file order, its text in the HTML-like
/// markup of SAMI captions, its lines joined by "<br>".
void read_webvtt_cues(Files& files, const ReadingSettings& reading, CueSink& sink);
/// The same cues with their times alone.
void read_webvtt_cue_times(Files& files, CueSink& sink);
/// Whether the input holds a cue with text that shows.
bool webvtt_shows_text(Files& files, const ReadingSettings& reading);

/// WebVTT output: one file, staged as "<stem>.sm0".
inline constexpr OutputFileName kWebVttOutputFiles[] = {{".sm0", ".vtt", true}};

void write_webvtt_header(const OutputJob& job);
bool write_webvtt_cue(const OutputJob& job, const Cue& cue);
void write_webvtt_trailer(const OutputJob& job);
/// The times of a cue as write_webvtt_cue takes them: milliseconds, shifted by
/// the offset, before they are settled and rounded.
OutputTimes webvtt_output_times(const OutputJob& job, const Cue& cue);

}  // namespace qs
