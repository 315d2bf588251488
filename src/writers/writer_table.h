#pragma once
/// The writer table: the header, cue and trailer operations of each output.
#include "common/writer.h"

namespace qs {

/// The writer of an output format code, or nullptr when there is none.
const Writer* writer_for(float output_format);

}  // namespace qs
