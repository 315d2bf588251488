// The SAMI header and style reader over a whole file: the first byte chooses
// the output (which decides the colour form), the rest is the file.
#include "common/conversion_state.h"
#include "common/failure.h"
#include "fuzz_support.h"
#include "readers/readers.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzzing::FreshState fresh;
  ConversionState& state = fresh.state;
  state.input_format = format::kSami;
  state.output_format = static_cast<float>(data[0] % 4 + 1);
  fuzzing::open_bytes_as_input(fresh.files, fuzzing::as_text(data + 1, size - 1));
  try {
    read_sami_header(state);
  } catch (const Failure&) {
    return 0;
  }
  for (const Text* field : {&state.title, &state.author, &state.copyright, &state.text_align,
                            &state.font_family, &state.text_color, &state.ssa_font_name}) {
    fuzzing::require(field->size() <= kMaxTextLength, "header values are texts");
  }
  return 0;
}
