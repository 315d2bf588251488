// The SAMI header and style reader over any bytes: it either fails with a
// failure of the program's own or leaves values that are texts. The first
// byte is not part of the script (the seeds keep it).
#include "common/failure.h"
#include "formats/sami/sami.h"
#include "fuzz_support.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Files files;
  fuzzing::open_bytes_as_input(files, fuzzing::as_text(data + 1, size - 1));
  ScriptInfo script;
  try {
    read_sami_header(files, {}, script);
  } catch (const Failure&) {
    return 0;
  }
  for (const Text* field : {&script.title, &script.author, &script.copyright, &script.text_align,
                            &script.font_family, &script.text_color}) {
    fuzzing::require(field->size() <= kMaxTextLength, "header values are texts");
  }
  return 0;
}
