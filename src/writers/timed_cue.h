#pragma once
/// The cue steps that the SSA and JACOsub writers share: translate the
/// caption, take its end time (SAMI input) and decide whether it is written.
#include "common/conversion_state.h"

namespace qs {

/// Translates `cue_text` into the markup of `output_format` (unless
/// `cue_text_translated`); for SAMI input
/// sets `cue_end` from the SYNC tag on `input_line` (five seconds after the
/// start when the line holds the body end instead) and blanks a "&nbsp;"
/// caption. Returns false, with `cue_start` set to 0, when the cue is not
/// to be written: a negative start or an empty text.
bool prepare_timed_cue(ConversionState& state);

}  // namespace qs
