#pragma once
/// RealText (".rt") with its SMIL presentation (".smil"): recognised as
/// input and refused; written as output.
#include <string_view>

#include "formats/format_table.h"

namespace qs {

/// The content test: a line holding "<time begin=" or "<smil>".
bool recognises_realtext(std::string_view lowered_line);

/// The height of the text region below the video.
inline constexpr float kTextRegionHeight = 30;

/// The header step: stops (status 1) before anything is written when the
/// staging name or the RealText name is taken, then writes the whole SMIL
/// presentation (staged, like every output) and the RealText header (under
/// its final name).
void write_realtext_header(const OutputJob& job);
void write_realtext_cue(const OutputJob& job, const Cue& cue);
void write_realtext_trailer(const OutputJob& job);
/// The times of a cue as write_realtext_cue writes them: seconds, the
/// script's Timer applied, then the offset.
OutputTimes realtext_output_times(const OutputJob& job, const Cue& cue);
/// A caption of a timeline: a time line that clears the window and shows
/// `text`, without an end (the next caption ends it).
void write_realtext_timeline_line(const OutputJob& job, float seconds, std::string_view text);

/// The whole SMIL presentation, staged and closed at once.
void write_smil_presentation(const OutputJob& job);

}  // namespace qs
