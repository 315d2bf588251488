// Whether an SSA script holds an event that shows text, for a conversion
// that wrote no cue: such a script lost its events (lines whose text the
// event stream cannot find, or every event shifted before the start), while
// one whose events are all blank converts to an output without cues as it
// should. A pass of its own, made only then.
#include "formats/ssa/ssa.h"
#include "formats/ssa/ssa_event_line.h"

namespace qs {

namespace {

/// Commas before the Text field of the layouts the event stream reads.
constexpr int kTextComma = 9;
/// Commas after the key of a line that holds Start and End.
constexpr int kTimesCommas = 3;

/// The text of the event line whose key is at 1-based `key`: after the
/// ninth comma from the key; in a line with fewer (a layout of fewer
/// fields, which the event stream reads as having no text) after its last
/// one, Text being the last field of every layout. Empty for a line
/// without its times.
std::string_view event_text(std::string_view line, std::size_t key) {
  std::size_t after = std::string_view::npos;
  std::size_t at = key - 1;
  int commas = 0;
  while (commas < kTextComma) {
    const std::size_t comma = line.find(',', at);
    if (comma == std::string_view::npos) break;
    after = comma + 1;
    at = after;
    ++commas;
  }
  if (commas < kTimesCommas) return {};
  return line.substr(after);
}

/// Whether `text` holds a byte that shows: outside the override blocks
/// ("{...}"), no blank, tab or break ("\N", "\n", "\h").
bool shows(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      const std::size_t close = text.find('}', i);
      if (close == std::string_view::npos) return true;
      i = close;
    } else if (c == '\\' && i + 1 < text.size() &&
               (text[i + 1] == 'N' || text[i + 1] == 'n' || text[i + 1] == 'h')) {
      ++i;
    } else if (c != ' ' && c != '\t') {
      return true;
    }
  }
  return false;
}

}  // namespace

bool ssa_shows_text(Files& files) {
  files.rewind_input();
  LineReader& input = files.input();
  std::string_view line;
  while (!input.at_end()) {
    input.read_line(line);
    std::size_t key = ssa_event_key(line);
    if (key == 0) {
      // A "Dialogue:" line set in by blanks or tabs, which the event stream
      // passes over.
      const std::size_t start = line.find_first_not_of(" \t");
      if (start == 0 || start == std::string_view::npos ||
          !starts_with_lower(line.substr(start), "dialogue:")) {
        continue;
      }
      key = start + 1;
    }
    if (shows(event_text(line, key))) return true;
  }
  return false;
}

}  // namespace qs
