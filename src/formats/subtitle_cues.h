#pragma once
/// What the SubRip and WebVTT writers share: the cue times with the offset
/// applied, the cue made ready to write, and the cue's block of lines.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/files.h"
#include "formats/format_table.h"

namespace qs {

/// A cue's times as SubRip and WebVTT write them, in milliseconds: the
/// offset's seconds times 1000 added to both, in 32-bit float (the end the
/// cue model gives: a SAMI caption ends where the next one starts).
OutputTimes subtitle_output_times(const OutputJob& job, const Cue& cue);

/// A time in whole milliseconds, as the timing lines write it.
using CueMilliseconds = std::uint64_t;

/// A cue as SubRip and WebVTT write it: its text translated into `markup`,
/// the lines joined by "\n", and its shifted times rounded to the nearest
/// millisecond. False when the cue is not written: it ends at or before 0,
/// or, a caption that ends where the next begins (SAMI), starts before 0
/// (a cue with its own end that starts before 0 starts at 0); it ends at
/// or before its start, so never shows; or its text is empty (a SAMI
/// caption that only blanks the screen has none).
bool prepare_subtitle_cue(const OutputJob& job, const Cue& cue, TargetMarkup markup, Text& text,
                          CueMilliseconds& start, CueMilliseconds& end);

/// Room enough for a timing line.
inline constexpr std::size_t kTimingLineRoom = 64;

/// Writes "HH:MM:SS<separator>mmm --> HH:MM:SS<separator>mmm" into `out`
/// (room for kTimingLineRoom bytes), hours of two digits or more; returns
/// its length.
std::size_t timing_line_into(CueMilliseconds start, CueMilliseconds end, char separator, char* out);

/// Writes the cue's timing line, its text's lines and the blank line that
/// ends it.
void write_subtitle_block(OutputFile& out, CueMilliseconds start, CueMilliseconds end,
                          char separator, std::string_view text);

}  // namespace qs
