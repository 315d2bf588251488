// Clock text of the SSA and JACOsub writers: h:mm:ss.cc.
//
// The hundredths come from the number text of the time in seconds and the
// whole seconds from truncating that same 32-bit value, so both halves see
// the same rounding. Hours, minutes and seconds are split with float
// arithmetic only; no float is ever converted to an integer, so any finite
// time, however large, gives a text.
//
// The writers ask for two clock texts per caption, so the text is built in
// a buffer, without a text for each piece.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/number.h"
#include "translate/translate.h"

namespace qs {

static_assert(kClockTextRoom >= 3 * kNumberTextRoom + 8, "hours, minutes, seconds and separators");

namespace {

/// Appends the number text of a whole value 0 to 59 as two digits ("07").
char* put_two_digits(char* out, float value) {
  if (value >= 0 && value < 60 && value == std::trunc(value)) {
    // The number text of a whole value below 60 is its one or two digits.
    const auto whole = static_cast<unsigned>(value);
    *out++ = static_cast<char>('0' + whole / 10);
    *out++ = static_cast<char>('0' + whole % 10);
    return out;
  }
  char digits[kNumberTextRoom];
  const std::size_t size = number_text_into(value, digits);
  if (value < 10) *out++ = '0';
  std::memcpy(out, digits, size);
  return out + size;
}

/// The clock text from its parts, each a whole number: the hours in as many
/// digits as they take (their number text, as they stay below 10^7), the
/// minutes, seconds and hundredths in two.
std::size_t put_clock(char* out, std::uint32_t hours, std::uint32_t minutes,
                      std::uint32_t seconds, std::uint32_t hundredths) {
  char* end = out;
  const auto two = [&end](std::uint32_t value) {
    put_digit_pair(end, value);
    end += 2;
  };
  if (hours < 10) {
    *end++ = static_cast<char>('0' + hours);
  } else if (hours < 100) {
    two(hours);
  } else {
    end = std::to_chars(end, end + 10, hours).ptr;
  }
  *end++ = ':';
  two(minutes);
  *end++ = ':';
  two(seconds);
  *end++ = '.';
  two(hundredths);
  return static_cast<std::size_t>(end - out);
}

/// The clock text of a whole number of milliseconds below 10,000 seconds.
///
/// Below 10,000 the float nearest ms / 1000 lies within half a unit of its
/// seventh significant digit of ms / 1000 itself, and at least 0.001 from
/// the next whole second, so its number text is ms / 1000 written out (the
/// trailing zeros dropped) and its whole part is ms / 1000 whole: the
/// hundredths are the milliseconds' hundreds and tens, and every part is an
/// integer division.
std::size_t put_whole_milliseconds(char* out, std::uint32_t ms) {
  const std::uint32_t whole = ms / 1000;
  return put_clock(out, whole / 3600, whole / 60 % 60, whole % 60, ms % 1000 / 10);
}

/// The clock text of `s` seconds from 10,000 to 9,999,999 (2.7 hours to 115
/// days), the times of long recordings.
///
/// There the number text of `s` is in the plain form with its first digit at
/// 10^4 to 10^6: its seven digits stand for digits * 10^(exponent - 6), and
/// those after the point, 6 - exponent of them (2, 1 or none), are the
/// fraction. The two characters after the point are the first two of them,
/// a "0" standing for each that is missing or was dropped as a trailing
/// zero: the seven digits modulo 100 (below 10^5), their last digit and a
/// "0" (below 10^6), or "00".
///
/// The seven digits come from integer arithmetic on the float itself. From
/// 2^13 to 2^24 a float is `mantissa` / 2^k, its mantissa of 24 bits and k
/// from 0 to 10, and the seven digits are s * 10^(6 - exponent) rounded
/// half-up on the exact value (as number text rounds): floor(s * scale +
/// 1/2) = floor((2 * mantissa * scale + 2^k) / 2^(k + 1)), exact in 64 bits.
/// Where that rounding reaches 10^7, number text takes 1,000,000 at the next
/// exponent, whose hundredths are "00", as 10^7 modulo 100 and modulo 10
/// give too. The whole seconds, the mantissa shifted by k, are below 2^24,
/// so the parts come from integer arithmetic as in the general rule below.
std::size_t put_long_time(char* out, float s) {
  const auto bits = std::bit_cast<std::uint32_t>(s);
  const std::uint64_t mantissa = (bits & 0x7FFFFFU) | 0x800000U;
  const int k = 150 - static_cast<int>(bits >> 23);
  std::uint32_t hundredths = 0;
  if (s < 1e6f) {
    const std::uint64_t scale = s < 1e5f ? 100 : 10;
    const std::uint64_t digits = (2 * mantissa * scale + (std::uint64_t{1} << k)) >> (k + 1);
    hundredths = static_cast<std::uint32_t>(scale == 100 ? digits % 100 : digits % 10 * 10);
  }
  const auto whole = static_cast<std::uint32_t>(mantissa >> k);
  return put_clock(out, whole / 3600, whole / 60 % 60, whole % 60, hundredths);
}

}  // namespace

Text format_time_text(float ms) {
  char out[kClockTextRoom];
  return Text(out, clock_text_into(ms, out));
}

namespace {

/// The clock text of `s` seconds, finite and not below zero, by the general
/// rule; kept apart from the common times so that they need none of its
/// room.
[[gnu::noinline]] std::size_t clock_text_by_rule(float s, char* out) {
  // Hundredths: the two characters after the first "." of the number text,
  // with the milliseconds below a hundredth dropped rather than carried.
  char t[kNumberTextRoom];
  const std::size_t t_size = number_text_into(s, t);
  char hundredths[2] = {'0', '0'};
  std::size_t hundredths_size = 2;
  if (const void* found = std::memchr(t, '.', t_size); found != nullptr) {
    const auto dot = static_cast<std::size_t>(static_cast<const char*>(found) - t);
    const std::size_t after = t_size - dot - 1;
    hundredths_size = after < 2 ? after : 2;
    for (std::size_t i = 0; i < hundredths_size; ++i) hundredths[i] = t[dot + 1 + i];
    if (hundredths_size == 1) {
      hundredths[1] = '0';
      hundredths_size = 2;
    }
  }

  // fmodf is exact, and for every whole value below 2^24 the differences and
  // quotients below are exact too, so they give the integer div and mod.
  // Beyond that the floors keep every part a whole number.
  const float whole = std::trunc(s);
  float seconds = 0;
  float minutes = 0;
  float hours = 0;
  if (whole < 16777216.0f) {
    // The same parts from integer arithmetic, which those exact steps equal.
    const auto w = static_cast<std::uint32_t>(whole);
    seconds = static_cast<float>(w % 60);
    minutes = static_cast<float>(w / 60 % 60);
    hours = static_cast<float>(w / 3600);
  } else {
    seconds = std::fmod(whole, 60.0f);
    const float all_minutes = std::floor((whole - seconds) / 60.0f);
    minutes = std::fmod(all_minutes, 60.0f);
    hours = std::floor((all_minutes - minutes) / 60.0f);
  }

  char* end = out + number_text_into(hours, out);
  *end++ = ':';
  end = put_two_digits(end, minutes);
  *end++ = ':';
  end = put_two_digits(end, seconds);
  *end++ = '.';
  std::memcpy(end, hundredths, hundredths_size);
  end += hundredths_size;
  return static_cast<std::size_t>(end - out);
}

}  // namespace

std::size_t clock_text_into(float ms, char* out) {
  // compat: the time is divided as a 32-bit float, so past 10,000 seconds the
  // seven-digit number text and the float itself decide the last digits
  // (12,345,996 ms gives 3:25:45.00, 32,768,999 ms gives 9:06:09.00), as in
  // the scripts the program has always written.
  const float s = ms / 1000.0f;
  if (ms >= 0 && ms < 1e7f && ms == std::trunc(ms)) {
    return put_whole_milliseconds(out, static_cast<std::uint32_t>(ms));
  }

  // Times before zero (and values that are not numbers at all) have no
  // clock text of their own; they are written as the start of the clip.
  if (!std::isfinite(s) || s < 0) {
    constexpr std::string_view kStart = "0:00:00.00";
    std::memcpy(out, kStart.data(), kStart.size());
    return kStart.size();
  }

  if (s >= 10000 && s < 9999999) return put_long_time(out, s);
  return clock_text_by_rule(s, out);
}

}  // namespace qs
