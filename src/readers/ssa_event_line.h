#pragma once
/// The event lines of an SSA script, as both SSA passes read them.
#include <string_view>

#include "common/text.h"

namespace qs {

/// The 1-based position of the first occurrence of `key`, which is lower
/// case and holds one ":", in `line` with A to Z read as a to z; 0 when
/// absent. Only the places of the line's colons are looked at.
std::size_t find_colon_key(std::string_view line, std::string_view key);

/// The 1-based position of the key of an event line in `line`, letter case
/// ignored: where "dialogue: marked=" stands (a v4 event, found anywhere in
/// the line), else 1 for a line that begins with "dialogue:" (a v4+ event,
/// Layer first); 0 for any other line.
std::size_t ssa_event_key(std::string_view line);

/// Views into the line the fields were cut from.
struct SsaEventFields {
  std::string_view start;
  std::string_view end;
  std::string_view text;
};

/// The Start, End and Text fields of the event line `line` whose key is at
/// `key`: the second and third fields counted from the key, and everything
/// after the ninth comma (commas in the text belong to it). A line with
/// fewer than nine commas after its key has an empty text; one with fewer
/// than three is failure 5.
SsaEventFields cut_ssa_event_line(std::string_view line, std::size_t key);

}  // namespace qs
