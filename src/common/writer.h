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
};

}  // namespace qs
