#include "formats/subtitle_cues.h"

#include <cmath>

#include "formats/cue_text.h"

namespace qs {

namespace {

/// The latest time written, some 27 million hours: a time read as larger
/// (or not a number) is written as this.
constexpr double kLatestMilliseconds = 1e14;

/// `ms` rounded to the nearest whole millisecond; 0 for a time at or
/// before 0.
CueMilliseconds whole_milliseconds(float ms) {
  const double value = static_cast<double>(ms);
  if (!(value > 0)) return 0;
  if (!(value < kLatestMilliseconds)) return static_cast<CueMilliseconds>(kLatestMilliseconds);
  return static_cast<CueMilliseconds>(std::round(value));
}

/// Writes `value` with at least `digits` digits (at most 20).
char* digits_into(CueMilliseconds value, int digits, char* out) {
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count < digits) reversed[count++] = '0';
  while (count > 0) *out++ = reversed[--count];
  return out;
}

/// Writes the two digits of `value` (below 100).
char* two_digits_into(unsigned value, char* out) {
  *out++ = static_cast<char>('0' + value / 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}

char* time_into(CueMilliseconds ms, char separator, char* out) {
  const CueMilliseconds hours = ms / 3600000;
  out = hours < 100 ? two_digits_into(static_cast<unsigned>(hours), out) : digits_into(hours, 2, out);
  const auto within_hour = static_cast<unsigned>(ms % 3600000);
  *out++ = ':';
  out = two_digits_into(within_hour / 60000, out);
  *out++ = ':';
  out = two_digits_into(within_hour / 1000 % 60, out);
  *out++ = separator;
  const unsigned fraction = within_hour % 1000;
  *out++ = static_cast<char>('0' + fraction / 100);
  return two_digits_into(fraction % 100, out);
}

}  // namespace

OutputTimes subtitle_output_times(const OutputJob& job, const Cue& cue) {
  OutputTimes times{cue.start, cue.end};
  const float offset = job.settings.offset_seconds;
  if (offset != 0) {
    const float shift = offset * 1000;
    times.start += shift;
    times.end += shift;
  }
  return times;
}

bool prepare_subtitle_cue(const OutputJob& job, const Cue& cue, TargetMarkup markup, Text& text,
                          CueMilliseconds& start, CueMilliseconds& end) {
  Cue timed = cue;
  timed.end = cue.end_time();
  const OutputTimes times = subtitle_output_times(job, timed);
  if (!(times.end > 0)) return false;
  // A caption that ends where the next starts, shifted to start before 0,
  // is not written, as the timed writers leave it.
  if (times.start < 0 && !cue.end_given) return false;
  start = whole_milliseconds(times.start);
  end = whole_milliseconds(times.end);
  if (end <= start) return false;
  translated_cue_text(cue, markup, job.script, text);
  return !text.empty();
}

std::size_t timing_line_into(CueMilliseconds start, CueMilliseconds end, char separator, char* out) {
  char* at = time_into(start, separator, out);
  for (const char c : std::string_view(" --> ")) *at++ = c;
  at = time_into(end, separator, at);
  return static_cast<std::size_t>(at - out);
}

void write_subtitle_block(OutputFile& out, CueMilliseconds start, CueMilliseconds end,
                          char separator, std::string_view text) {
  out.wrote(timing_line_into(start, end, separator, out.room(kTimingLineRoom)));
  out.end_line();
  for (std::size_t from = 0;;) {
    const std::size_t line_end = text.find('\n', from);
    if (line_end == std::string_view::npos) {
      out.write_line(text.substr(from));
      break;
    }
    out.write_line(text.substr(from, line_end - from));
    from = line_end + 1;
  }
  out.end_line();
}

}  // namespace qs
