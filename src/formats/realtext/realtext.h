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

/// RealText output: the SMIL presentation, staged as "<stem>.sm0", and the
/// captions it plays, staged as "<stem>.r0"; the presentation is given its
/// final name first.
inline constexpr OutputFileName kRealTextOutputFiles[] = {{".sm0", ".smil", true},
                                                          {".r0", ".rt", false}};

/// The header step: stops (status 1) before anything is written when a
/// staging name or the RealText name is taken, then writes the whole SMIL
/// presentation and the RealText header, each under its staging name.
void write_realtext_header(const OutputJob& job);
bool write_realtext_cue(const OutputJob& job, const Cue& cue);
void write_realtext_trailer(const OutputJob& job);
/// The times of a cue as write_realtext_cue writes them: seconds, the
/// script's Timer applied, then the offset.
OutputTimes realtext_output_times(const OutputJob& job, const Cue& cue);
/// A caption of a timeline: a time line that clears the window and shows
/// `text`, without an end (the next caption ends it). True when `text` is
/// not empty.
bool write_realtext_timeline_line(const OutputJob& job, float seconds, std::string_view text);

/// The whole SMIL presentation, staged and closed at once.
void write_smil_presentation(const OutputJob& job);

}  // namespace qs
