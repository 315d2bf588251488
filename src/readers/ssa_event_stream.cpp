// The SSA event stream: every event line of the script becomes one cue, in
// file order, handed to the writer of the chosen output; every other line
// (sections, format and style lines, comments) is read and skipped.
//
// Two layouts of event lines are read. A v4 line holds "Dialogue: Marked="
// and its fields follow the key: Marked, Start, End, Style, Name, MarginL,
// MarginR, MarginV, Effect, Text. A v4+ line begins with "Dialogue:" and has
// Layer in place of Marked, the other nine fields in the same order. Both
// are cut by counting commas from the key.
#include "common/failure.h"
#include "common/number.h"
#include "readers/readers.h"
#include "readers/ssa_event_line.h"

namespace qs {

namespace {

constexpr std::string_view kV4Key = "dialogue: marked=";
constexpr std::string_view kEventKey = "dialogue:";

/// Fields of an event line: Start is the second, End the third, and the
/// text follows the ninth comma.
constexpr int kTextComma = 9;

/// The number read from the `length` characters that begin at 1-based
/// `from`.
float number_at(std::string_view text, std::size_t from, long length) {
  if (from - 1 >= text.size()) return read_number({});
  return read_number(text.substr(from - 1, static_cast<std::size_t>(length)));
}

/// Milliseconds of an h:mm:ss.cc time text: the hours from its first
/// character alone, the minutes, seconds and hundredths from the two
/// characters after each separator. A missing separator (position 0) makes
/// its cut start at the first character.
float ssa_time(std::string_view text) {
  const std::size_t p1 = find_text(text, ":");
  const std::size_t p2 = find_text(text, ":", p1 + 1);
  const std::size_t p3 = find_text(text, ".", p2 + 1);
  // compat: one hour digit, as the format was written: 10:00:00.00 reads
  // as one hour.
  const float h = number_at(text, 1, 1);
  const float m = number_at(text, p1 + 1, 2);
  const float s = number_at(text, p2 + 1, 2);
  const float c = number_at(text, p3 + 1, 2);
  // compat: 32-bit arithmetic, one step at a time, in this order.
  float time = h * 60.0f;
  time = time * 60.0f;
  const float minutes = m * 60.0f;
  time = time + minutes;
  time = time + s;
  time = time * 1000.0f;
  const float hundredths = c * 10.0f;
  return time + hundredths;
}

}  // namespace

std::size_t find_colon_key(std::string_view line, std::string_view key) {
  // The first colon at which the key matches is that of its first
  // occurrence, as the colon stands at the same place in every occurrence.
  const std::size_t colon = key.find(':');
  for (std::size_t at = line.find(':', colon); at != std::string_view::npos; at = line.find(':', at + 1)) {
    if (starts_with_lower(line.substr(at - colon), key)) return at - colon + 1;
  }
  return 0;
}

std::size_t ssa_event_key(std::string_view line) {
  if (const std::size_t at = find_colon_key(line, kV4Key)) return at;
  return starts_with_lower(line, kEventKey) ? 1 : 0;
}

SsaEventFields cut_ssa_event_line(std::string_view line, std::size_t key) {
  // 1-based positions of the commas from the key on.
  std::size_t commas[kTextComma] = {};
  int found = 0;
  for (std::size_t at = line.find(',', key - 1); at != std::string_view::npos && found < kTextComma;
       at = line.find(',', at + 1)) {
    commas[found++] = at + 1;
  }
  // compat: Start and End cannot be cut without their commas; the line
  // fails as a text operation out of range.
  if (found < 3) throw Failure{failure::kBadArgument};

  // The commas are 1-based positions: the field between two of them starts
  // at the left one's 0-based position plus one.
  const auto between = [line](std::size_t left, std::size_t right) {
    return line.substr(left, right - left - 1);
  };
  SsaEventFields fields{between(commas[0], commas[1]), between(commas[1], commas[2]), {}};
  // A line too short to reach the text field has none.
  if (found == kTextComma) fields.text = line.substr(commas[kTextComma - 1]);
  return fields;
}

void parse_ssa_times(ConversionState& state) {
  state.cue_start = ssa_time(state.ssa_start_text);
  state.cue_end = ssa_time(state.ssa_end_text);
}

void read_ssa_events(ConversionState& state, const Writer& writer) {
  state.files.rewind_input();
  LineReader& input = state.files.input();
  while (!input.at_end()) {
    input.read_line(state.input_line);
    const std::size_t key = ssa_event_key(state.input_line);
    if (key == 0) continue;

    const SsaEventFields fields = cut_ssa_event_line(state.input_line, key);
    state.ssa_start_text.assign(fields.start);
    state.ssa_end_text.assign(fields.end);
    state.cue_text.assign(fields.text);
    parse_ssa_times(state);
    writer.write_cue(state);
    state.cue_text.clear();
    state.cue_start = 0;
    state.cue_end = 0;
  }
  state.input_line.clear();
  writer.write_trailer(state);
}

}  // namespace qs
