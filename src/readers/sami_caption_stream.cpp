// The SAMI caption stream: a pre-pass that finds the presentation length,
// and the stream that hands each SYNC caption to the chosen output's writer.
//
// A caption runs from a line holding "<sync start=" up to (not including)
// the next such line or the line holding "</body>"; its lines are joined
// with nothing between them. Only the caption being gathered is held.
#include "common/failure.h"
#include "common/number.h"
#include "common/text.h"
#include "readers/readers.h"
#include "translate/sync_value.h"

namespace qs {

namespace {

constexpr std::string_view kSyncKey = "<sync start=";
constexpr std::string_view kBodyEnd = "</body>";

/// 1-based position of the ">" that closes the tag starting at `tag`
/// (the first ">" at or after it), 0 when there is none.
std::size_t tag_end(std::string_view text, std::size_t tag) { return find_text(text, ">", tag); }

}  // namespace

void scan_sami_duration(ConversionState& state) {
  state.files.rewind_input();
  LineReader& input = state.files.input();
  Text last_start;
  while (!input.at_end()) {
    state.input_line = input.read_line();
    const Text low = lower_case(state.input_line);
    if (contains(low, kBodyEnd)) state.duration_text = last_start;
    if (contains(low, kSyncKey)) last_start = number_text(sami_sync_start(state.input_line) / 1000);
  }
  state.input_line.clear();
}

void read_sami_captions(ConversionState& state, const Writer& writer) {
  state.files.rewind_input();
  LineReader& input = state.files.input();

  // Seek the first caption; the header and anything before it are skipped.
  bool found_caption = false;
  while (!input.at_end()) {
    state.input_line = input.read_line();
    if (contains(lower_case(state.input_line), kSyncKey)) {
      found_caption = true;
      break;
    }
  }

  bool body_end = !found_caption;  // no caption at all: just the trailer
  while (!body_end) {
    state.cue_start = sami_sync_start(state.input_line);

    // Gather. compat: these reads make no end-of-file test, so a body that
    // never reaches "</body>" fails with 62 and its last caption is lost.
    Text text = state.input_line;
    for (;;) {
      state.input_line = input.read_line();
      const Text low = lower_case(state.input_line);
      if (contains(low, kBodyEnd)) {
        body_end = true;
        break;
      }
      if (contains(low, kSyncKey)) break;
      append_text(text, state.input_line);
    }

    // Emit: drop the leading SYNC tag and the paragraph tag.
    Text low = lower_case(text);
    if (const std::size_t s = find_text(low, kSyncKey); s != 0) {
      const std::size_t g = tag_end(text, s);
      if (g == 0) throw Failure{failure::kBadArgument};
      text = mid_text(text, static_cast<long>(g) + 1);
      low = lower_case(text);
    }
    if (const std::size_t p = find_text(low, "<p class="); p != 0) {
      if (const std::size_t g = tag_end(text, p); g != 0) text = mid_text(text, static_cast<long>(g) + 1);
    }
    state.cue_text = std::move(text);
    writer.write_cue(state);
    state.cue_text.clear();
    state.cue_start = 0;
  }

  writer.write_trailer(state);
}

}  // namespace qs
