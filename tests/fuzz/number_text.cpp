// Number text: every float, from the fuzzer's bytes four at a time, gives a
// short text that reads back as the same value to seven digits.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "common/number.h"
#include "fuzz_support.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    std::uint32_t bits;
    std::memcpy(&bits, data + at, 4);
    const float value = std::bit_cast<float>(bits);
    const Text text = number_text(value);
    fuzzing::require(!text.empty() && text.size() <= 14, "number text is 1 to 14 bytes");
    fuzzing::require(text.find_first_not_of("0123456789.-+E") == Text::npos,
                     "number text holds only digits, point, signs and E");
    const Text bare = number_text_bare(value);
    fuzzing::require(bare == text || bare == " " + text, "bare text is the text, maybe after a blank");
    if (!std::isfinite(value)) continue;
    const float back = read_number(text);
    const float tolerance = std::max(std::fabs(value) * 1e-6f, 2e-45f);
    fuzzing::require(std::fabs(back - value) <= tolerance, "number text reads back");
  }
  return 0;
}
