// The SSA header reader: one pass over the whole script for the title, the
// author, the Timer speed and the end of the last event (the length of a
// RealText presentation). Like the SAMI reader it is a line scanner: every
// key is looked for anywhere in every line, events included, and its value
// is cut at a fixed offset; a later line overrides an earlier one.
#include <cmath>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "common/date.h"
#include "common/number.h"
#include "readers/derived_style.h"
#include "readers/readers.h"
#include "readers/ssa_event_line.h"

namespace qs {

namespace {

constexpr std::string_view kTitleKey = "title:";
constexpr std::string_view kAuthorKey = "original script:";
constexpr std::string_view kTimerKey = "timer:";

/// What the header keys of a run of lines set, each the last of its kind.
struct HeaderFindings {
  std::optional<Text> title;
  std::optional<Text> author;
  std::optional<float> timer;  // the speed factor
  std::optional<Text> end;     // the End field of the last event line
};

/// Reads the keys of `line` into `found`; `keep_end`: the End field of an
/// event line is kept as the last event's.
void read_header_keys(std::string_view line, HeaderFindings& found, bool keep_end) {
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
  // cannot hold the v4 key.
  bool v4_key_sought = false;
  std::size_t event_key = 1;
  if (!line.starts_with(kV4EventKeySpelt)) {
    event_key = ssa_event_key(line, 0);
    v4_key_sought = line.find('=') != std::string_view::npos;
  }
  // A line too short for its times fails here even when the v4 key stands
  // later in it: fewer commas follow that place still.
  SsaEventFields times{};
  if (event_key != 0) times = cut_ssa_event_times(line, event_key);

  // The colons of times of the usual shape follow digits, which no key has
  // before its colon: the search passes over them, whichever key the times
  // were cut from.
  std::size_t skip_from = 0;
  std::size_t skip_to = 0;
  if (event_key != 0 && times.clock_times) {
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
    // The script's Timer is a percentage; the state keeps the speed factor.
    found.timer = read_number(mid_text(line, static_cast<long>(m + kTimerKey.size()))) / 100;
  }
  if (places[kV4] != 0 && places[kV4] != event_key) {
    event_key = places[kV4];
    times = cut_ssa_event_times(line, event_key);
  }
  // Only a RealText output uses the times of the last event, its end alone.
  if (event_key != 0 && keep_end) {
    if (!found.end) found.end.emplace();
    found.end->assign(times.end);
  }
}

// The header pass reads a large script in this many parts side by side at
// most.
constexpr std::size_t kHeaderParts = 4;

/// The length of the presentation in seconds: the end of the last event,
/// at the script's speed, shifted by the offset.
void set_realtext_duration(ConversionState& state) {
  float duration = state.cue_end;
  if (state.ssa_timer > 0) duration = std::trunc(duration * state.ssa_timer);
  duration = duration / 1000;
  duration = duration + state.offset_seconds;
  state.duration_text = number_text(duration);
}

}  // namespace

void read_ssa_header(ConversionState& state) {
  const bool keep_end = state.output_format == format::kRealText;
  // Each part of the script is read for the keys it sets; the parts are
  // then taken in order, so that the last line holding a key sets it.
  std::vector<HeaderFindings> parts(kHeaderParts);
  const std::size_t count =
      state.files.scan_input_in_parts(kHeaderParts, [&](std::size_t part, LineReader& lines) {
        std::string_view line;
        while (!lines.at_end()) {
          lines.read_line(line);
          read_header_keys(line, parts[part], keep_end);
        }
      });
  for (std::size_t i = 0; i < count; ++i) {
    HeaderFindings& part = parts[i];
    if (part.title) state.title = std::move(*part.title);
    if (part.author) state.author = std::move(*part.author);
    if (part.timer) {
      state.ssa_timer = *part.timer;
      state.ssa_timer_from_input = true;
    }
    if (part.end) state.ssa_end_text = std::move(*part.end);
  }

  state.copyright = join_text({"(c) ", today_text()});
  // Only RealText output keeps the last event's times: its duration.
  if (keep_end) {
    parse_ssa_times(state);
    set_realtext_duration(state);
  }

  state.ssa_end_text.clear();
  state.ssa_start_text.clear();
  state.cue_end = 0;
  state.cue_start = 0;
  state.input_line = {};

  // The style of an SSA output comes from the style fields as for SAMI
  // input: an SSA script sets none of them, so these are the defaults.
  derive_ssa_style(state);
}

}  // namespace qs
