// The SSA header reader over any bytes: it either fails with a failure of
// the program's own or leaves values that are texts. The first byte is not
// part of the script (the seeds keep it).
#include "common/failure.h"
#include "formats/ssa/ssa.h"
#include "fuzz_support.h"

using namespace qs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Files files;
  fuzzing::open_bytes_as_input(files, fuzzing::as_text(data + 1, size - 1));
  ScriptInfo script;
  try {
    read_ssa_header(files, script);
  } catch (const Failure&) {
    return 0;
  }
  for (const Text* field : {&script.title, &script.author, &script.copyright}) {
    fuzzing::require(field->size() <= kMaxTextLength, "header values are texts");
  }
  fuzzing::require(script.last_event_end.has_value(), "the header pass finds the last event's end");
  return 0;
}
