// The SSA event stream: every event line of the script becomes one cue, in
// file order, handed to the writer of the chosen output; every other line
// (sections, format and style lines, comments) is read and skipped. SSA
// gives every event its end.
//
// Two layouts of event lines are read. A v4 line holds "Dialogue: Marked="
// and its fields follow the key: Marked, Start, End, Style, Name, MarginL,
// MarginR, MarginV, Effect, Text. A v4+ line begins with "Dialogue:", after
// any blanks and tabs, and has Layer in place of Marked, the other nine
// fields in the same order. Both are cut by counting commas from the key,
// unless the Format line of the [Events] section orders the fields otherwise.
// A line whose first byte after blanks and tabs is ";" is a comment.

#include <algorithm>

#include "common/failure.h"
#include "common/number.h"
#include "formats/ssa/ssa.h"
#include "formats/ssa/ssa_event_line.h"

namespace qs {

namespace {

constexpr std::string_view kEventKey = "dialogue:";

/// The keys as scripts spell them: a line that begins so begins with the
/// key, so the exact comparison of these bytes spares the letter-case
/// comparison of the usual line.
constexpr std::string_view kEventKeySpelt = "Dialogue:";
static_assert(kEventKeySpelt.size() == kEventKey.size() && kV4EventKeySpelt.size() == kV4EventKey.size());

/// Fields of an event line: Start is the second, End the third, and the
/// text follows the ninth comma.
constexpr int kTextComma = 9;

/// The number read from the `length` characters that begin at 1-based
/// `from`.
float number_at(std::string_view text, std::size_t from, long length) {
  if (from - 1 >= text.size()) return read_number({});
  return read_number(text.substr(from - 1, static_cast<std::size_t>(length)));
}

bool is_digit_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i] - '0') <= 9;
}

/// True when `text` begins "d:dd:dd.dd", digits and separators where every
/// script writer puts them. Inline: it is tested twice in each pass for
/// every event line.
inline bool has_clock_shape(std::string_view text) {
  return text.size() >= 10 && text[1] == ':' && text[4] == ':' && text[7] == '.' &&
         is_digit_at(text, 0) && is_digit_at(text, 2) && is_digit_at(text, 3) &&
         is_digit_at(text, 5) && is_digit_at(text, 6) && is_digit_at(text, 8) &&
         is_digit_at(text, 9);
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
/// its cut start at the first character. A "-" before the time makes it
/// negative: a script shifted earlier than its video holds such times.
///
/// `clock_shape`: the caller knows that `text` has the usual shape
/// (`has_clock_shape`).
float ssa_time(std::string_view text, bool clock_shape = false) {
  float h = 0, m = 0, s = 0, c = 0;
  if (clock_shape || has_clock_shape(text)) {
    // In this shape the separators the general rule seeks stand at 2, 5
    // and 8 (1-based), so its cuts are the digit pairs themselves (one
    // digit for the hours), and the number read from one or two digits
    // alone is their whole value.
    h = static_cast<float>(digits_at(text, 0, 1));
    m = static_cast<float>(digits_at(text, 2, 2));
    s = static_cast<float>(digits_at(text, 5, 2));
    c = static_cast<float>(digits_at(text, 8, 2));
  } else if (!text.empty() && text[0] == '-') {
    // 0 - t, not -t: "-0:00:00.00" is 0 itself.
    return 0.0f - ssa_time(text.substr(1));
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

bool is_clock_text(std::string_view text) { return text.size() == 10 && has_clock_shape(text); }

void find_colon_keys(std::string_view line, std::span<const ColonKey> keys,
                     std::span<std::size_t> places, std::size_t skip_from,
                     std::size_t skip_to) {
  find_colon_keys(line, keys, bytes_before_colons(keys), places, skip_from, skip_to);
}

void find_colon_keys(std::string_view line, std::span<const ColonKey> keys,
                     const BytesBeforeColons& key_before, std::span<std::size_t> places,
                     std::size_t skip_from, std::size_t skip_to) {
  // Each key's first match is found as find_colon_key finds it: the colons
  // are tried in order, each only for the keys not found yet, and a colon
  // that stands before a key's own colon cannot be that key's.
  std::size_t missing = keys.size();
  for (std::size_t i = 0; i < keys.size(); ++i) places[i] = 0;

  const auto next_colon = [line, skip_from, skip_to](std::size_t from) {
    const std::size_t at = line.find(':', from);
    return at >= skip_from && at < skip_to ? line.find(':', skip_to) : at;
  };
  for (std::size_t at = next_colon(0); at != std::string_view::npos && missing > 0;
       at = next_colon(at + 1)) {
    // Most colons (those of the times) follow a byte that no key has
    // before its colon: one look at that byte turns them away, and each
    // key at a colon that passes it.
    if (at > 0 && !key_before[static_cast<unsigned char>(line[at - 1])]) continue;
    const char before = at > 0 ? lower_byte(line[at - 1]) : '\0';
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::size_t colon = keys[i].colon;
      if (places[i] != 0 || at < colon) continue;
      if (colon > 0 && keys[i].key[colon - 1] != before) continue;
      const std::string_view from_key = line.substr(at - colon);
      // The usual spelling lower-cased is the key itself.
      if ((!keys[i].spelt.empty() && from_key.starts_with(keys[i].spelt)) ||
          starts_with_lower(from_key, keys[i].key)) {
        places[i] = at - colon + 1;
        --missing;
      }
    }
  }
}

std::size_t ssa_event_key(std::string_view line) {
  // A line that begins with the v4 key holds it first at its start. The v4
  // key holds an "=": a line without one, such as every v4+ event line,
  // cannot hold it and is spared the look at each of its colons.
  if (line.starts_with(kV4EventKeySpelt)) return 1;
  const bool may_hold_v4_key = line.find('=') != std::string_view::npos;
  return ssa_event_key(line, may_hold_v4_key ? find_colon_key(line, kV4EventKey) : 0);
}

std::size_t ssa_event_key(std::string_view line, std::size_t v4_key) {
  // Most event lines begin with the key as scripts spell it: no comment.
  if (line.starts_with(kEventKeySpelt)) return v4_key != 0 ? v4_key : 1;
  // The indent of a line that begins with a blank, a tab or ";" (a comment,
  // whatever follows) is looked at; most lines begin otherwise.
  std::size_t at = 0;
  if (!line.empty() && (line[0] == ' ' || line[0] == '\t' || line[0] == ';')) {
    at = ssa_indent(line);
    if (at < line.size() && line[at] == ';') return 0;
  }
  if (v4_key != 0) return v4_key;
  const std::string_view from = line.substr(at);
  return from.starts_with(kEventKeySpelt) || starts_with_lower(from, kEventKey) ? at + 1 : 0;
}

SsaFieldOrder SsaFieldOrder::from_names(std::string_view names) {
  SsaFieldOrder order{-1, -1, -1, 0, false};
  for (int field = 0;; ++field) {
    const std::size_t comma = names.find(',');
    std::string_view name = names.substr(0, comma);
    const std::size_t first = ssa_indent(name);
    name.remove_prefix(first);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    const auto is = [name](std::string_view lower) {
      return name.size() == lower.size() && starts_with_lower(name, lower);
    };
    if (order.start < 0 && is("start")) order.start = field;
    if (order.end < 0 && is("end")) order.end = field;
    if (order.text < 0 && is("text")) order.text = field;
    order.count = field + 1;
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  order.usual = order.start == 1 && order.end == 2 && order.text == kTextComma &&
                order.count == kTextComma + 1;
  return order;
}

void SsaEventFormat::read_other(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // the byte-order mark
  line.remove_prefix(ssa_indent(line));
  if (line.starts_with('[')) {
    in_events_ = starts_with_lower(line, "[events]");
  } else if (in_events_ && starts_with_lower(line, "format:")) {
    order_ = SsaFieldOrder::from_names(line.substr(7));
  }
}

namespace {

/// True when a time of the usual shape stands at `at` with a comma right
/// after it. Such a time holds no comma, so that comma is the first one from
/// `at` on.
bool clock_field_at(std::string_view line, std::size_t at) {
  return at < line.size() && line.size() - at > 10 && has_clock_shape(line.substr(at)) &&
         line[at + 10] == ',';
}

/// The fields from Name to Effect as most event lines have them (no name,
/// zero margins, no effect), in the v4 and the v4+ spelling, each beginning
/// with the comma after Style, and the places of the five commas that
/// follow that one within it.
struct UsualMiddle {
  std::string_view text;
  std::size_t commas[5];
};
constexpr UsualMiddle kUsualMiddles[] = {
    {",,0000,0000,0000,,", {1, 6, 11, 16, 17}},
    {",,0,0,0,,", {1, 3, 5, 7, 8}},
};

/// True when `middle.commas` are exactly the places of the commas of
/// `middle.text` after its first byte, a comma too.
constexpr bool commas_listed(const UsualMiddle& middle) {
  std::size_t listed = 0;
  for (std::size_t i = 1; i < middle.text.size(); ++i) {
    if (middle.text[i] != ',') continue;
    if (listed == 5 || middle.commas[listed] != i) return false;
    ++listed;
  }
  return middle.text[0] == ',' && listed == 5;
}
static_assert(commas_listed(kUsualMiddles[0]) && commas_listed(kUsualMiddles[1]));

/// The fields of `cut_ssa_event_line`, the text only when `with_text`: the
/// commas after the third are sought only for it.
SsaEventFields cut_fields(std::string_view line, std::size_t key, bool with_text) {
  // 1-based positions of the commas from the key on.
  std::size_t commas[kTextComma] = {};
  int found = 0;
  // Set where the times are of the usual shape, each a whole field: then
  // they are cut at once.
  bool clock_times = false;
  const auto add_comma = [&](std::size_t at) { commas[found++] = at + 1; };
  // Seeks the commas after the last one found, up to the `up_to`th.
  const auto seek_commas = [&](int up_to) {
    while (found < up_to) {
      const std::size_t at = line.find(',', commas[found - 1]);
      if (at == std::string_view::npos) return;
      add_comma(at);
    }
  };
  if (const std::size_t first = line.find(',', key - 1); first != std::string_view::npos) {
    add_comma(first);
    // Start and End of the usual shape: their commas stand right after
    // them, the first ones after the first comma as the times hold none.
    clock_times = clock_field_at(line, first + 1) && clock_field_at(line, first + 12);
    if (clock_times) {
      add_comma(first + 11);
      add_comma(first + 22);
    }
    seek_commas(3);
  }
  // compat: Start and End cannot be cut without their commas; the line
  // fails as a text operation out of range.
  if (found < 3) throw Failure{failure::kBadArgument};

  if (with_text) {
    seek_commas(4);
    // After Style, the fields of most lines: where the line holds them as
    // they stand, their commas are the next five.
    if (found == 4) {
      const std::string_view after_style = line.substr(commas[3] - 1);
      for (const UsualMiddle& middle : kUsualMiddles) {
        if (!after_style.starts_with(middle.text)) continue;
        for (const std::size_t comma : middle.commas) commas[found++] = commas[3] + comma;
        break;
      }
    }
    seek_commas(kTextComma);
  }

  // The commas are 1-based positions: the field between two of them starts
  // at the left one's 0-based position plus one.
  const auto between = [line](std::size_t left, std::size_t right) {
    return line.substr(left, right - left - 1);
  };
  SsaEventFields fields{between(commas[0], commas[1]), between(commas[1], commas[2]), {},
                        clock_times};
  // A line too short to reach the text field has none.
  if (found == kTextComma) fields.text = line.substr(commas[kTextComma - 1]);
  return fields;
}

/// The fields of `cut_ssa_event_line(line, key, order)` for an order other
/// than the usual one, the text only when `with_text`.
SsaEventFields cut_ordered_fields(std::string_view line, std::size_t key,
                                  const SsaFieldOrder& order, bool with_text) {
  // No line can be cut without Start and End: each fails as one too short
  // for its times does.
  if (order.start < 0 || order.end < 0) throw Failure{failure::kBadArgument};
  // The first field begins after the key, where it stands, and its blanks.
  const std::string_view from_key = line.substr(key - 1);
  std::size_t begin = key - 1;
  if (starts_with_lower(from_key, kV4EventKey)) {
    begin += kV4EventKey.size();
  } else if (starts_with_lower(from_key, kEventKey)) {
    begin += kEventKey.size();
  }
  begin += ssa_indent(line.substr(begin));

  const int text = with_text ? order.text : -1;
  const int last_used = std::max(std::max(order.start, order.end), text);
  SsaEventFields fields;
  bool start_found = false;
  bool end_found = false;
  // Each field from the first on, up to the last one used: it begins at
  // `begin` and ends at the next comma (`closed`), or at the end of the line.
  for (int field = 0; field <= last_used; ++field) {
    const std::size_t comma = line.find(',', begin);
    const bool closed = comma != std::string_view::npos;
    const bool runs_on = field == order.count - 1;  // the last field of the order
    const std::string_view value =
        line.substr(begin, closed && !runs_on ? comma - begin : std::string_view::npos);
    const bool whole = closed || runs_on;
    if (field == order.start) {
      fields.start = value;
      start_found = whole;
    }
    if (field == order.end) {
      fields.end = value;
      end_found = whole;
    }
    if (field == text) fields.text = value;
    if (!closed) break;
    begin = comma + 1;
  }
  // A line without the commas of Start and End fails as one too short for
  // its times does.
  if (!start_found || !end_found) throw Failure{failure::kBadArgument};
  fields.clock_times = is_clock_text(fields.start) && is_clock_text(fields.end);
  return fields;
}

}  // namespace

SsaEventFields cut_ssa_event_line(std::string_view line, std::size_t key) {
  return cut_fields(line, key, true);
}

SsaEventFields cut_ssa_event_times(std::string_view line, std::size_t key) {
  return cut_fields(line, key, false);
}

SsaEventFields cut_ssa_event_line(std::string_view line, std::size_t key,
                                  const SsaFieldOrder& order) {
  return order.usual ? cut_fields(line, key, true) : cut_ordered_fields(line, key, order, true);
}

SsaEventFields cut_ssa_event_times(std::string_view line, std::size_t key,
                                   const SsaFieldOrder& order) {
  return order.usual ? cut_fields(line, key, false) : cut_ordered_fields(line, key, order, false);
}

SsaTimes parse_ssa_times(std::string_view start_text, std::string_view end_text) {
  return SsaTimes{ssa_time(start_text), ssa_time(end_text)};
}

SsaTimes parse_ssa_times(const SsaEventFields& fields) {
  return SsaTimes{ssa_time(fields.start, fields.clock_times), ssa_time(fields.end, fields.clock_times)};
}

namespace {

/// Every event line of the script as one cue, in file order, its fields
/// cut in the order of the [Events] Format line; with its text only when
/// `kWithText`.
template <bool kWithText>
void read_events(Files& files, CueSink& sink) {
  Cue cue;
  cue.end_given = true;
  cue.markup = Markup::kSsaOverrides;
  for_each_ssa_event_line(files, [&](std::string_view line, std::size_t key, const SsaFieldOrder& order) {
    const SsaEventFields fields =
        kWithText ? cut_ssa_event_line(line, key, order) : cut_ssa_event_times(line, key, order);
    cue.start = ssa_time(fields.start, fields.clock_times);
    cue.end = ssa_time(fields.end, fields.clock_times);
    cue.text = fields.text;
    sink.put(cue);
    return true;
  });
}

}  // namespace

void read_ssa_events(Files& files, CueSink& sink) { read_events<true>(files, sink); }

void read_ssa_event_times(Files& files, CueSink& sink) { read_events<false>(files, sink); }

}  // namespace qs
