// Clock text of the SSA and JACOsub writers: h:mm:ss.cc.
//
// A whole number of milliseconds (every time from 2^23 ms on is one, as a
// float holds no fraction there) is split exactly: the hours in as many
// digits as they take, the minutes and seconds, and the hundredths with the
// milliseconds below them dropped, so that 12,345,996 ms is 3:25:45.99.
// Times between whole milliseconds take their hundredths from the number
// text of the time in seconds and the whole seconds from truncating that
// same 32-bit value, so both halves see the same rounding.
//
// The writers ask for two clock texts per caption, so the text is built in
// a buffer, without a text for each piece.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/number.h"
#include "translate/translate.h"

namespace qs {

static_assert(kClockTextRoom >= kWholeDigitsRoom + 9, "hours, minutes, seconds and separators");

namespace {

/// The clock text from its parts, each a whole number: the hours (below
/// 100) in as many digits as they take, the minutes, seconds and hundredths
/// in two.
std::size_t put_clock(char* out, std::uint32_t hours, std::uint32_t minutes,
                      std::uint32_t seconds, std::uint32_t hundredths) {
  char* end = out;
  const auto two = [&end](std::uint32_t value) {
    put_digit_pair(end, value);
    end += 2;
  };
  if (hours < 10) {
    *end++ = static_cast<char>('0' + hours);
  } else {
    two(hours);
  }
  *end++ = ':';
  two(minutes);
  *end++ = ':';
  two(seconds);
  *end++ = '.';
  two(hundredths);
  return static_cast<std::size_t>(end - out);
}

/// The clock text of a whole number of milliseconds below 100 hours.
std::size_t put_whole_milliseconds(char* out, std::uint32_t ms) {
  const std::uint32_t whole = ms / 1000;
  return put_clock(out, whole / 3600, whole / 60 % 60, whole % 60, ms % 1000 / 10);
}

/// The clock text of a whole number of milliseconds of 100 hours or more,
/// however large: the hours are the digits of the quotient by an hour.
[[gnu::noinline]] std::size_t put_long_milliseconds(char* out, float ms) {
  std::uint32_t rest = 0;
  char* end = out + whole_quotient_into(ms, 3600000, out, rest);
  *end++ = ':';
  put_digit_pair(end, rest / 60000);
  end[2] = ':';
  put_digit_pair(end + 3, rest / 1000 % 60);
  end[5] = '.';
  put_digit_pair(end + 6, rest % 1000 / 10);
  return static_cast<std::size_t>(end + 8 - out);
}

/// The clock text of `s` seconds, not below zero, from a time below 2^23 ms
/// that is not a whole number of milliseconds.
[[gnu::noinline]] std::size_t clock_text_by_rule(float s, char* out) {
  const auto whole = static_cast<std::uint32_t>(std::trunc(s));
  const std::size_t size = put_clock(out, whole / 3600, whole / 60 % 60, whole % 60, 0);
  // Hundredths: the two characters after the first "." of the number text,
  // with the milliseconds below a hundredth dropped rather than carried.
  char t[kNumberTextRoom];
  const std::size_t t_size = number_text_into(s, t);
  if (const void* found = std::memchr(t, '.', t_size); found != nullptr) {
    const auto dot = static_cast<std::size_t>(static_cast<const char*>(found) - t);
    if (dot + 1 < t_size) out[size - 2] = t[dot + 1];
    if (dot + 2 < t_size) out[size - 1] = t[dot + 2];
  }
  return size;
}

}  // namespace

Text format_time_text(float ms) {
  char out[kClockTextRoom];
  return Text(out, clock_text_into(ms, out));
}

std::size_t clock_text_into(float ms, char* out) {
  constexpr float kHundredHours = 360000000.0f;
  if (ms >= 0 && ms < kHundredHours && ms == std::trunc(ms)) {
    return put_whole_milliseconds(out, static_cast<std::uint32_t>(ms));
  }

  // Times before zero (and values that are not numbers at all) have no
  // clock text of their own; they are written as the start of the clip.
  const float s = ms / 1000.0f;
  if (!std::isfinite(s) || s < 0) {
    constexpr std::string_view kStart = "0:00:00.00";
    std::memcpy(out, kStart.data(), kStart.size());
    return kStart.size();
  }

  // A float has a fraction only below 2^23, so what is left is either a
  // whole number of milliseconds of 100 hours or more or a time below 8,389
  // seconds.
  if (ms >= kHundredHours) return put_long_milliseconds(out, ms);
  return clock_text_by_rule(s, out);
}

}  // namespace qs
