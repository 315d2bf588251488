#pragma once
/// The event lines of an SSA script, as both SSA passes read them.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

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

/// The 1-based position of the key of an event line in `line`, letter case
/// ignored: where "dialogue: marked=" stands (a v4 event, found anywhere in
/// the line), else 1 for a line that begins with "dialogue:" (a v4+ event,
/// Layer first); 0 for any other line.
std::size_t ssa_event_key(std::string_view line);

/// `ssa_event_key(line)` for a caller that has looked for the v4 key
/// already: `v4_key` is `find_colon_key(line, kV4EventKey)`.
std::size_t ssa_event_key(std::string_view line, std::size_t v4_key);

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

/// The Start and End fields of `cut_ssa_event_line(line, key)`, with the
/// text left empty, for a reader that needs the times only.
SsaEventFields cut_ssa_event_times(std::string_view line, std::size_t key);

/// Times in milliseconds.
struct SsaTimes {
  float start;
  float end;
};

/// The SSA time texts `start_text` and `end_text` (h:mm:ss.cc) in
/// milliseconds.
SsaTimes parse_ssa_times(std::string_view start_text, std::string_view end_text);
/// The Start and End of `fields` in milliseconds, read as parse_ssa_times
/// reads them.
SsaTimes parse_ssa_times(const SsaEventFields& fields);

}  // namespace qs
