#include "common/number.h"

#include <bit>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

namespace qs {
namespace {

// A non-negative integer in base 10^9, least significant limb first. Big
// enough for m * 5^149 (the exact digits of the smallest denormal, about
// 112 decimal digits) and for FLT_MAX (39 digits).
class BigDecimal {
 public:
  static constexpr std::uint32_t kBase = 1000000000U;

  explicit BigDecimal(std::uint32_t value) {
    limbs_[0] = value % kBase;
    if (value >= kBase) {
      limbs_[1] = value / kBase;
      size_ = 2;
    }
  }

  // Any 32-bit factor: limb * factor + carry stays below 2^64.
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0 && size_ < std::size(limbs_)) {
      limbs_[size_++] = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }

  // Divides the number by `divisor` (1 or more) and returns the remainder:
  // remainder * kBase + limb stays below 2^32 * 10^9 < 2^64.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = size_; i-- > 0;) {
      const std::uint64_t part = remainder * kBase + limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    while (size_ > 1 && limbs_[size_ - 1] == 0) --size_;
    return static_cast<std::uint32_t>(remainder);
  }

  std::size_t size() const { return size_; }
  std::uint32_t limb(std::size_t i) const { return limbs_[i]; }

  // The first eight digits of the number as an integer (zeros added when
  // it has fewer), and the count of all its digits.
  std::uint64_t first_eight_digits(int& count) const {
    const std::uint32_t top = limbs_[size_ - 1];
    int top_digits = 1;
    for (std::uint32_t rest = top; rest >= 10; rest /= 10) ++top_digits;
    count = top_digits + 9 * static_cast<int>(size_ - 1);
    std::uint64_t head = top;
    int head_digits = top_digits;
    if (size_ > 1) {
      head = head * kBase + limbs_[size_ - 2];
      head_digits += 9;
    }
    for (; head_digits > 8; --head_digits) head /= 10;
    for (; head_digits < 8; ++head_digits) head *= 10;
    return head;
  }

 private:
  std::uint32_t limbs_[16] = {};
  std::size_t size_ = 1;
};

// Multiplies `number` by `base`^`power`, `step_power` powers at a time.
void multiply_power(BigDecimal& number, std::uint32_t base, int power, std::uint32_t step_factor,
                    int step_power) {
  while (power >= step_power) {
    number.multiply(step_factor);
    power -= step_power;
  }
  std::uint32_t rest = 1;
  while (power-- > 0) rest *= base;
  if (rest != 1) number.multiply(rest);
}

constexpr std::uint64_t kPowersOfTen[] = {
    1ULL,         10ULL,         100ULL,         1000ULL,         10000ULL,
    100000ULL,    1000000ULL,    10000000ULL,    100000000ULL,    1000000000ULL,
    10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL,
    100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
    100000000000000000ULL, 1000000000000000000ULL, 10000000000000000000ULL,
};

// Writes the `count` last decimal digits of `value` (leading zeros
// included) at `size` in `out`; returns the size after them.
std::size_t put_digits(char* out, std::size_t size, std::uint32_t value, int count) {
  const std::size_t end = size + static_cast<std::size_t>(count);
  std::size_t at = end;
  for (; at >= size + 2; value /= 100) {
    const std::uint32_t pair = value % 100 * 2;
    out[--at] = kDigitPairs[pair + 1];
    out[--at] = kDigitPairs[pair];
  }
  if (at > size) out[--at] = static_cast<char>('0' + value % 10);
  return end;
}

// The plain digits of a whole number that is a float of 2^64 or more (a
// 24-bit mantissa times 2^41 to 2^104), divided by `divisor`, at `out`;
// returns their length.
std::size_t put_huge_quotient(char* out, float whole, std::uint32_t divisor,
                              std::uint32_t& remainder) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(whole);
  BigDecimal number((bits & 0x7FFFFFU) | 0x800000U);
  multiply_power(number, 2, static_cast<int>((bits >> 23) & 0xFFU) - 150, 1U << 29, 29);
  remainder = number.divide(divisor);
  std::size_t limb = number.size() - 1;
  std::size_t size =
      static_cast<std::size_t>(std::to_chars(out, out + 10, number.limb(limb)).ptr - out);
  while (limb-- > 0) size = put_digits(out, size, number.limb(limb), 9);
  return size;
}

// The count of digits of a number below 10^7, by halving the range.
int short_digit_count(std::uint32_t n) {
  if (n < 10000) return n < 100 ? (n < 10 ? 1 : 2) : (n < 1000 ? 3 : 4);
  return n < 1000000 ? (n < 100000 ? 5 : 6) : 7;
}

int digit_count(std::uint64_t n) {
  int count = 1;
  while (count < 20 && n >= kPowersOfTen[count]) ++count;
  return count;
}

// The same first eight digits for the floats that 64-bit integers reach:
// whole values below 2^63, and m / 2^k (k below 64) from 10^-5 on. Then
// value * 10^p is m * 10^p / 2^k, and its whole part is exact integer
// arithmetic. False for every other float.
bool fast_first_digits(std::uint32_t mantissa, int binary_exponent, std::uint64_t& first,
                       int& exponent) {
  if (binary_exponent >= 0) {
    if (binary_exponent > 39) return false;
    const std::uint64_t whole = std::uint64_t{mantissa} << binary_exponent;  // below 2^63
    const int count = digit_count(whole);
    first = count >= 8 ? whole / kPowersOfTen[count - 8] : whole * kPowersOfTen[8 - count];
    exponent = count - 1;
    return true;
  }
  const int k = -binary_exponent;
  if (k > 63) return false;
  const std::uint64_t whole = std::uint64_t{mantissa} >> k;
  if (whole > 0) {
    // Below 2^24, so at most eight digits: p = 7 - exponent is 0 to 7.
    exponent = digit_count(whole) - 1;
    first = (std::uint64_t{mantissa} * kPowersOfTen[7 - exponent]) >> k;
    return true;
  }
  // Below 1: the first p from 8 on that gives eight digits. m * 10^p stays
  // below 2^24 * 10^12 < 2^64.
  for (int p = 8; p <= 12; ++p) {
    const std::uint64_t scaled = (std::uint64_t{mantissa} * kPowersOfTen[p]) >> k;
    if (scaled >= kPowersOfTen[7]) {
      first = scaled;
      exponent = 7 - p;
      return true;
    }
  }
  return false;
}

// The first eight digits of the exact decimal expansion of a finite,
// positive float, and the decimal exponent of the first of them
// (value = d.ddddddd... * 10^exponent).
std::uint64_t exact_first_digits(float value, int& exponent) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t biased = (bits >> 23) & 0xFFU;
  std::uint32_t mantissa = bits & 0x7FFFFFU;
  int binary_exponent = -149;
  if (biased != 0) {
    mantissa |= 0x800000U;
    binary_exponent = static_cast<int>(biased) - 150;
  }
  // value = mantissa * 2^binary_exponent; fewer factors to work through
  // when the mantissa's trailing zero bits are moved into the exponent.
  while ((mantissa & 1U) == 0 && binary_exponent < 0) {
    mantissa >>= 1;
    ++binary_exponent;
  }
  std::uint64_t fast = 0;
  if (fast_first_digits(mantissa, binary_exponent, fast, exponent)) return fast;
  BigDecimal number(mantissa);
  int scale = 0;  // value = number / 10^scale
  if (binary_exponent >= 0) {
    multiply_power(number, 2, binary_exponent, 1U << 29, 29);
  } else {
    // m / 2^k = m * 5^k / 10^k
    scale = -binary_exponent;
    multiply_power(number, 5, scale, 1220703125U, 13);  // 5^13
  }
  int count = 0;
  const std::uint64_t first = number.first_eight_digits(count);
  exponent = count - 1 - scale;
  return first;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The hexadecimal digits from `pos` on (the text after "&H").
float read_hex(std::string_view text, std::size_t pos) {
  std::uint32_t value = 0;
  int significant = 0;  // digits after any leading zeros
  while (pos < text.size() && hex_digit(text[pos]) >= 0) {
    const int digit = hex_digit(text[pos]);
    if (significant > 0 || digit != 0) ++significant;
    if (significant <= 8) value = value * 16U + static_cast<std::uint32_t>(digit);
    ++pos;
  }
  // compat: more digits than a 32-bit integer holds would overflow; the
  // value is held at the largest 32-bit integer instead.
  if (significant > 8) return 2147483647.0F;
  const bool closed = pos < text.size() && text[pos] == '&';
  if (!closed && significant <= 4) {
    // compat: up to four digits are a 16-bit integer, so &HFFFF is -1.
    return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
  }
  return static_cast<float>(std::bit_cast<std::int32_t>(value));
}

// The power of ten of the first significant digit of a cleaned decimal
// text (sign, digits, point, "e" and exponent), held within +-2^30; used
// only to tell an overflow from an underflow.
long decimal_magnitude(std::string_view clean) {
  std::size_t pos = 0;
  if (pos < clean.size() && (clean[pos] == '+' || clean[pos] == '-')) ++pos;
  long magnitude = 0;
  bool seen = false;  // a significant digit
  long whole_digits = 0;
  for (; pos < clean.size() && is_digit(clean[pos]); ++pos) {
    if (seen || clean[pos] != '0') {
      seen = true;
      ++whole_digits;
    }
  }
  if (seen) {
    magnitude = whole_digits - 1;
  } else if (pos < clean.size() && clean[pos] == '.') {
    ++pos;
    long zeros = 0;
    while (pos < clean.size() && clean[pos] == '0') {
      ++pos;
      ++zeros;
    }
    magnitude = -zeros - 1;
  }
  while (pos < clean.size() && clean[pos] != 'e') ++pos;
  if (pos < clean.size()) {
    ++pos;
    bool negative = false;
    if (pos < clean.size() && (clean[pos] == '+' || clean[pos] == '-')) negative = clean[pos++] == '-';
    long exponent = 0;
    for (; pos < clean.size() && is_digit(clean[pos]); ++pos) {
      if (exponent < (1L << 30)) exponent = exponent * 10 + (clean[pos] - '0');
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

// The nearest float to a cleaned decimal text (sign, digits with a point,
// "e" and exponent). from_chars reads the same whatever the C locale says
// about the decimal point. `overflow` tells whether the value lies beyond
// the float range (it is then held at +-FLT_MAX); a value too small for the
// smallest float is 0.
float to_float(std::string_view clean, bool& overflow) {
  overflow = false;
  bool negative = false;
  std::string_view body = clean;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  float value = 0.0F;
  const auto result =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    overflow = decimal_magnitude(body) > 0;
    value = overflow ? FLT_MAX : 0.0F;
  } else if (result.ec != std::errc{}) {
    value = 0.0F;
  }
  if (negative) value = -value;
  if (value == 0.0F) value = 0.0F;  // no negative zero
  return value;
}

}  // namespace

bool is_number_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

namespace {

// A character that a number can go on with after its first digits.
bool goes_on_with_number(char c) {
  return is_digit(c) || is_number_blank(c) || c == '.' || c == 'E' || c == 'e' || c == 'D' ||
         c == 'd';
}

}  // namespace

namespace {

// Every power of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Seven significant digits from the first eight, half-up on the eighth.
SevenDigits round_first_eight(std::uint64_t first, int exponent) {
  SevenDigits seven;
  seven.digits = static_cast<std::uint32_t>((first + 5) / 10);
  seven.exponent = exponent;
  if (seven.digits == 10000000) {
    seven.digits = 1000000;
    ++seven.exponent;
  }
  return seven;
}

// The number text of a whole number below 2^32, written at `size` in `out`
// (after any sign); returns the size after it.
//
// Up to seven digits the text is the digits. From 10^7 on it is the
// exponent form: the whole number's first eight digits are the number itself
// or it without its last one or two digits, so the seven digits rounded
// half-up on the eighth are floor((whole + 5 * 10^(e - 7)) / 10^(e - 6)) for
// e, the exponent, from 7 to 9 (floor((floor(whole / 10^j) + 5) / 10) equals
// floor((whole + 5 * 10^j) / 10^(j + 1))). The first digit, the point and
// the six others, their trailing zeros dropped (and the point with them
// when all six are), then the exponent of two digits.
std::size_t put_whole_number(char* out, std::size_t size, std::uint32_t whole) {
  if (whole < 10000000) return put_digits(out, size, whole, short_digit_count(whole));
  std::uint64_t seven = 0;
  int exponent = 0;
  if (whole < 100000000) {
    seven = (std::uint64_t{whole} + 5) / 10;
    exponent = 7;
  } else if (whole < 1000000000) {
    seven = (std::uint64_t{whole} + 50) / 100;
    exponent = 8;
  } else {
    seven = (std::uint64_t{whole} + 500) / 1000;
    exponent = 9;
  }
  if (seven == 10000000) {
    seven = 1000000;
    ++exponent;
  }
  const auto six = static_cast<std::uint32_t>(seven % 1000000);
  out[size++] = static_cast<char>('0' + seven / 1000000);
  out[size++] = '.';
  put_digit_pair(out + size, six / 10000);
  put_digit_pair(out + size + 2, six / 100 % 100);
  put_digit_pair(out + size + 4, six % 100);
  size += 6;
  while (out[size - 1] == '0') --size;
  if (out[size - 1] == '.') --size;
  out[size++] = 'E';
  out[size++] = '+';
  out[size++] = static_cast<char>('0' + exponent / 10);
  out[size++] = static_cast<char>('0' + exponent % 10);
  return size;
}

}  // namespace

SevenDigits seven_digits_exact(float magnitude) {
  int exponent = 0;
  const std::uint64_t first = exact_first_digits(magnitude, exponent);
  return round_first_eight(first, exponent);
}

bool seven_digits_fast(float magnitude, SevenDigits& out) {
  // Why this agrees with the exact rule: the float widened to a double is
  // exact, and so is every power of ten up to 10^22. One multiplication or
  // division by such a power gives `scaled`, the value times 10^(6 - e),
  // rounded once: within 2^-53 of it relatively, so within 1.2e-9 of the
  // exact product, which is below 10^7. When `scaled` lies more than
  // kMargin inside [10^6, 10^7), so does the exact product, and e is the
  // decimal exponent of the value's first digit. The seven digits rounded
  // half-up on the eighth are floor(exact product + 0.5); that floor can
  // only differ from that of scaled when the fraction is near 0.5, and
  // there, within kMargin, the exact rule decides instead.
  constexpr double kMargin = 1e-6;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  const int binary_exponent = static_cast<int>((bits >> 23) & 0xFFU) - 127;
  if (binary_exponent < -40 || binary_exponent > 60) return false;
  const auto scale = [magnitude](int power) {
    const double wide = static_cast<double>(magnitude);
    return power >= 0 ? wide * kExactPowers[power] : wide / kExactPowers[-power];
  };
  // The decimal exponent from the binary one (1233 / 4096 is just below
  // log10(2)); it may be one off either way, which one step mends.
  int exponent = (binary_exponent * 1233) >> 12;
  double scaled = scale(6 - exponent);
  if (scaled >= 1e7) {
    scaled = scale(6 - ++exponent);
  } else if (scaled < 1e6) {
    scaled = scale(6 - --exponent);
  }
  if (!(scaled >= 1e6 + kMargin && scaled < 1e7 - kMargin)) return false;
  // scaled is positive, so the conversion is its floor, and the fraction
  // is exact: both lie on the grid of scaled's last bit.
  const auto whole = static_cast<std::uint32_t>(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < kMargin) return false;
  out.digits = fraction > 0.5 ? whole + 1 : whole;
  out.exponent = exponent;
  if (out.digits == 10000000) {
    out.digits = 1000000;
    ++out.exponent;
  }
  return true;
}

SevenDigits seven_digits(float magnitude) {
  if (magnitude >= 8192.0F && magnitude < 1e7F) {
    // The seconds of long recordings, by integer arithmetic. There a float
    // is mantissa / 2^k (the mantissa of 24 bits, k from 0 to 10) and its
    // first digit stands at 10^e, e from 3 to 6. The seven digits rounded
    // half-up on the exact value are floor(magnitude * 10^(6 - e) + 1/2) =
    // floor((2 * mantissa * 10^(6 - e) + 2^k) / 2^(k + 1)), exact in 64
    // bits; where that reaches 10^7 they are 10^6 at the next exponent.
    const auto bits = std::bit_cast<std::uint32_t>(magnitude);
    const std::uint64_t mantissa = (bits & 0x7FFFFFU) | 0x800000U;
    const int k = 150 - static_cast<int>(bits >> 23);
    int exponent = 6;
    if (magnitude < 1e4F) {
      exponent = 3;
    } else if (magnitude < 1e5F) {
      exponent = 4;
    } else if (magnitude < 1e6F) {
      exponent = 5;
    }
    const std::uint64_t scale = kPowersOfTen[6 - exponent];
    SevenDigits seven;
    seven.digits =
        static_cast<std::uint32_t>((2 * mantissa * scale + (std::uint64_t{1} << k)) >> (k + 1));
    seven.exponent = exponent;
    if (seven.digits == 10000000) {
      seven.digits = 1000000;
      ++seven.exponent;
    }
    return seven;
  }
  SevenDigits seven;
  if (!seven_digits_fast(magnitude, seven)) seven = seven_digits_exact(magnitude);
  return seven;
}

std::size_t number_text_into(float value, char* out) {
  if (std::isinf(value)) value = std::copysign(FLT_MAX, value);
  if (std::isnan(value) || value == 0.0F) {
    out[0] = '0';
    return 1;
  }
  const bool negative = std::signbit(value);

  // Whole values below 2^32, the most common numbers of all (milliseconds,
  // sizes, margins): integer arithmetic alone.
  if (std::fabs(value) < 4294967296.0F && value == std::trunc(value)) {
    const auto whole = static_cast<std::uint32_t>(std::fabs(value));
    out[0] = '-';
    return put_whole_number(out, negative ? 1 : 0, whole);
  }

  const SevenDigits seven = seven_digits(std::fabs(value));
  const int exponent = seven.exponent;
  std::uint32_t kept = seven.digits;

  // Trailing zeros dropped (kept is at least 10^6, so a digit remains).
  int length = 7;
  while (kept % 10 == 0) {
    kept /= 10;
    --length;
  }

  std::size_t size = 0;
  if (negative) out[size++] = '-';
  const int last_place = exponent - (length - 1);  // power of ten of the last digit
  if (exponent <= 6 && last_place >= -7) {
    if (last_place >= 0) {
      // A whole number: the digits, then zeros down to the ones.
      size = put_digits(out, size, kept, length);
      for (int i = 0; i < last_place; ++i) out[size++] = '0';
    } else if (exponent >= 0) {
      // The point inside the digits, after the ones digit.
      const auto fraction_length = static_cast<std::size_t>(-last_place);
      const auto divisor = static_cast<std::uint32_t>(kPowersOfTen[fraction_length]);
      size = put_digits(out, size, kept / divisor, exponent + 1);
      out[size++] = '.';
      size = put_digits(out, size, kept % divisor, static_cast<int>(fraction_length));
    } else {
      // Below 1: the point, zeros down to the first digit, the digits.
      out[size++] = '.';
      for (int i = exponent + 1; i < 0; ++i) out[size++] = '0';
      size = put_digits(out, size, kept, length);
    }
  } else {
    // The first digit, the point and the others, then the exponent.
    const auto divisor = static_cast<std::uint32_t>(kPowersOfTen[length - 1]);
    out[size++] = static_cast<char>('0' + kept / divisor);
    if (length > 1) {
      out[size++] = '.';
      size = put_digits(out, size, kept % divisor, length - 1);
    }
    out[size++] = 'E';
    out[size++] = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) out[size++] = static_cast<char>('0' + magnitude / 100);
    out[size++] = static_cast<char>('0' + magnitude / 10 % 10);
    out[size++] = static_cast<char>('0' + magnitude % 10);
  }
  return size;
}

std::size_t thousandths_text_into(std::uint32_t ms, char* out) {
  // Below 10^7 the float nearest ms / 1000 lies closer to ms / 1000 than
  // half a unit of the seventh significant digit (for each power of ten
  // below 10^4, half the float spacing is below half that unit), and
  // ms / 1000 has at most seven significant digits: so the number text's
  // rounding gives ms / 1000 itself, in the plain form.
  if (ms == 0) {
    out[0] = '0';
    return 1;
  }
  std::size_t size = 0;
  const std::uint32_t whole = ms / 1000;
  const std::uint32_t fraction = ms % 1000;
  if (whole > 0) size = put_digits(out, 0, whole, short_digit_count(whole));
  if (fraction == 0) return size;
  // The point and the three digits of the fraction, its trailing zeros
  // dropped (one digit at least is not a zero).
  out[size] = '.';
  out[size + 1] = static_cast<char>('0' + fraction / 100);
  put_digit_pair(out + size + 2, fraction % 100);
  size += 4;
  while (out[size - 1] == '0') --size;
  return size;
}

std::size_t whole_quotient_into(float value, std::uint32_t divisor, char* out,
                                std::uint32_t& remainder) {
  if (std::isinf(value)) value = FLT_MAX;
  const float whole = std::isnan(value) ? 0.0F : std::trunc(value);
  if (whole < 18446744073709551616.0F) {
    const auto number = static_cast<std::uint64_t>(whole);
    remainder = static_cast<std::uint32_t>(number % divisor);
    return static_cast<std::size_t>(std::to_chars(out, out + 20, number / divisor).ptr - out);
  }
  return put_huge_quotient(out, whole, divisor, remainder);
}

std::size_t whole_digits_into(float value, char* out) {
  std::size_t size = 0;
  if (value <= -1.0F) out[size++] = '-';
  std::uint32_t remainder = 0;
  return size + whole_quotient_into(std::fabs(value), 1, out + size, remainder);
}

Text number_text(float value) {
  char out[kNumberTextRoom];
  return Text(out, number_text_into(value, out));
}

Text number_text_bare(float value) {
  if (std::isnan(value)) value = 0.0F;
  Text out = value >= 0.0F ? Text(" ") : Text();
  out += number_text(value);
  return out;
}

float read_number(std::string_view text) {
  std::size_t pos = 0;
  const auto skip_blanks = [&] {
    while (pos < text.size() && is_number_blank(text[pos])) ++pos;
  };
  const auto take_digits = [&](std::string& clean) {
    std::size_t count = 0;
    while (pos < text.size()) {
      const char c = text[pos];
      if (is_digit(c)) {
        clean += c;
        ++count;
      } else if (!is_number_blank(c)) {
        break;
      }
      ++pos;
    }
    return count;
  };

  skip_blanks();
  if (pos + 1 < text.size() && text[pos] == '&' && (text[pos + 1] == 'H' || text[pos + 1] == 'h')) {
    return read_hex(text, pos + 2);
  }

  // Plain digits, the most common number of all (SYNC times, sizes): up to
  // nine of them with nothing after that would go on with the number are a
  // whole number below 2^30, which converts to the same nearest float.
  {
    std::uint32_t whole = 0;
    std::size_t end = pos;
    while (end < text.size() && end - pos < 10 && is_digit(text[end])) {
      whole = whole * 10U + static_cast<std::uint32_t>(text[end] - '0');
      ++end;
    }
    const std::size_t count = end - pos;
    if (count > 0 && count <= 9 && (end == text.size() || !goes_on_with_number(text[end]))) {
      return static_cast<float>(whole);
    }
  }

  std::string clean;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) clean += text[pos++];
  skip_blanks();
  std::size_t digit_count = take_digits(clean);
  if (pos < text.size() && text[pos] == '.') {
    clean += '.';
    ++pos;
    digit_count += take_digits(clean);
  }
  if (digit_count == 0) return 0.0F;
  if (pos < text.size()) {
    const char c = text[pos];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      clean += 'e';
      ++pos;
      skip_blanks();
      if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) clean += text[pos++];
      take_digits(clean);  // "1e" with no digits reads as 1
    }
  }
  bool overflow = false;
  return to_float(clean, overflow);
}

bool is_number_answer(std::string_view text) {
  const auto is_edge_blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && is_edge_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_edge_blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return true;

  std::size_t pos = 0;
  const auto count_digits = [&] {
    std::size_t count = 0;
    while (pos < text.size() && is_digit(text[pos])) {
      ++pos;
      ++count;
    }
    return count;
  };
  if (text[pos] == '+' || text[pos] == '-') ++pos;
  std::size_t mantissa_digits = count_digits();
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    mantissa_digits += count_digits();
  }
  if (mantissa_digits == 0) return false;
  const std::size_t mantissa_end = pos;
  if (pos < text.size()) {
    const char c = text[pos];
    if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return false;
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (count_digits() == 0 || pos != text.size()) return false;
  }
  Text clean(text.substr(0, mantissa_end));
  if (mantissa_end < text.size()) {
    clean += 'e';
    clean += text.substr(mantissa_end + 1);
  }
  // Overflow is refused; a tiny value that underflows to zero is accepted.
  bool overflow = false;
  to_float(clean, overflow);
  return !overflow;
}

}  // namespace qs
