// The SSA event stream over a whole file, handing each event to a sink that
// only checks it.
#include "formats/ssa/ssa.h"
#include "fuzz_support.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::check_stream(fuzzing::as_text(data, size), read_ssa_events);
  return 0;
}
