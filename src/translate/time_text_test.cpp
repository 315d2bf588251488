#include <bit>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <string>
#include <limits>
#include <vector>
#include <regex>

#include "common/number.h"
#include "support/testing.h"
#include "translate/translate.h"

namespace qs {
namespace {

struct ClockCase {
  float ms;
  const char* text;
};

// Rows from zero to past the seven-digit limit of the number text.
constexpr ClockCase kClockCases[] = {
    {0, "0:00:00.00"},
    {5, "0:00:00.00"},            // hundredths are truncated
    {15, "0:00:00.01"},
    {500, "0:00:00.50"},          // one decimal gets a "0"
    {1050, "0:00:01.05"},
    {65250, "0:01:05.25"},
    {59999, "0:00:59.99"},        // no carry into the next second
    {60000, "0:01:00.00"},
    {3599990, "0:59:59.99"},
    {3600000, "1:00:00.00"},
    {36000500.0f, "10:00:00.50"},    // hours have no fixed width
    {12345996, "3:25:45.00"},     // number text 12346 has no point
    {32768999.0f, "9:06:09.00"},     // the nearest float is 32,769 s
    {16777216000.0f, "4660:20:16.67"},  // exponent form 1.677722E+07
    {-1, "0:00:00.00"},           // before zero
    {-3600000, "0:00:00.00"},
};

TEST(format_time_text, gives_clock_text_of_milliseconds) {
  for (const ClockCase& c : kClockCases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(c.text, format_time_text(c.ms));
  }
}

TEST(format_time_text, huge_times_still_give_a_clock_text) {
  const std::regex clock(R"([0-9.E+]+:[0-5][0-9]:[0-5][0-9]\...)");
  for (float ms : {1e12f, 1e20f, FLT_MAX}) {
    SCOPED_TRACE(ms);
    const Text text = format_time_text(ms);
    EXPECT_TRUE(std::regex_match(text, clock)) << text;
  }
}

// The clock text by the rule itself, one text per piece: the number text of
// the seconds for the hundredths, and of each whole part.
Text rule_clock_text(float ms) {
  const float s = ms / 1000.0f;
  if (!std::isfinite(s) || s < 0) return "0:00:00.00";
  const Text t = number_text(s);
  Text hundredths = "00";
  if (const std::size_t dot = find_text(t, "."); dot != 0) {
    hundredths = mid_text(t, static_cast<long>(dot) + 1, 2);
    if (hundredths.size() == 1) append_text(hundredths, "0");
  }
  const float whole = std::trunc(s);
  const float seconds = std::fmod(whole, 60.0f);
  const float all_minutes = std::floor((whole - seconds) / 60.0f);
  const float minutes = std::fmod(all_minutes, 60.0f);
  const float hours = std::floor((all_minutes - minutes) / 60.0f);
  const auto two = [](float v) {
    const Text digits = number_text(v);
    return v < 10 ? "0" + digits : digits;
  };
  return join_text({number_text(hours), ":", two(minutes), ":", two(seconds), ".", hundredths});
}

// Every whole millisecond of the first 10 minutes, a sweep of longer times
// and of times between whole milliseconds, and the extremes.
TEST(format_time_text, equals_the_rule_over_a_sweep) {
  std::vector<float> times;
  for (float ms = 0; ms < 600000; ++ms) times.push_back(ms);
  // Every one around 8,192 and 10,000 seconds, where the seconds as a float
  // lose the last digit of the milliseconds.
  for (float ms = 8180000; ms < 8200000; ++ms) times.push_back(ms);
  for (float ms = 9990000; ms < 10010000; ++ms) times.push_back(ms);
  for (double ms = 600000; ms < 4e10; ms = ms * 1.0001 + 7) times.push_back(static_cast<float>(ms));
  for (float ms = 0.001f; ms < 1e7f; ms = ms * 1.01f + 0.37f) times.push_back(ms);
  // Times of long recordings, 10,000 seconds to 115 days: every seventh
  // whole millisecond up to 2^24, then every 61st float up to 10^10, and
  // every float around the places where the seconds' number text changes
  // its number of decimals.
  for (float ms = 1e7f; ms < 16777216.0f; ms += 7) times.push_back(ms);
  for (auto bits = std::bit_cast<std::uint32_t>(16777216.0f);
       bits < std::bit_cast<std::uint32_t>(1e10f); bits += 61) {
    times.push_back(std::bit_cast<float>(bits));
  }
  for (const float centre : {1e7f, 99999996.0f, 1e8f, 1e9f, 9999999e3f, 1e10f}) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(centre);
    for (std::uint32_t step = 0; step < 40000; ++step) {
      times.push_back(std::bit_cast<float>(bits - 20000U + step));
    }
  }
  // Around 2^24 whole seconds, where the parts stop coming from integers.
  for (float ms = 16777200e3f; ms < 16777240e3f; ms = std::nextafter(ms, FLT_MAX)) times.push_back(ms);
  for (float ms : {-0.0f, -0.4f, 1e12f, 1e20f, 3e37f, FLT_MAX, FLT_MIN, -FLT_MAX,
                   std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    times.push_back(ms);
  }
  int mismatches = 0;
  for (const float ms : times) {
    const Text got = format_time_text(ms);
    const Text expected = rule_clock_text(ms);
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "ms " << ms << ": got " << got << ", rule " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The clock text of long recordings from the seven digits of the exact
// decimal expansion, as the number text of the seconds gives them.
std::string long_clock_text(float ms) {
  const float s = ms / 1000.0f;
  const SevenDigits seven = seven_digits_exact(s);
  std::uint32_t hundredths = 0;
  if (seven.exponent == 4) hundredths = seven.digits % 100;
  if (seven.exponent == 5) hundredths = seven.digits % 10 * 10;
  const auto whole = static_cast<std::uint32_t>(s);
  char text[64];
  const int size = std::snprintf(text, sizeof text, "%u:%02u:%02u.%02u", whole / 3600,
                                 whole / 60 % 60, whole % 60, hundredths);
  return std::string(text, static_cast<std::size_t>(size));
}

// Every whole millisecond from 10,000 seconds to 2^24, and every 61st float
// from there to the last time below 9,999,999 seconds.
TEST(clock_text_into, long_times_equal_the_exact_digits) {
  int mismatches = 0;
  const auto check = [&mismatches](float ms) {
    char out[kClockTextRoom];
    const std::string got(out, clock_text_into(ms, out));
    const std::string expected = long_clock_text(ms);
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "ms " << ms << ": got " << got << ", exact " << expected;
    }
  };
  for (float ms = 1e7f; ms < 16777216.0f; ++ms) check(ms);
  const float last = std::nextafter(9999999e3f, 0.0f);
  for (auto bits = std::bit_cast<std::uint32_t>(16777216.0f); bits <= std::bit_cast<std::uint32_t>(last);
       bits += 61) {
    check(std::bit_cast<float>(bits));
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace qs
