#include <cfloat>
#include <regex>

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
  testing::StateFixture fx;
  for (const ClockCase& c : kClockCases) {
    SCOPED_TRACE(c.ms);
    fx.state.time_value = c.ms;
    format_time_text(fx.state);
    EXPECT_EQ(c.text, fx.state.time_text);
  }
}

TEST(format_time_text, huge_times_still_give_a_clock_text) {
  testing::StateFixture fx;
  const std::regex clock(R"([0-9.E+]+:[0-5][0-9]:[0-5][0-9]\...)");
  for (float ms : {1e12f, 1e20f, FLT_MAX}) {
    SCOPED_TRACE(ms);
    fx.state.time_value = ms;
    format_time_text(fx.state);
    EXPECT_TRUE(std::regex_match(fx.state.time_text, clock)) << fx.state.time_text;
  }
}

}  // namespace
}  // namespace qs
