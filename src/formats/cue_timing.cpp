// The timing line of SubRip and WebVTT cues, read into whole milliseconds.
#include "formats/cue_timing.h"

namespace qs {

namespace {

/// Hours past this make no time of a film; a line that gives them is no
/// timing line (and the milliseconds stay far within 64 bits).
constexpr std::int64_t kMostHours = 999'999'999;

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

/// Reads the digits at `at` on, one at least and at most `most` of them
/// (any count when 0), as a number up to kMostHours; false otherwise.
bool read_digits(std::string_view line, std::size_t& at, std::size_t most, std::int64_t& value) {
  const std::size_t from = at;
  value = 0;
  while (at < line.size() && is_digit(line[at])) {
    value = value * 10 + (line[at] - '0');
    ++at;
    if (value > kMostHours || (most != 0 && at - from > most)) return false;
  }
  return at > from;
}

void skip_blanks(std::string_view line, std::size_t& at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
}

/// Reads a time of the usual shape at `at` on, "HH:MM:SS,mmm" or
/// "HH:MM:SS.mmm" with no further digit, at its fixed places: what the
/// general rule below reads of it, in a few steps. False for any other
/// shape, which the general rule then reads.
bool read_usual_time(std::string_view line, std::size_t& at, TimingStyle style, std::int64_t& ms) {
  if (line.size() - at < 12) return false;
  const char* const p = line.data() + at;
  const char separator = p[8];
  if (p[2] != ':' || p[5] != ':' ||
      (separator != '.' && (style == TimingStyle::kWebVtt || separator != ','))) {
    return false;
  }
  if (line.size() - at > 12 && is_digit(p[12])) return false;
  // Each digit's value, or one above 9 for a byte that is none.
  const auto digit = [p](int i) { return static_cast<unsigned>(static_cast<unsigned char>(p[i])) - '0'; };
  const unsigned h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4), s1 = digit(6),
                 s2 = digit(7), f1 = digit(9), f2 = digit(10), f3 = digit(11);
  if ((h1 | h2 | m1 | m2 | s1 | s2 | f1 | f2 | f3) > 9 && (h1 > 9 || h2 > 9 || m1 > 9 || m2 > 9 ||
                                                           s1 > 9 || s2 > 9 || f1 > 9 || f2 > 9 ||
                                                           f3 > 9)) {
    return false;
  }
  const unsigned seconds = ((h1 * 10 + h2) * 60 + m1 * 10 + m2) * 60 + s1 * 10 + s2;
  ms = static_cast<std::int64_t>(seconds) * 1000 + f1 * 100 + f2 * 10 + f3;
  at += 12;
  return true;
}

/// Reads one time at `at` on into milliseconds.
bool read_time(std::string_view line, std::size_t& at, TimingStyle style, std::int64_t& ms) {
  if (read_usual_time(line, at, style, ms)) return true;
  std::int64_t first = 0;
  std::int64_t second = 0;
  std::int64_t third = 0;
  const std::size_t from = at;
  if (!read_digits(line, at, 0, first) || at >= line.size() || line[at] != ':') return false;
  const std::size_t first_digits = at - from;
  ++at;
  if (!read_digits(line, at, 2, second) || at >= line.size()) return false;
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  std::int64_t seconds = 0;
  if (line[at] == ':') {
    ++at;
    if (!read_digits(line, at, 2, third) || at >= line.size()) return false;
    hours = first;
    minutes = second;
    seconds = third;
  } else {
    // WebVTT leaves the hours out: minutes of two digits at most, then.
    if (style == TimingStyle::kSrt || first_digits > 2) return false;
    minutes = first;
    seconds = second;
  }
  const char separator = line[at];
  if (separator != '.' && (style == TimingStyle::kWebVtt || separator != ',')) return false;
  ++at;
  std::int64_t fraction = 0;
  std::size_t digits = 0;
  for (; at < line.size() && is_digit(line[at]); ++at, ++digits) {
    if (digits < 3) fraction = fraction * 10 + (line[at] - '0');
  }
  if (digits == 0) return false;
  for (std::size_t d = digits; d < 3; ++d) fraction *= 10;
  ms = ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
  return true;
}

}  // namespace

bool read_cue_timing(std::string_view line, TimingStyle style, CueTimes& times) {
  std::size_t at = 0;
  skip_blanks(line, at);
  // Most lines are text: the first byte tells.
  if (at >= line.size() || !is_digit(line[at])) return false;
  CueTimes read;
  if (!read_time(line, at, style, read.start)) return false;
  skip_blanks(line, at);
  if (line.substr(at, 3) != "-->") return false;
  at += 3;
  skip_blanks(line, at);
  if (!read_time(line, at, style, read.end)) return false;
  times = read;
  return true;
}

bool tagged_text_shows(std::string_view text) {
  bool in_tag = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_tag) {
      in_tag = c != '>';
    } else if (c == '<') {
      in_tag = true;
    } else if (c == ' ' || c == '\t') {
      continue;
    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      ++i;  // a non-breaking space (U+00A0)
    } else if (c == '&' && starts_with_lower(text.substr(i), "&nbsp")) {
      i += 4;
      if (i + 1 < text.size() && text[i + 1] == ';') ++i;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace qs
