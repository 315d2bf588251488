// The SSA event stream over a whole file, handing each event to a writer that
// only checks it.
#include "fuzz_support.h"
#include "readers/readers.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::check_stream(fuzzing::as_text(data, size), format::kSsa, read_ssa_events);
  return 0;
}
