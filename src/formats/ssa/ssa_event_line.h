#pragma once
/// The event lines of an SSA script, as both SSA passes read them.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "common/files.h"
#include "common/text.h"

namespace qs {

/// The 1-based position of the first occurrence of `key`, which is lower
/// case and holds one ":", in `line` with A to Z read as a to z; 0 when
/// absent. Only the places of the line's colons are looked at.
std::size_t find_colon_key(std::string_view line, std::string_view key);

/// A key for `find_colon_keys`, with the place of its colon and, when
/// given, the key as scripts usually spell it (`key` with its capitals),
/// which is compared as it stands before the letter-case comparison.
struct ColonKey {
  constexpr ColonKey(std::string_view text, std::string_view spelt_as = {})
      : key(text), colon(text.find(':')), spelt(spelt_as) {}
  std::string_view key;
  std::size_t colon;
  std::string_view spelt;
};

/// The bytes that may stand before the colon of one of `keys`, in both
/// letter cases; every byte when a key's colon comes first.
using BytesBeforeColons = std::array<bool, 256>;
constexpr BytesBeforeColons bytes_before_colons(std::span<const ColonKey> keys) {
  BytesBeforeColons before{};
  for (const ColonKey& key : keys) {
    if (key.colon == 0) {
      before.fill(true);
      break;
    }
    const char c = key.key[key.colon - 1];
    before[static_cast<unsigned char>(c)] = true;
    if (c >= 'a' && c <= 'z') before[static_cast<unsigned char>(c - 'a' + 'A')] = true;
  }
  return before;
}

/// `find_colon_keys` for a caller that has set up `before`, which is
/// `bytes_before_colons(keys)`, once for many lines.
void find_colon_keys(std::string_view line, std::span<const ColonKey> keys,
                     const BytesBeforeColons& before, std::span<std::size_t> places,
                     std::size_t skip_from = 0, std::size_t skip_to = 0);

/// `places[i] = find_colon_key(line, keys[i].key)` for every key, in one
/// pass over the line's colons. The colons from `skip_from` up to before
/// `skip_to` (0-based) are not looked at: the caller knows that none of them
/// is a key's, as a digit stands before each.
void find_colon_keys(std::string_view line, std::span<const ColonKey> keys,
                     std::span<std::size_t> places, std::size_t skip_from = 0,
                     std::size_t skip_to = 0);

/// True when `text` is exactly a time of the usual h:mm:ss.cc shape: a
/// digit before each of its colons.
bool is_clock_text(std::string_view text);

/// The key of a v4 event line, found anywhere in a line, and its usual
/// spelling.
inline constexpr std::string_view kV4EventKey = "dialogue: marked=";
inline constexpr std::string_view kV4EventKeySpelt = "Dialogue: Marked=";

/// The 0-based place of the first byte of `line` that is neither a blank nor
/// a tab (the line's size when there is none).
inline std::size_t ssa_indent(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return at;
}

/// True for a comment line: its first byte after blanks and tabs is ";".
inline bool is_ssa_comment(std::string_view line) {
  if (line.empty() || (line[0] != ' ' && line[0] != '\t' && line[0] != ';')) return false;
  const std::size_t at = ssa_indent(line);
  return at < line.size() && line[at] == ';';
}

/// The 1-based position of the key of an event line in `line`, letter case
/// ignored: where "dialogue: marked=" stands (a v4 event, found anywhere in
/// the line), else where "dialogue:" begins the line after its blanks and
/// tabs (a v4+ event, Layer first); 0 for any other line, and for a comment
/// line whatever it holds.
std::size_t ssa_event_key(std::string_view line);

/// `ssa_event_key(line)` for a caller that has looked for the v4 key
/// already: `v4_key` is `find_colon_key(line, kV4EventKey)`.
std::size_t ssa_event_key(std::string_view line, std::size_t v4_key);

/// Where an event line holds the fields the readers use: the 0-based places
/// of Start, End and Text among the fields that follow its key, the first
/// of them beginning right after the key, as the Format line of the
/// script's [Events] section names them. Without that line the places are
/// those of both layouts' own order.
struct SsaFieldOrder {
  /// -1 where the Format line does not name the field.
  int start = 1;
  int end = 2;
  int text = 9;
  /// The number of fields the Format line names: the last of them runs to
  /// the end of the line, commas included.
  int count = 10;
  /// Set for the places of the layouts' own order (Text the tenth field and
  /// the last): the line is cut at its commas as counted from the key.
  bool usual = true;

  /// The order that the names of a Format line give (the text after its
  /// "Format:"), each name in any letter case, blanks and tabs around it
  /// ignored.
  static SsaFieldOrder from_names(std::string_view names);
};

/// Follows a script's sections, line by line, for the Format line of its
/// [Events] section: the field order of the event lines that come after
/// that line. The Format lines of other sections (the styles') do not count.
class SsaEventFormat {
 public:
  /// Reads `line`, which is not an event line.
  void read(std::string_view line) {
    // Only a line that begins with "[", "F", "f", a blank, a tab or the
    // byte-order mark is looked at further.
    const char first = line.empty() ? '\0' : line[0];
    if (first == '[' || first == 'F' || first == 'f' || first == ' ' || first == '\t' ||
        first == '\xEF') {
      read_other(line);
    }
  }
  const SsaFieldOrder& order() const { return order_; }

 private:
  void read_other(std::string_view line);
  bool in_events_ = false;
  SsaFieldOrder order_;
};

/// Reads the input from its first line and hands each event line to
/// `handler(line, key, order)`: the key's length (ssa_event_key) and the
/// field order of the [Events] Format line before it. `handler` returns
/// false to stop.
template <typename Handler>
void for_each_ssa_event_line(Files& files, Handler&& handler) {
  files.rewind_input();
  LineReader& input = files.input();
  SsaEventFormat format;
  std::string_view line;
  while (!input.at_end()) {
    input.read_line(line);
    const std::size_t key = ssa_event_key(line);
    if (key == 0) {
      format.read(line);
    } else if (!handler(line, key, format.order())) {
      return;
    }
  }
}

/// Views into the line the fields were cut from.
struct SsaEventFields {
  std::string_view start;
  std::string_view end;
  std::string_view text;
  /// True when Start and End are both times of the usual shape
  /// (`is_clock_text`).
  bool clock_times = false;
};

/// The Start, End and Text fields of the event line `line` whose key is at
/// `key`: the second and third fields counted from the key, and everything
/// after the ninth comma (commas in the text belong to it). A line with
/// fewer than nine commas after its key has an empty text; one with fewer
/// than three is failure 5.
SsaEventFields cut_ssa_event_line(std::string_view line, std::size_t key);

/// The same for the field order `order`. The first field begins after the
/// key and the blanks and tabs that follow it; each field ends at the next
/// comma, the last one of the order at the end of the line. A line without
/// the commas around Start and End (the last field needs none after it) is
/// failure 5, and so is every line when the order lacks Start or End; a
/// line that stops before Text, or an order without it, has an empty text.
SsaEventFields cut_ssa_event_line(std::string_view line, std::size_t key,
                                  const SsaFieldOrder& order);

/// The Start and End fields of `cut_ssa_event_line(line, key)`, with the
/// text left empty, for a reader that needs the times only.
SsaEventFields cut_ssa_event_times(std::string_view line, std::size_t key);
SsaEventFields cut_ssa_event_times(std::string_view line, std::size_t key,
                                   const SsaFieldOrder& order);

/// Times in milliseconds.
struct SsaTimes {
  float start;
  float end;
};

/// The SSA time texts `start_text` and `end_text` (h:mm:ss.cc, a leading
/// "-" before a time earlier than the video's start) in milliseconds.
SsaTimes parse_ssa_times(std::string_view start_text, std::string_view end_text);
/// The Start and End of `fields` in milliseconds, read as parse_ssa_times
/// reads them.
SsaTimes parse_ssa_times(const SsaEventFields& fields);

}  // namespace qs
