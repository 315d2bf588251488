// Number reading: any text reads as a finite number, and the test of a typed
// answer never fails.
#include <cmath>

#include "common/number.h"
#include "fuzz_support.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzing::as_text(data, size);
  fuzzing::require(std::isfinite(read_number(text)), "a number read is finite");
  (void)is_number_answer(text);
  return 0;
}
