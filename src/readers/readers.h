#pragma once
/// Input readers: header readers and the caption loops that hand each
/// caption to the cue writer of the chosen output. Each pass reads the open
/// input (the file that detection examined) from its first line.
#include <string_view>

#include "common/writer.h"

namespace qs {

/// Reads title, author, copyright and the style sheet of the SAMI input.
void read_sami_header(ConversionState& state);
/// Pre-pass: `duration_text` = start (seconds) of the last caption before
/// the body end.
void scan_sami_duration(ConversionState& state);
/// The caption stream: hands each SYNC caption as one cue to the cue writer
/// of `writer`, then runs its trailer.
void read_sami_captions(ConversionState& state, const Writer& writer);

/// Reads title, author, Timer and the end of the last event of the SSA
/// input; stamps the copyright with today's date; for RealText output sets
/// `duration_text`; derives the style values of an SSA output.
void read_ssa_header(ConversionState& state);
/// The event stream: hands each event line (v4 "Dialogue: Marked=" and v4+
/// "Dialogue:" lines) as one cue to the cue writer of `writer`, then runs
/// its trailer.
void read_ssa_events(ConversionState& state, const Writer& writer);
/// `cue_start` and `cue_end` = the SSA time texts `ssa_start_text` and
/// `ssa_end_text` (h:mm:ss.cc) in milliseconds.
void parse_ssa_times(ConversionState& state);

}  // namespace qs
