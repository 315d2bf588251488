// The SAMI passes over a whole file: the header pass (which finds the
// length), the length settled, then the stream, handing each caption to a
// sink that only checks it.
#include "formats/sami/sami.h"
#include "fuzz_support.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::check_stream(fuzzing::as_text(data, size), [](Files& files, CueSink& sink) {
    ScriptInfo script;
    read_sami_header(files, {}, script);
    settle_sami_length(files, script);
    read_sami_captions(files, {}, sink);
  });
  return 0;
}
