// Clock text: every float of milliseconds, from the fuzzer's bytes four at a
// time, gives an h:mm:ss.cc text.
#include <bit>
#include <cstring>

#include "fuzz_support.h"
#include "translate/translate.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    std::uint32_t bits;
    std::memcpy(&bits, data + at, 4);
    const Text t = format_time_text(std::bit_cast<float>(bits));
    const std::size_t colon = t.find(':');
    fuzzing::require(colon != Text::npos && colon > 0, "clock text has hours");
    fuzzing::require(t.size() == colon + 9 && t[colon + 3] == ':' && t[colon + 6] == '.',
                     "clock text ends in :mm:ss.cc");
  }
  return 0;
}
