// Placeholder: being written.
#include "writers/writers.h"
namespace qs {
void write_ssa_header(ConversionState&) {}
void write_ssa_cue(ConversionState&) {}
void write_ssa_trailer(ConversionState&) {}
}  // namespace qs
