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

// Rows from zero to past the seven-digit limit of the number text, where
// the time is split exactly as the 32-bit value holds it.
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
    {9999999, "2:46:39.99"},
    {10000000, "2:46:40.00"},
    {12345996, "3:25:45.99"},     // the seconds' number text would be 12346
    {19499048, "5:24:59.04"},     // and here 19499.05
    {32768999.0f, "9:06:09.00"},     // the nearest float is 32,769,000
    {16777216000.0f, "4660:20:16.00"},
    {4294967296.0f, "1193:02:47.29"},  // 2^32
    {1e20f, "27777778334468:48:54.27"},  // the float is 100000002004087734272
    {FLT_MAX, "94522874066258016614362273190143:35:25.44"},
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
  const std::regex clock(R"([1-9][0-9]*:[0-5][0-9]:[0-5][0-9]\.[0-9][0-9])");
  for (float ms : {1e12f, 1e20f, FLT_MAX}) {
    SCOPED_TRACE(ms);
    const Text text = format_time_text(ms);
    EXPECT_TRUE(std::regex_match(text, clock)) << text;
  }
}

// The clock text below 10,000,000 ms by the rule itself, one text per
// piece: the number text of the seconds for the hundredths, and of each
// whole part.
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

// The clock text of a whole number of milliseconds split exactly: its
// decimal digits by doubling the float's mantissa, then divided by an hour
// digit by digit.
std::string exact_clock_text(float ms) {
  int exponent = 0;
  const float mantissa = std::frexp(ms, &exponent);  // ms = mantissa * 2^exponent
  auto bits = static_cast<std::uint32_t>(std::ldexp(mantissa, 24));
  std::string digits;  // least significant first
  for (; bits != 0; bits /= 10) digits += static_cast<char>('0' + bits % 10);
  if (digits.empty()) digits = "0";
  for (int i = 24; i < exponent; ++i) {
    int carry = 0;
    for (char& d : digits) {
      const int twice = 2 * (d - '0') + carry;
      d = static_cast<char>('0' + twice % 10);
      carry = twice / 10;
    }
    if (carry != 0) digits += '1';
  }
  std::string hours;
  std::uint64_t rest = 0;
  for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
    rest = rest * 10 + static_cast<std::uint64_t>(*d - '0');
    hours += static_cast<char>('0' + rest / 3600000);
    rest %= 3600000;
  }
  hours.erase(0, std::min(hours.find_first_not_of('0'), hours.size() - 1));
  char text[16];
  std::snprintf(text, sizeof text, ":%02u:%02u.%02u", static_cast<unsigned>(rest / 60000),
                static_cast<unsigned>(rest / 1000 % 60), static_cast<unsigned>(rest % 1000 / 10));
  return hours + text;
}

// Every whole millisecond of the first 10 minutes, a sweep of longer times
// and of times between whole milliseconds, and the extremes: by the rule
// below 10,000,000 ms, split exactly from there on.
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
  // every float around the places where the seconds' number text would
  // change its number of decimals.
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
  // Around 2^24 whole seconds, past which a float of seconds would lose
  // whole seconds.
  for (float ms = 16777200e3f; ms < 16777240e3f; ms = std::nextafter(ms, FLT_MAX)) times.push_back(ms);
  for (float ms : {-0.0f, -0.4f, 1e12f, 1e20f, 3e37f, FLT_MAX, FLT_MIN, -FLT_MAX,
                   std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    times.push_back(ms);
  }
  int mismatches = 0;
  for (const float ms : times) {
    const Text got = format_time_text(ms);
    const Text expected = std::isfinite(ms) && ms >= 1e7f ? exact_clock_text(ms) : rule_clock_text(ms);
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "ms " << ms << ": got " << got << ", rule " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Every whole millisecond from 10,000 seconds to 2^24, every 61st float
// from there to 10^10, and every 4,099th from there to the largest float.
TEST(clock_text_into, long_times_are_split_exactly) {
  int mismatches = 0;
  const auto check = [&mismatches](float ms) {
    char out[kClockTextRoom];
    const std::string got(out, clock_text_into(ms, out));
    const std::string expected = exact_clock_text(ms);
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "ms " << ms << ": got " << got << ", exact " << expected;
    }
  };
  for (float ms = 1e7f; ms < 16777216.0f; ++ms) check(ms);
  for (auto bits = std::bit_cast<std::uint32_t>(16777216.0f); bits <= std::bit_cast<std::uint32_t>(1e10f);
       bits += 61) {
    check(std::bit_cast<float>(bits));
  }
  for (auto bits = std::bit_cast<std::uint32_t>(1e10f); bits < std::bit_cast<std::uint32_t>(FLT_MAX);
       bits += 4099) {
    check(std::bit_cast<float>(bits));
  }
  check(FLT_MAX);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace qs
