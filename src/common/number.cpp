#include "common/number.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// strtof on a cleaned copy, held within the float range.
float to_float(const std::string& clean) {
  float value = std::strtof(clean.c_str(), nullptr);
  if (std::isinf(value)) value = std::copysign(FLT_MAX, value);
  if (value == 0.0F) value = 0.0F;  // no negative zero
  return value;
}

}  // namespace

bool is_number_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

Text number_text(float value) {
  if (std::isnan(value)) return "0";
  if (std::isinf(value)) value = std::copysign(FLT_MAX, value);
  if (value == 0.0F) return "0";
  const bool negative = std::signbit(value);

  int exponent = 0;
  const std::uint64_t first = exact_first_digits(std::fabs(value), exponent);

  // Seven significant digits, half-up on the eighth; trailing zeros dropped.
  std::uint64_t kept = (first + 5) / 10;
  if (kept == 10000000) {
    kept = 1000000;
    ++exponent;
  }
  char digits[7];
  int length = 7;
  for (int i = 6; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + kept % 10);
    kept /= 10;
  }
  while (length > 1 && digits[length - 1] == '0') --length;

  // Built in a buffer: the writers call this for every number they put out.
  char out[24];
  int size = 0;
  if (negative) out[size++] = '-';
  const int last_place = exponent - (length - 1);  // power of ten of the last digit
  if (exponent <= 6 && last_place >= -7) {
    if (exponent >= 0) {
      for (int i = 0; i <= exponent; ++i) out[size++] = i < length ? digits[i] : '0';
      if (length > exponent + 1) out[size++] = '.';
      for (int i = exponent + 1; i < length; ++i) out[size++] = digits[i];
    } else {
      out[size++] = '.';
      for (int i = exponent + 1; i < 0; ++i) out[size++] = '0';
      for (int i = 0; i < length; ++i) out[size++] = digits[i];
    }
  } else {
    out[size++] = digits[0];
    if (length > 1) out[size++] = '.';
    for (int i = 1; i < length; ++i) out[size++] = digits[i];
    out[size++] = 'E';
    out[size++] = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) out[size++] = static_cast<char>('0' + magnitude / 100);
    out[size++] = static_cast<char>('0' + magnitude / 10 % 10);
    out[size++] = static_cast<char>('0' + magnitude % 10);
  }
  return Text(out, static_cast<std::size_t>(size));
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
      take_digits(clean);  // "1e" with no digits reads as 1, as strtof does
    }
  }
  return to_float(clean);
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
  return std::isfinite(std::strtof(clean.c_str(), nullptr));
}

}  // namespace qs
