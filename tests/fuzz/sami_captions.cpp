// The SAMI caption stream over a whole file: the pre-pass, then the stream,
// handing each caption to a writer that only checks it.
#include "fuzz_support.h"
#include "readers/readers.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::check_stream(fuzzing::as_text(data, size), format::kSami,
                        [](ConversionState& state, const Writer& writer) {
                          scan_sami_duration(state);
                          read_sami_captions(state, writer);
                        });
  return 0;
}
