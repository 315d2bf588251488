// The SSA header reader: one pass over the whole script for the title, the
// author, the Timer speed, the play resolution, the end of the last event
// (the length of a presentation) and whether the events follow one another.
// Like the SAMI reader it is a line scanner: every key is looked for
// anywhere in every line, events included (the play resolution's at the
// start of a line only), and its value is cut at a fixed offset; a later
// line overrides an earlier one.
#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <span>

#include "common/date.h"
#include "common/number.h"
#include "formats/ssa/ssa.h"
#include "formats/ssa/ssa_event_line.h"

namespace qs {

namespace {

constexpr std::string_view kTitleKey = "title:";
constexpr std::string_view kAuthorKey = "original script:";
constexpr std::string_view kTimerKey = "timer:";
constexpr std::string_view kPlayResXKey = "playresx:";
constexpr std::string_view kPlayResYKey = "playresy:";

/// Whether every event starts at or after the start and the end of each
/// one before it, found event by event.
class SequenceCheck {
 public:
  bool in_sequence() const { return in_sequence_; }

  void see(const SsaEventFields& times) {
    if (!in_sequence_) return;
    if (by_key_ && times.clock_times && has_order_key(times.start.data()) &&
        has_order_key(times.end.data())) {
      // Times of the usual shape are compared by their order keys: their
      // milliseconds, read from them, are in the same order or equal.
      const std::uint64_t start = order_key(times.start.data());
      const std::uint64_t end = order_key(times.end.data());
      in_sequence_ = start >= latest_key_;
      latest_key_ = std::max(latest_key_, std::max(start, end));
      return;
    }
    if (by_key_) {
      // The first time of another shape, or minutes or seconds past 59:
      // the times are read from here on.
      latest_ = latest_key_ != 0 ? key_milliseconds(latest_key_)
                                 : -std::numeric_limits<float>::infinity();
      by_key_ = false;
    }
    const SsaTimes parsed = parse_ssa_times(times);
    in_sequence_ = parsed.start >= latest_;
    latest_ = std::max({latest_, parsed.start, parsed.end});
  }

 private:
  /// Whether a time of the usual shape, d:dd:dd.dd, is in the order of
  /// its text: its minutes and seconds are below 60.
  static bool has_order_key(const char* text) { return text[2] <= '5' && text[5] <= '5'; }
  /// A key in the order of such a time, never 0: the hour digit, then the
  /// eight bytes from the minutes on as one big-endian number, whose first
  /// half byte gives way to it (it is that of the tens of minutes, a digit:
  /// always 3).
  static std::uint64_t order_key(const char* text) {
    std::uint64_t rest = 0;
    std::memcpy(&rest, text + 2, sizeof rest);
    if constexpr (std::endian::native == std::endian::little) rest = __builtin_bswap64(rest);
    return (static_cast<std::uint64_t>(text[0] - '0') << 60) | (rest & kRest);
  }
  /// The milliseconds of the time whose order key is `key`, read from its
  /// text.
  static float key_milliseconds(std::uint64_t key) {
    char text[10] = {static_cast<char>('0' + (key >> 60)), ':'};
    std::uint64_t rest = (key & kRest) | (std::uint64_t{'0'} << 56);
    if constexpr (std::endian::native == std::endian::little) rest = __builtin_bswap64(rest);
    std::memcpy(text + 2, &rest, sizeof rest);
    return parse_ssa_times(std::string_view(text, sizeof text), {}).start;
  }
  static constexpr std::uint64_t kRest = 0x0FFF'FFFF'FFFF'FFFF;

  bool in_sequence_ = true;
  // The latest start or end so far: its order key while every event's
  // times have had the usual shape (0 before any), then its milliseconds.
  bool by_key_ = true;
  std::uint64_t latest_key_ = 0;
  float latest_ = 0;
};

/// What the header keys of a run of lines set, each the last of its kind.
struct HeaderFindings {
  std::optional<Text> title;
  std::optional<Text> author;
  std::optional<float> timer;  // the speed factor
  std::optional<Text> end;     // the End field of the last event line
  float play_res_x = 0;
  float play_res_y = 0;
  SequenceCheck sequence;
};

/// The play resolution keys, which count at the start of a line only, as
/// the script's information lines have them: a line that begins with "p" is
/// looked at, so an event line costs one look at its first byte.
void read_play_res(std::string_view line, HeaderFindings& found) {
  if (line.empty() || (line[0] != 'p' && line[0] != 'P')) return;
  if (starts_with_lower(line, kPlayResXKey)) {
    found.play_res_x = read_number(line.substr(kPlayResXKey.size()));
  } else if (starts_with_lower(line, kPlayResYKey)) {
    found.play_res_y = read_number(line.substr(kPlayResYKey.size()));
  }
}

/// Reads the keys of `line` into `found`; the End field of an event line,
/// cut in the order that `format` has found, is kept as the last event's.
void read_header_keys(std::string_view line, HeaderFindings& found, SsaEventFormat& format) {
  // compat: the keys count wherever they stand, so a dialogue text such as
  // "Subtitle: none" sets the title too.
  static constexpr ColonKey kKeys[] = {kTitleKey, kAuthorKey, kTimerKey,
                                       {kV4EventKey, kV4EventKeySpelt}};
  constexpr std::size_t kV4 = 3;
  static constexpr BytesBeforeColons kBefore = bytes_before_colons(std::span(kKeys).first(kV4));
  static constexpr BytesBeforeColons kBeforeWithV4 = bytes_before_colons(kKeys);
  std::size_t places[std::size(kKeys)] = {};

  // The event key where the start of the line tells it: a line that begins
  // with the v4 key holds it first there, and one that begins with
  // "dialogue:" has its key there unless it holds the v4 key further on,
  // which is then looked for with the other keys. A line without an "="
  // cannot hold the v4 key, and a comment line holds no event.
  bool v4_key_sought = false;
  std::size_t event_key = 1;
  if (!line.starts_with(kV4EventKeySpelt)) {
    event_key = ssa_event_key(line, 0);
    v4_key_sought = line.find('=') != std::string_view::npos && !is_ssa_comment(line);
  }
  // A line too short for its times fails here even when the v4 key stands
  // later in it: fewer commas follow that place still.
  const SsaFieldOrder& order = format.order();
  SsaEventFields times{};
  if (event_key != 0) times = cut_ssa_event_times(line, event_key, order);

  // The colons of times of the usual shape follow digits, which no key has
  // before its colon: the search passes over them, whichever key the times
  // were cut from, where End follows Start (as it does in the usual order).
  std::size_t skip_from = 0;
  std::size_t skip_to = 0;
  if (event_key != 0 && times.clock_times &&
      times.end.data() == times.start.data() + times.start.size() + 1) {
    skip_from = static_cast<std::size_t>(times.start.data() - line.data());
    skip_to = static_cast<std::size_t>(times.end.data() + times.end.size() - line.data());
  }
  find_colon_keys(line, std::span(kKeys).first(v4_key_sought ? std::size(kKeys) : kV4),
                  v4_key_sought ? kBeforeWithV4 : kBefore, places, skip_from, skip_to);

  if (const std::size_t t = places[0]) {
    // The character after the colon is skipped unseen: it is normally the
    // blank of "Title: ".
    found.title = mid_text(line, static_cast<long>(t + kTitleKey.size()) + 1);
  }
  if (const std::size_t o = places[1]) {
    // Everything after the colon, its blank included.
    found.author = mid_text(line, static_cast<long>(o + kAuthorKey.size()));
  }
  if (const std::size_t m = places[2]) {
    // The script's Timer is a percentage; the script's information keeps the speed factor.
    found.timer = read_number(mid_text(line, static_cast<long>(m + kTimerKey.size()))) / 100;
  }
  if (places[kV4] != 0 && places[kV4] != event_key) {
    event_key = places[kV4];
    times = cut_ssa_event_times(line, event_key, order);
  }
  if (event_key != 0) {
    if (!found.end) found.end.emplace();
    found.end->assign(times.end);
    found.sequence.see(times);
  } else {
    format.read(line);
  }
}

}  // namespace

void read_ssa_header(Files& files, ScriptInfo& script) {
  files.rewind_input();
  LineReader& input = files.input();
  HeaderFindings found;
  SsaEventFormat format;
  std::string_view line;
  while (!input.at_end()) {
    input.read_line(line);
    read_header_keys(line, found, format);
    read_play_res(line, found);
  }
  if (found.title) script.title = std::move(*found.title);
  if (found.author) script.author = std::move(*found.author);
  script.timer_factor = found.timer;
  script.play_res_x = found.play_res_x;
  script.play_res_y = found.play_res_y;
  script.cues_in_sequence = found.sequence.in_sequence();
  script.copyright = join_text({"(c) ", today_text()});
  script.last_event_end = parse_ssa_times({}, found.end ? std::string_view(*found.end) : "").end;
}

bool recognises_ssa(std::string_view lowered_line) {
  return contains(lowered_line, "[script info]");
}

unsigned ssa_fallback_marks(std::string_view lowered_line) {
  const unsigned section = contains(lowered_line, "[events]") ? 1U : 0U;
  return section | (ssa_event_key(lowered_line) != 0 ? 2U : 0U);
}

}  // namespace qs
