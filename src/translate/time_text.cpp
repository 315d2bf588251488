// Clock text of the SSA and JACOsub writers: h:mm:ss.cc.
//
// The hundredths come from the number text of the time in seconds and the
// whole seconds from truncating that same 32-bit value, so both halves see
// the same rounding. Hours, minutes and seconds are split with float
// arithmetic only; no float is ever converted to an integer, so any finite
// time, however large, gives a text.
#include <cmath>

#include "common/number.h"
#include "translate/translate.h"

namespace qs {

namespace {

/// Number text of a whole value 0 to 59 as two digits.
Text two_digits(float value) {
  Text digits = number_text(value);
  return value < 10 ? join_text({"0", digits}) : digits;
}

}  // namespace

void format_time_text(ConversionState& state) {
  // compat: the time is divided as a 32-bit float, so past 10,000 seconds the
  // seven-digit number text and the float itself decide the last digits
  // (12,345,996 ms gives 3:25:45.00, 32,768,999 ms gives 9:06:09.00), as in
  // the scripts the program has always written.
  state.time_value = state.time_value / 1000.0f;
  const float s = state.time_value;

  // Times before zero (and values that are not numbers at all) have no
  // clock text of their own; they are written as the start of the clip.
  if (!std::isfinite(s) || s < 0) {
    state.time_text = "0:00:00.00";
    return;
  }

  // Hundredths: the two characters after the first "." of the number text,
  // with the milliseconds below a hundredth dropped rather than carried.
  const Text t = number_text(s);
  Text hundredths = "00";
  if (const std::size_t dot = find_text(t, "."); dot != 0) {
    hundredths = mid_text(t, static_cast<long>(dot) + 1, 2);
    if (hundredths.size() == 1) append_text(hundredths, "0");
  }

  // fmodf is exact, and for every whole value below 2^24 the differences and
  // quotients below are exact too, so they give the integer div and mod.
  // Beyond that the floors keep every part a whole number.
  const float whole = std::trunc(s);
  const float seconds = std::fmod(whole, 60.0f);
  const float all_minutes = std::floor((whole - seconds) / 60.0f);
  const float minutes = std::fmod(all_minutes, 60.0f);
  const float hours = std::floor((all_minutes - minutes) / 60.0f);

  state.time_text = join_text({number_text(hours), ":", two_digits(minutes), ":",
                               two_digits(seconds), ".", hundredths});
}

}  // namespace qs
