#include "support/testing.h"
#include "translate/translate.h"

namespace qs {
namespace {

struct ColourCase {
  const char* in;
  const char* out;
};

Text convert(float output_format, const char* value) {
  testing::StateFixture fx;
  fx.state.output_format = output_format;
  fx.state.colour_value = value;
  convert_colour(fx.state);
  return fx.state.colour_value;
}

// RealText wants a colour name wherever the table has one.
constexpr ColourCase kNameCases[] = {
    {"White", "white"},
    {"WHITE", "white"},
    {"#000000", "black"},
    {"#000080", "navyblue"},
    {"#191970", "midnightblue"},
    {"#708090", "slategrey"},
    {"#FFFFFF", "#FFFFFF"},  // digits holding a letter are never found
    {"#00ff00", "#00ff00"},
    {"#0000FF", "#0000FF"},
    {"navy", "navy"},
    {"lightgoldenrodyellow", "yellow"},
    {"", "yellow"},
    {" red", "yellow"},       // blanks are not trimmed
    {"\"red\"", "red"},
    {"\"red\" size=+1", "red"},
    {"red size=+1", "yellow"},
    {"\"#FF8000\"", "#FF8000"},
    // Only a whole field matches, whatever brackets the value holds.
    {"black[HTML]000000", "yellow"},
    {"e]blue", "yellow"},
    {"black[html]000000", "yellow"},
};

// SSA wants BBGGRR digits.
constexpr ColourCase kSsaCases[] = {
    {"white", "FFFFFF"},
    {"red", "0000FF"},
    {"Red", "0000FF"},
    {"navy", "FF0000"},        // navy is stored as 0000FF
    {"grey", "CCCCCC"},
    {"mistyrose", "E1EFFF"},
    {"peachpuff", "B6DAFF"},
    {"darkpink", "9314FF"},
    {"lightgoldenrod", "D2FAFA"},
    {"yellowgreen", "32CD9A"},  // last entry
    {"#FF8000", "0080FF"},     // the table is not consulted
    {"#ff8000", "0080ff"},
    {"\"#FF8000\"", "0080FF"},
    {"abc#FF0000", "0000FF"},  // text before the "#" is dropped
    {"nocolour", "00FFFF"},    // unknown is yellow, not reversed
    {"black[html]000000", "00FFFF"},
    {" white", "00FFFF"},
    {"", "00FFFF"},
    {"#", ""},
    {"#F00", "000F0"},         // pieces 00, 0 and F0
    {"000080", "800000"},      // digit-only values are found as stored
};

TEST(convert_colour, name_form_for_realtext) {
  for (const ColourCase& c : kNameCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.out, convert(format::kRealText, c.in));
  }
}

TEST(convert_colour, ssa_form_is_blue_green_red) {
  for (const ColourCase& c : kSsaCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.out, convert(format::kSsa, c.in));
  }
}

TEST(convert_colour, converting_a_converted_name_keeps_it) {
  for (const char* value : {"RED", "#FF0000", "#000000", "nocolour", "\"blue\" x"}) {
    SCOPED_TRACE(value);
    const Text once = convert(format::kRealText, value);
    EXPECT_EQ(once, convert(format::kRealText, once.c_str()));
  }
}

}  // namespace
}  // namespace qs
