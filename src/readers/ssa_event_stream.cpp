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

bool is_digit_at(std::string_view text, std::size_t i) { return text[i] >= '0' && text[i] <= '9'; }

/// True when `text` begins "d:dd:dd.dd", digits and separators where every
/// script writer puts them.
bool has_clock_shape(std::string_view text) {
  if (text.size() < 10 || text[1] != ':' || text[4] != ':' || text[7] != '.') return false;
  for (const std::size_t i : {0U, 2U, 3U, 5U, 6U, 8U, 9U}) {
    if (!is_digit_at(text, i)) return false;
  }
  return true;
}

/// The whole number written by the digits from `i` to `i + count - 1`.
int digits_at(std::string_view text, std::size_t i, std::size_t count) {
  int value = 0;
  for (std::size_t k = i; k < i + count; ++k) value = value * 10 + (text[k] - '0');
  return value;
}

/// Milliseconds of an h:mm:ss.cc time text: the hours from its first
/// character alone, the minutes, seconds and hundredths from the two
/// characters after each separator. A missing separator (position 0) makes
/// its cut start at the first character.
float ssa_time(std::string_view text) {
  float h = 0, m = 0, s = 0, c = 0;
  if (has_clock_shape(text)) {
    // In this shape the separators the general rule seeks stand at 2, 5
    // and 8 (1-based), so its cuts are the digit pairs themselves (one
    // digit for the hours), and the number read from one or two digits
    // alone is their whole value.
    h = static_cast<float>(digits_at(text, 0, 1));
    m = static_cast<float>(digits_at(text, 2, 2));
    s = static_cast<float>(digits_at(text, 5, 2));
    c = static_cast<float>(digits_at(text, 8, 2));
  } else {
    const std::size_t p1 = find_text(text, ":");
    const std::size_t p2 = find_text(text, ":", p1 + 1);
    const std::size_t p3 = find_text(text, ".", p2 + 1);
    // compat: one hour digit, as the format was written: 10:00:00.00 reads
    // as one hour.
    h = number_at(text, 1, 1);
    m = number_at(text, p1 + 1, 2);
    s = number_at(text, p2 + 1, 2);
    c = number_at(text, p3 + 1, 2);
  }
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

void find_colon_keys(std::string_view line, std::span<const ColonKey> keys,
                     std::span<std::size_t> places) {
  // Each key's first match is found as find_colon_key finds it: the colons
  // are tried in order, each only for the keys not found yet, and a colon
  // that stands before a key's own colon cannot be that key's.
  std::size_t missing = keys.size();
  for (std::size_t i = 0; i < keys.size(); ++i) places[i] = 0;
  for (std::size_t at = line.find(':'); at != std::string_view::npos && missing > 0;
       at = line.find(':', at + 1)) {
    // Most colons (those of the times) follow a byte that no key has
    // before its colon: one look at that byte turns each key away.
    const char before = at > 0 ? lower_byte(line[at - 1]) : '\0';
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::size_t colon = keys[i].colon;
      if (places[i] != 0 || at < colon) continue;
      if (colon > 0 && keys[i].key[colon - 1] != before) continue;
      if (starts_with_lower(line.substr(at - colon), keys[i].key)) {
        places[i] = at - colon + 1;
        --missing;
      }
    }
  }
}

std::size_t ssa_event_key(std::string_view line) {
  return ssa_event_key(line, find_colon_key(line, kV4EventKey));
}

std::size_t ssa_event_key(std::string_view line, std::size_t v4_key) {
  if (v4_key != 0) return v4_key;
  return starts_with_lower(line, kEventKey) ? 1 : 0;
}

namespace {

/// The fields of `cut_ssa_event_line`, the text only when `with_text`: the
/// commas after the third are sought only for it.
SsaEventFields cut_fields(std::string_view line, std::size_t key, bool with_text) {
  // 1-based positions of the commas from the key on.
  std::size_t commas[kTextComma] = {};
  int found = 0;
  const int wanted = with_text ? kTextComma : 3;
  for (std::size_t at = line.find(',', key - 1); at != std::string_view::npos && found < wanted;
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

}  // namespace

SsaEventFields cut_ssa_event_line(std::string_view line, std::size_t key) {
  return cut_fields(line, key, true);
}

SsaEventFields cut_ssa_event_times(std::string_view line, std::size_t key) {
  return cut_fields(line, key, false);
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
  state.input_line = {};
  writer.write_trailer(state);
}

}  // namespace qs
