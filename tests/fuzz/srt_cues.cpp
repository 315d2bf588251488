// The SubRip reader over a whole file: the header pass, then the cue
// stream and the times pass, handing each cue to a sink that only checks
// it; the times pass must give the stream's cues.
#include "formats/srt/srt.h"
#include "fuzz_support.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::check_reader(fuzzing::as_text(data, size), read_srt_header, read_srt_cues,
                        read_srt_cue_times, srt_shows_text);
  return 0;
}
