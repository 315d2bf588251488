// Placeholder: being written.
#include "writers/writers.h"
namespace qs {
void write_jacosub_header(ConversionState&) {}
void write_jacosub_cue(ConversionState&) {}
void write_jacosub_trailer(ConversionState&) {}
}  // namespace qs
