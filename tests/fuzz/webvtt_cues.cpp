// The WebVTT reader over a whole file: the header pass, then the cue
// stream and the times pass, handing each cue to a sink that only checks
// it; the times pass must give the stream's cues.
#include "formats/webvtt/webvtt.h"
#include "fuzz_support.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::check_reader(fuzzing::as_text(data, size), read_webvtt_header, read_webvtt_cues,
                        read_webvtt_cue_times, webvtt_shows_text);
  return 0;
}
