// Whether an SSA script holds an event that shows text, for a conversion
// that wrote no cue: such a script lost its events (lines whose text the
// event stream cannot find, or every event shifted before the start), while
// one whose events are all blank converts to an output without cues as it
// should. A pass of its own, made only then. Its event lines are the event
// stream's (a v4+ line set in by blanks or tabs too, no comment line), and
// the Format line of the [Events] section tells where their Text is.
#include "common/failure.h"
#include "formats/ssa/ssa.h"
#include "formats/ssa/ssa_event_line.h"
#include "translate/translate.h"

namespace qs {

namespace {

/// Commas before the Text field of the layouts' own order.
constexpr int kTextComma = 9;
/// Commas after the key of a line that holds Start and End.
constexpr int kTimesCommas = 3;

/// The text of the event line whose key is at 1-based `key`, in the
/// layouts' own order: after the ninth comma from the key; in a line with
/// fewer (a layout of fewer fields, which the event stream reads as having
/// no text) after its last one, Text being the last field of every layout.
/// Empty for a line without its times.
std::string_view usual_event_text(std::string_view line, std::size_t key) {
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

/// The same in the order of a Format line: the fields begin after the key
/// and its blanks, each up to the next comma, the last of the order up to
/// the end of the line. A line that stops before its Text has it in its
/// last field, when that comes after Start and End. Empty for an order
/// without Start, End or Text.
std::string_view ordered_event_text(std::string_view line, std::size_t key,
                                    const SsaFieldOrder& order) {
  if (order.start < 0 || order.end < 0 || order.text < 0) return {};
  std::size_t begin = key - 1;
  const std::string_view from_key = line.substr(begin);
  if (starts_with_lower(from_key, kV4EventKey)) {
    begin += kV4EventKey.size();
  } else if (starts_with_lower(from_key, "dialogue:")) {
    begin += std::string_view("dialogue:").size();
  }
  begin += ssa_indent(line.substr(begin));
  int field = 0;
  for (;; ++field) {
    const std::size_t comma = line.find(',', begin);
    if (field == order.text) {
      const bool runs_on = field == order.count - 1 || comma == std::string_view::npos;
      return line.substr(begin, runs_on ? std::string_view::npos : comma - begin);
    }
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  if (field > order.start && field > order.end) return line.substr(begin);
  return {};
}


}  // namespace

bool ssa_text_shows(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      const std::size_t close = text.find('}', i);
      if (close == std::string_view::npos) return i + 1 == text.size() || text[i + 1] != '\\';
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

bool ssa_shows_text(Files& files) {
  Text text;  // an event's text, its drawings removed
  bool shows = false;
  for_each_ssa_event_line(files, [&](std::string_view line, std::size_t key, const SsaFieldOrder& order) {
    text.assign(order.usual ? usual_event_text(line, key) : ordered_event_text(line, key, order));
    try {
      remove_ssa_drawings(text);
    } catch (const Failure&) {
      // A text too long to take counts as shown, as the timed writers'
      // look counts it.
      shows = true;
      return false;
    }
    shows = ssa_text_shows(text);
    return !shows;
  });
  return shows;
}

}  // namespace qs
