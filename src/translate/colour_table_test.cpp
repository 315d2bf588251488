#include <random>
#include <string>
#include <vector>

#include "common/text.h"
#include "support/testing.h"
#include "translate/colour_table.h"
#include "translate/translate.h"

namespace qs {
namespace {

struct ColourCase {
  const char* in;
  const char* out;
};

Text convert(ColourForm form, const std::string& value) { return convert_colour(value, form); }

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
    EXPECT_EQ(c.out, convert(ColourForm::kName, c.in));
  }
}

TEST(convert_colour, ssa_form_is_blue_green_red) {
  for (const ColourCase& c : kSsaCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.out, convert(ColourForm::kSsa, c.in));
  }
}

TEST(convert_colour, converting_a_converted_name_keeps_it) {
  for (const char* value : {"RED", "#FF0000", "#000000", "nocolour", "\"blue\" x"}) {
    SCOPED_TRACE(value);
    const Text once = convert(ColourForm::kName, value);
    EXPECT_EQ(once, convert(ColourForm::kName, once));
  }
}

// The conversion as a plain version of its rule: the value cut with the
// text operations, and looked up as the text "]value[" (lower-cased) in each
// bracketed entry in turn.
Text plain_conversion(ColourForm form, const std::string& given) {
  Text value = given;
  const bool ssa_form = form == ColourForm::kSsa;
  for (std::size_t quote = find_text(value, "\""); quote != 0; quote = find_text(value, "\"")) {
    value = quote == 1 ? mid_text(value, 2) : left_text(value, static_cast<long>(quote) - 1);
  }
  const auto ssa_order = [](std::string_view v) {
    return join_text({right_text(v, 2), mid_text(v, 3, 2), left_text(v, 2)});
  };
  bool had_hash = false;
  if (const std::size_t hash = find_text(value, "#"); hash != 0) {
    value = mid_text(value, static_cast<long>(hash) + 1);
    if (ssa_form) return ssa_order(value);
    had_hash = true;
  }
  const std::string wanted = "]" + lower_case(value) + "[";
  for (std::string_view entry : colour_table_entries()) {
    if (find_text(entry, wanted) == 0) continue;
    const std::size_t hex = entry.find("[HTML]");
    if (ssa_form) return ssa_order(entry.substr(hex + 6, 6));
    return Text(entry.substr(6, hex - 6));
  }
  if (ssa_form) return "00FFFF";
  return had_hash ? join_text({"#", value}) : Text("yellow");
}

// Values made of the table's own names and digits in every letter case,
// cut, joined and decorated with quotes, "#", blanks and brackets.
TEST(convert_colour, agrees_with_a_plain_search_of_the_table) {
  std::vector<std::string> pieces = {"\"", "#", " ", "[", "]", "x", "size=+1", ""};
  for (std::string_view entry : colour_table_entries()) {
    const std::size_t hex = entry.find("[HTML]");
    pieces.emplace_back(entry.substr(6, hex - 6));
    pieces.emplace_back(entry.substr(hex + 6, 6));
  }
  std::mt19937 random(4242);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(1, 4);
  for (int round = 0; round < 20000; ++round) {
    std::string value;
    for (int n = count(random); n > 0; --n) value += pieces[pick(random)];
    if (round % 3 == 0) {
      for (char& c : value) c = static_cast<char>(random() % 2 == 0 ? std::toupper(c) : c);
    }
    if (round % 5 == 0 && !value.empty()) value.resize(random() % value.size());
    for (ColourForm form : {ColourForm::kName, ColourForm::kSsa}) {
      ASSERT_EQ(plain_conversion(form, value), convert(form, value))
          << "form " << static_cast<int>(form) << ", value " << value;
    }
  }
}

}  // namespace
}  // namespace qs
