#pragma once
/// The operations of one output format: a header written once before the
/// captions, a cue written for each caption, and a trailer that closes and
/// names the output. The caption loops of the readers call them; the writers
/// provide them (writers/writer_table.h).
#include "common/conversion_state.h"

namespace qs {

struct Writer {
  float format;
  void (*write_header)(ConversionState&);
  void (*write_cue)(ConversionState&);
  void (*write_trailer)(ConversionState&);
  /// The translation of `cue_text` that write_cue makes first (none where
  /// null). It reads nothing but the cue text and settings that stay as
  /// they are through the captions, so a caption loop may make it ahead, on
  /// a copy of the state, and hand write_cue the text translated with
  /// `cue_text_translated` set.
  void (*translate_cue)(ConversionState&);
};

}  // namespace qs
