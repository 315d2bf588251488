#pragma once
/// Number text and number reading, on 32-bit floats.
///
/// Number text: rounded to at most seven significant digits, half-up on the
/// exact decimal expansion of the float (the eighth digit decides: 5 or more
/// rounds up), trailing zeros dropped. Plain form when at most seven digits
/// stand before the point and the last kept digit lies at most seven places
/// after it (".5", "-2.5", "1234567", ".0000001"); otherwise the exponent
/// form ("1E+07", "1.234568E+07", "1.5E-08").
#include <cstdint>

#include "common/text.h"

namespace qs {

/// Room enough for any number text.
inline constexpr std::size_t kNumberTextRoom = 24;
/// The number text of `value` without any leading blank.
Text number_text(float value);
/// The same written into `out` (room for kNumberTextRoom bytes), without
/// making a text; returns its length.
std::size_t number_text_into(float value, char* out);
/// The number text of the float nearest `ms` / 1000, for a whole number of
/// milliseconds below 10^7 given as an integer: the seconds written out from
/// the digits of `ms` (no float arithmetic), into `out` as number_text_into.
std::size_t thousandths_text_into(std::uint32_t ms, char* out);
/// Room enough for the whole digits of any float and a sign.
inline constexpr std::size_t kWholeDigitsRoom = 48;
/// The whole part of `value` (its fraction dropped, toward zero) in plain
/// digits at any size, "-" before a negative one: 10,032,920 is "10032920",
/// where its number text is "1.003292E+07". A value above -1 gives "0";
/// infinities are held at +-FLT_MAX and NaN is 0, as in number text. Into
/// `out` (room for kWholeDigitsRoom bytes); returns the length.
std::size_t whole_digits_into(float value, char* out);
/// The whole part of `value` (0 or more) divided by `divisor` (1 or more):
/// the quotient in plain digits at any size into `out` (room for
/// kWholeDigitsRoom bytes), its length returned, and the remainder.
std::size_t whole_quotient_into(float value, std::uint32_t divisor, char* out,
                                std::uint32_t& remainder);
/// The two digits of every number 0 to 99, so that digits are written two
/// to a division.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
/// Writes the two digits of `value` (0 to 99) at `out`.
inline void put_digit_pair(char* out, std::uint32_t value) {
  out[0] = kDigitPairs[2 * value];
  out[1] = kDigitPairs[2 * value + 1];
}
/// The bare conversion: one blank before a value of 0 or more.
Text number_text_bare(float value);

/// The seven significant digits of a number text before trailing zeros are
/// dropped: `digits` (1,000,000 to 9,999,999) times 10^(`exponent` - 6).
struct SevenDigits {
  std::uint32_t digits = 0;
  int exponent = 0;
};
/// The seven digits of a finite float above 0 from the exact decimal
/// expansion, as number text rounds them.
SevenDigits seven_digits_exact(float magnitude);
/// The same from double arithmetic; false, with `out` unchanged, where that
/// arithmetic cannot be sure of them (the value too near a rounding boundary,
/// or outside about 1e-12 to 1e18). number_text_into takes this path first.
bool seven_digits_fast(float magnitude, SevenDigits& out);
/// The seven digits of a finite float above 0: seven_digits_fast where it
/// is sure, seven_digits_exact elsewhere.
SevenDigits seven_digits(float magnitude);

/// Reads a number from the start of `text`: leading blanks, tabs, CR and LF
/// are skipped; an optional sign, digits with an optional point and fraction,
/// an optional exponent (E or D, either case); blanks, tabs, CR and LF inside
/// the number are skipped too; reading stops at the first other character; a
/// text without digits gives 0. The value is the nearest float, held within
/// +-FLT_MAX. "&H" followed by hexadecimal digits reads those digits; with a
/// closing "&" the value is a 32-bit integer, without it up to four digits
/// (leading zeros not counted) are a 16-bit integer ("&HFFFF" is -1).
float read_number(std::string_view text);

/// The blanks that number reading skips: blank, tab, CR and LF.
bool is_number_blank(char c);

/// True when the whole of `text` (blanks around it allowed) is one decimal
/// number as a typed answer must be; an empty answer counts as a number.
bool is_number_answer(std::string_view text);

}  // namespace qs
