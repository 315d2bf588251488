#include "common/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace qs {
namespace {

struct TextCase {
  float value;
  const char* text;
};

TEST(NumberText, Table) {
  const TextCase cases[] = {
      {0.0F, "0"},
      {-0.0F, "0"},
      {3.0F, "3"},
      {0.5F, ".5"},
      {-0.5F, "-.5"},
      {-2.5F, "-2.5"},
      {1.05F, "1.05"},  // 1.0499999523... rounds up on its eighth digit
      {12345.996F, "12346"},
      {32768.999F, "32769"},
      {100 / 30.F, "3.333333"},
      {250 / 30.F, "8.333333"},
      {123456.7F, "123456.7"},
      // Half-up on the exact expansion, where round-half-even would differ.
      {12345685.0F, "1.234569E+07"},
      {16777215.0F, "1.677722E+07"},
      {8388606.5F, "8388607"},
      {1234566.5F, "1234567"},
      {1234567.5F, "1234568"},
      // The seven digits before the point.
      {1000000.0F, "1000000"},
      {1234567.0F, "1234567"},
      {9999999.0F, "9999999"},
      {9999999.5F, "1E+07"},  // the float is ten million
      {10000000.0F, "1E+07"},
      {-10000000.0F, "-1E+07"},
      {12345678.0F, "1.234568E+07"},
      {99999995.0F, "9.999999E+07"},
      {FLT_MAX, "3.402823E+38"},
      {-FLT_MAX, "-3.402823E+38"},
      // Just below 1, and a carry through all seven digits.
      {0.99999994F, ".9999999"},
      {0.01F, ".01"},  // 0.0099999997764...
      {0.1F, ".1"},
      // The last kept digit at most seven places after the point.
      {0.1234567F, ".1234567"},
      {0.12345678F, ".1234568"},
      {0.0123F, ".0123"},
      {0.012345678F, "1.234568E-02"},
      {0.0000012F, ".0000012"},
      {0.00000125F, "1.25E-06"},
      {1e-7F, ".0000001"},  // 9.99999997e-8 carries up to one digit at the seventh place
      {-1e-7F, "-.0000001"},
      {0.00000012F, "1.2E-07"},
      {1e-8F, "1E-08"},
      {1.5e-8F, "1.5E-08"},
      // Tiny and denormal values.
      {FLT_MIN, "1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
      {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45"},
      {std::bit_cast<float>(0x007FFFFFU), "1.175494E-38"},
      // Values that never come from a run but must not break the text.
      {std::numeric_limits<float>::infinity(), "3.402823E+38"},
      {-std::numeric_limits<float>::infinity(), "-3.402823E+38"},
      {std::numeric_limits<float>::quiet_NaN(), "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_text(c.value), c.text) << "value " << static_cast<double>(c.value);
  }
}

TEST(NumberText, BareKeepsBlankBeforeNonNegative) {
  EXPECT_EQ("Error Code #:" + number_text_bare(62.0F), "Error Code #: 62");
  EXPECT_EQ(number_text_bare(0.0F), " 0");
  EXPECT_EQ(number_text_bare(-0.0F), " 0");
  EXPECT_EQ(number_text_bare(0.5F), " .5");
  EXPECT_EQ(number_text_bare(1e7F), " 1E+07");
  EXPECT_EQ(number_text_bare(-1.0F), "-1");
  EXPECT_EQ(number_text_bare(-0.5F), "-.5");
}

// A reference built another way: glibc prints the exact binary value of a
// double when asked for enough digits, so the digit string of "%.*e" with a
// generous precision is the exact expansion. A float m * 2^-k (m below 2^24)
// has at most 8 + 0.7 k significant digits, a whole float at most 39; two
// more are asked for and must come out as zeros. The digits are rounded half-up as an integer and laid
// out through integer scaling.
std::string reference_text(float value) {
  if (value == 0.0F) return "0";
  int binary_exponent = 0;
  std::frexp(value, &binary_exponent);
  const int k = binary_exponent < 24 ? 24 - binary_exponent : 0;  // 2^-k is the last bit's place
  const int precision = (k > 0 ? 8 + (k * 7 + 9) / 10 : 39) + 2;
  // "d.<precision digits>e<sign><exponent>"
  char printed[200];
  std::snprintf(printed, sizeof printed, "%.*e", precision, std::fabs(static_cast<double>(value)));
  if (printed[precision] != '0' || printed[precision + 1] != '0') return "<inexact print>";
  long long first_eight = printed[0] - '0';
  for (int i = 2; i < 9; ++i) first_eight = first_eight * 10 + (printed[i] - '0');
  int exponent = std::atoi(printed + 2 + precision + 1);

  long long kept = (first_eight + 5) / 10;
  if (kept == 10000000) {
    kept = 1000000;
    ++exponent;
  }
  int scale = exponent - 6;  // value = kept * 10^scale
  while (kept % 10 == 0) {
    kept /= 10;
    ++scale;
  }
  std::string out = value < 0 ? "-" : "";
  char piece[32];
  if (exponent < 7 && scale >= -7) {
    long long ten_millionths = kept;  // value * 10^7, an integer below 10^14
    for (int i = 0; i < scale + 7; ++i) ten_millionths *= 10;
    if (ten_millionths >= 10000000) {
      std::snprintf(piece, sizeof piece, "%lld", ten_millionths / 10000000);
      out += piece;
    }
    std::snprintf(piece, sizeof piece, "%07lld", ten_millionths % 10000000);
    std::string fraction = piece;
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) {
      out += '.';
      out += fraction;
    }
    return out;
  }
  std::snprintf(piece, sizeof piece, "%lld", kept);
  out += piece[0];
  if (piece[1] != '\0') {
    out += '.';
    out += piece + 1;
  }
  std::snprintf(piece, sizeof piece, "E%+03d", exponent);
  return out + piece;
}

TEST(NumberText, MatchesReferenceOverManyFloats) {
  std::vector<float> sample;
  std::mt19937 random(20240521U);
  // Any bit pattern: every magnitude and sign, denormals included.
  while (sample.size() < 600000) {
    const auto bits = static_cast<std::uint32_t>(random());
    if (((bits >> 23) & 0xFFU) != 0xFFU) sample.push_back(std::bit_cast<float>(bits));
  }
  // Denormals only.
  for (int i = 0; i < 80000; ++i) {
    const auto bits = (static_cast<std::uint32_t>(random()) & 0x807FFFFFU) | 1U;
    sample.push_back(std::bit_cast<float>(bits));
  }
  // Runs of neighbouring floats around the places where the layout changes,
  // both signs.
  const float centres[] = {1e7F, 9999999.0F, 1e6F, 1.0F, 0.1F, 0.01F, 1e-6F, 1e-7F, 1e-8F, FLT_MIN};
  for (const float centre : centres) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(centre);
    for (std::uint32_t step = 0; step < 80000; ++step) {
      const float f = std::bit_cast<float>(bits - 40000U + step);
      sample.push_back(step % 2 == 0 ? f : -f);
    }
  }
  // Every integer near 2^24, where floats stop holding all of them.
  for (std::int32_t i = (1 << 24) - 100000; i < (1 << 24) + 100000; ++i) {
    sample.push_back(static_cast<float>(i));
  }
  ASSERT_GT(sample.size(), 1500000U);

  int mismatches = 0;
  for (const float f : sample) {
    const std::string expected = reference_text(f);
    const std::string actual = number_text(f);
    if (actual != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<std::uint32_t>(f) << std::dec << " ("
                    << static_cast<double>(f) << "): got " << actual << ", reference " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The writers' most common numbers: whole values (milliseconds, sizes) and
// whole milliseconds in seconds. Every one of the first 300,000, then a
// sweep up to and past the exponent form, both signs.
TEST(NumberText, MatchesReferenceOnWholeValuesAndSeconds) {
  std::vector<float> sample;
  for (int i = 0; i < 300000; ++i) {
    sample.push_back(static_cast<float>(i));
    sample.push_back(static_cast<float>(i) / 1000.0F);
  }
  for (double x = 300000; x < 1e20; x = x * 1.0003 + 1) {
    sample.push_back(static_cast<float>(x));
    sample.push_back(-static_cast<float>(x));
    sample.push_back(static_cast<float>(std::floor(x)) / 1000.0F);
  }
  int mismatches = 0;
  for (const float f : sample) {
    const std::string expected = reference_text(f);
    const std::string actual = number_text(f);
    if (actual != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "value " << static_cast<double>(f) << ": got " << actual << ", reference "
                    << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Whole values of eight to ten digits around the places where their number
// text changes: the exponent, and the rounding of the eighth digit that
// carries into it. Every whole float of each run, both signs.
TEST(NumberText, MatchesReferenceOnLongWholeValues) {
  int mismatches = 0;
  for (const float centre : {1e7F, 99999995.0F, 1e8F, 999999950.0F, 1e9F, 4294967296.0F,
                             12345678.0F, 12345650.0F, 123456750.0F}) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(centre);
    for (std::uint32_t step = 0; step < 20000; ++step) {
      const float f = std::bit_cast<float>(bits - 10000U + step);
      if (f != std::trunc(f)) continue;
      for (const float value : {f, -f}) {
        const std::string expected = reference_text(value);
        const std::string actual = number_text(value);
        if (actual != expected && ++mismatches <= 10) {
          ADD_FAILURE() << "value " << static_cast<double>(value) << ": got " << actual
                        << ", reference " << expected;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The double-arithmetic digits against the exact ones, wherever the fast
// path takes a value: every float of the binades that hold the writers'
// times past 2.3 hours (seconds from 8192, milliseconds from 2^24), every
// float of the form n + 0.5 from 10^6 to 2 * 10^6 (an exact tie at the
// eighth digit), and millions of random floats over the fast path's range.
TEST(NumberText, FastDigitsEqualTheExactOnesWhereverTaken) {
  long checked = 0;
  long taken = 0;
  int mismatches = 0;
  const auto check = [&](float f) {
    ++checked;
    SevenDigits fast;
    if (!seven_digits_fast(f, fast)) return;
    ++taken;
    const SevenDigits exact = seven_digits_exact(f);
    if ((fast.digits != exact.digits || fast.exponent != exact.exponent) && ++mismatches <= 10) {
      ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<std::uint32_t>(f) << std::dec << " ("
                    << static_cast<double>(f) << "): fast " << fast.digits << "E" << fast.exponent
                    << ", exact " << exact.digits << "E" << exact.exponent;
    }
  };
  for (const float low : {8192.0F, 16777216.0F}) {
    const std::uint32_t first = std::bit_cast<std::uint32_t>(low);
    for (std::uint32_t bits = first; bits < first + (1U << 23); ++bits) {
      check(std::bit_cast<float>(bits));
    }
  }
  EXPECT_GT(taken, checked * 99 / 100);

  const long ties_taken = taken;
  for (int n = 1000000; n < 2000000; ++n) check(static_cast<float>(n) + 0.5F);
  EXPECT_EQ(taken, ties_taken) << "an exact tie must be left to the exact rule";

  std::mt19937 random(20261223U);
  const long random_checked = checked;
  const long random_taken = taken;
  for (int i = 0; i < 12000000; ++i) {
    // Binary exponents -40 to 60, any mantissa.
    const auto mantissa = static_cast<std::uint32_t>(random()) & 0x7FFFFFU;
    const auto biased = static_cast<std::uint32_t>(87U + random() % 101U);
    check(std::bit_cast<float>((biased << 23) | mantissa));
  }
  // Exact ties at the eighth digit (about one float in a hundred) are left
  // to the exact rule.
  EXPECT_GT(taken - random_taken, (checked - random_checked) * 98 / 100);
  EXPECT_EQ(mismatches, 0);
}

// Milliseconds as seconds from their digits, against the number text of
// the float itself, for every whole millisecond it takes.
// The integer digits of the seconds of long recordings, 8,192 to 10^7,
// against the exact ones: every float of the range, and every float
// around each power of ten in it, where the exponent changes.
TEST(NumberText, DigitsOfLongSecondsEqualTheExactOnes) {
  int mismatches = 0;
  const auto check = [&mismatches](float f) {
    const SevenDigits got = seven_digits(f);
    const SevenDigits exact = seven_digits_exact(f);
    if ((got.digits != exact.digits || got.exponent != exact.exponent) && ++mismatches <= 10) {
      ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<std::uint32_t>(f) << std::dec << " ("
                    << static_cast<double>(f) << "): " << got.digits << "E" << got.exponent
                    << ", exact " << exact.digits << "E" << exact.exponent;
    }
  };
  const std::uint32_t first = std::bit_cast<std::uint32_t>(8192.0F);
  const std::uint32_t last = std::bit_cast<std::uint32_t>(1e7F);
  for (std::uint32_t bits = first; bits < last; ++bits) check(std::bit_cast<float>(bits));
  for (const float centre : {8192.0F, 1e4F, 1e5F, 1e6F, 1e7F}) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(centre);
    for (std::uint32_t step = 0; step < 20000; ++step) check(std::bit_cast<float>(bits - 10000U + step));
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(NumberText, ThousandthsEqualTheNumberTextOfTheSeconds) {
  int mismatches = 0;
  for (std::uint32_t ms = 0; ms < 10000000; ++ms) {
    char fast[kNumberTextRoom];
    char rule[kNumberTextRoom];
    const std::string_view got(fast, thousandths_text_into(ms, fast));
    const std::string_view expected(rule, number_text_into(static_cast<float>(ms) / 1000.0F, rule));
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "ms " << ms << ": got " << got << ", number text " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(NumberText, IntoABufferGivesTheSameText) {
  const float values[] = {0.0F, -0.0F, 1.0F, -2.5F, 1e7F, 1.5e-8F, FLT_MAX, -FLT_MAX,
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(), 12345.678F, 1e-45F};
  for (const float f : values) {
    char out[kNumberTextRoom];
    EXPECT_EQ(number_text(f), std::string(out, number_text_into(f, out)));
  }
}

TEST(WholeDigits, Table) {
  const TextCase cases[] = {
      {0.0F, "0"},
      {-0.0F, "0"},
      {0.99F, "0"},
      {-0.5F, "0"},  // no "-" before a 0
      {-1.0F, "-1"},
      {1500.5F, "1500"},
      {9999999.0F, "9999999"},
      {10000000.0F, "10000000"},  // number text 1E+07
      {10032920.0F, "10032920"},
      {-19995000.0F, "-19995000"},
      {4294967296.0F, "4294967296"},
      {18446744073709551616.0F, "18446744073709551616"},  // 2^64
      {1e20F, "100000002004087734272"},
      {FLT_MAX, "340282346638528859811704183484516925440"},
      {-FLT_MAX, "-340282346638528859811704183484516925440"},
      {std::numeric_limits<float>::infinity(), "340282346638528859811704183484516925440"},
      {std::numeric_limits<float>::quiet_NaN(), "0"},
  };
  for (const TextCase& c : cases) {
    char out[kWholeDigitsRoom];
    EXPECT_EQ(c.text, std::string(out, whole_digits_into(c.value, out))) << c.value;
  }
}

// The C library writes the exact digits of a double, which holds every
// float: every 1,009th float of either sign.
TEST(WholeDigits, MatchTheCLibraryOverAllMagnitudes) {
  int mismatches = 0;
  for (std::uint64_t bits = 0; bits < 0x100000000ULL; bits += 1009) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (!std::isfinite(value)) continue;
    char out[kWholeDigitsRoom];
    const std::string got(out, whole_digits_into(value, out));
    char expected[64];
    const double whole = std::trunc(static_cast<double>(value));
    std::snprintf(expected, sizeof expected, "%.0f", whole == 0 ? 0.0 : whole);
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "bits " << bits << ": got " << got << ", C library " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(WholeDigits, QuotientAndRemainder) {
  const struct {
    float value;
    std::uint32_t divisor;
    const char* quotient;
    std::uint32_t remainder;
  } cases[] = {
      {0.0F, 3600000, "0", 0},
      {12345996.0F, 3600000, "3", 1545996},
      {1e20F, 3600000, "27777778334468", 2934272},
      {1e20F, 4294967295U, "23283064837", 1808228357},
      {FLT_MAX, 1000, "340282346638528859811704183484516925", 440},
  };
  for (const auto& c : cases) {
    char out[kWholeDigitsRoom];
    std::uint32_t remainder = 0;
    EXPECT_EQ(c.quotient, std::string(out, whole_quotient_into(c.value, c.divisor, out, remainder)))
        << c.value;
    EXPECT_EQ(c.remainder, remainder) << c.value;
  }
}

struct ReadCase {
  const char* text;
  float value;
};

void expect_reads(const std::vector<ReadCase>& cases) {
  for (const auto& c : cases) {
    const float value = read_number(c.text);
    EXPECT_EQ(value, c.value) << "text \"" << c.text << "\"";
    EXPECT_FALSE(std::signbit(value) && value == 0.0F) << "negative zero from \"" << c.text << "\"";
  }
}

TEST(ReadNumber, Decimal) {
  expect_reads({
      {"12", 12.0F},
      {" 1", 1.0F},
      {" \t\r\n12", 12.0F},
      {"1500.5", 1500.5F},
      {"8pt", 8.0F},
      {"10", 10.0F},
      {"12:30", 12.0F},
      {"1,5", 1.0F},
      {"1.5.5", 1.5F},
      {"-.5", -0.5F},
      {"+7", 7.0F},
      {".5", 0.5F},
      {"5.", 5.0F},
      {"0.1", 0.1F},
      {"-0", 0.0F},
      // No digits.
      {"", 0.0F},
      {"abc", 0.0F},
      {".", 0.0F},
      {"-", 0.0F},
      {"- .", 0.0F},
      {"\"1000\"", 0.0F},
      {"e5", 0.0F},
      // Blanks inside the number are skipped.
      {"1 000", 1000.0F},
      {"- 5", -5.0F},
      {"1. 5", 1.5F},
      {"1\t2\r\n3", 123.0F},
      {"1 e 3", 1000.0F},
      // Exponents.
      {"1e3", 1000.0F},
      {"1E3", 1000.0F},
      {"1d3", 1000.0F},
      {"2.5D1", 25.0F},
      {"1e+3", 1000.0F},
      {"1E-2", 0.01F},
      {"1e3x", 1000.0F},
      {"1e", 1.0F},
      {"1e-", 1.0F},
      {"1ex", 1.0F},
  });
}

TEST(ReadNumber, RoundsCorrectlyAndStaysInRange) {
  expect_reads({
      {"16777217", 16777216.0F},  // a tie, to even
      {"16777219", 16777220.0F},
      {"1.00000005960464477539062500001", std::nextafter(1.0F, 2.0F)},  // just past a tie
      {"1.000000059604644775390625", 1.0F},                                 // the tie itself
      {"3.4028235e38", FLT_MAX},
      {"1e39", FLT_MAX},
      {"-1e39", -FLT_MAX},
      {"1e99999999999999999999", FLT_MAX},
      {"1e-40", 1e-40F},
      {"1e-50", 0.0F},
      {"-1e-50", 0.0F},
  });
  EXPECT_EQ(read_number("1" + std::string(1000, '0')), FLT_MAX);
  EXPECT_EQ(read_number(std::string(5000, '0') + "5"), 5.0F);
  EXPECT_EQ(read_number("." + std::string(5000, '0') + "5"), 0.0F);
}

// strtof in the "C" locale, held within +-FLT_MAX, as a reference for texts
// that need no cleaning.
float reference_read(const std::string& text) {
  float value = std::strtof(text.c_str(), nullptr);
  if (std::isinf(value)) value = std::copysign(FLT_MAX, value);
  if (value == 0.0F) value = 0.0F;
  return value;
}

TEST(ReadNumber, MatchesTheCLibraryOverASweep) {
  std::mt19937 random(77U);
  std::vector<std::string> texts;
  // Printed floats of every magnitude, shortest and long forms.
  for (int i = 0; i < 100000; ++i) {
    const auto bits = static_cast<std::uint32_t>(random());
    if (((bits >> 23) & 0xFFU) == 0xFFU) continue;
    const float f = std::bit_cast<float>(bits);
    char printed[80];
    std::snprintf(printed, sizeof printed, i % 3 == 0 ? "%.9g" : i % 3 == 1 ? "%.20e" : "%.3f",
                  static_cast<double>(f));
    texts.push_back(printed);
  }
  // Random digit strings with a point, an exponent and a sign somewhere.
  for (int i = 0; i < 100000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : random() % 4 == 0 ? "+" : "";
    const std::size_t digits = 1 + random() % 30;
    const std::size_t point = random() % (digits + 2);
    for (std::size_t d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 2 == 0) {
      text += random() % 2 == 0 ? "e" : "E";
      if (random() % 2 == 0) text += random() % 2 == 0 ? "-" : "+";
      text += std::to_string(random() % 90);
    }
    texts.push_back(text);
  }
  // Whole milliseconds, as the SYNC tags give them.
  for (int ms = 0; ms < 100000; ms += 7) texts.push_back(std::to_string(ms));
  // Whole numbers of up to twelve digits, alone or followed by other text.
  const char* const tails[] = {"", "pt", ";", ":30", ",5", "x", "0"};
  for (int i = 0; i < 50000; ++i) {
    const std::uint64_t whole = (std::uint64_t{random()} << 32 | random()) % 1000000000000ULL;
    texts.push_back(std::to_string(whole >> (random() % 40)) + tails[random() % std::size(tails)]);
  }
  int mismatches = 0;
  for (const std::string& text : texts) {
    const float expected = reference_read(text);
    const float actual = read_number(text);
    if (std::bit_cast<std::uint32_t>(actual) != std::bit_cast<std::uint32_t>(expected) &&
        ++mismatches <= 10) {
      ADD_FAILURE() << "text \"" << text << "\": got " << actual << ", reference " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ReadNumber, Hexadecimal) {
  expect_reads({
      // With the closing "&": a 32-bit integer.
      {"&HFFFFFF&", 16777215.0F},
      {"&H0000FF&", 255.0F},
      {"&HFFFF&", 65535.0F},
      {"&HFFFFFFF&", 268435455.0F},
      {"&HFFFFFFFF&", -1.0F},
      {"&HAbC&x", 2748.0F},
      {"&H&", 0.0F},
      // Without it: up to four digits are 16-bit, more are 32-bit.
      {"&HFFFF", -1.0F},
      {"&H7FFF", 32767.0F},
      {"&H8000", -32768.0F},
      {"&hff", 255.0F},
      {"&H10000", 65536.0F},
      {"&H00000000FFFF", -1.0F},  // leading zeros do not count
      {"&HFFFFFFFF", -1.0F},
      {"&H80000000", -2147483648.0F},
      {"&H7FFFFFFF", 2147483647.0F},
      // Too many digits for 32 bits is held at the largest 32-bit integer.
      {"&H123456789", 2147483647.0F},
      {"&HFFFFFFFFFFFFFFFFFFFFFFFF&", 2147483647.0F},
      // Stops at the first other character.
      {"&Hzz", 0.0F},
      {"&H1G", 1.0F},
      {"&H1 2", 1.0F},
      {"  &H10", 16.0F},
      {"&", 0.0F},
      {"&O17", 0.0F},
  });
}

TEST(IsNumberAnswer, Table) {
  const struct {
    const char* text;
    bool number;
  } cases[] = {
      {"", true},        {"  ", true},       {"\t", true},        {"2.5", true},
      {"-5", true},      {".5", true},       {"5.", true},        {"+3", true},
      {"1E3", true},     {" 7 ", true},      {"\t5\t", true},     {"1e+5", true},
      {"1D-3", true},    {"1d3", true},      {"-.5e-2", true},    {"1e-99", true},
      {"3.4028235e38", true},
      {"12abc", false},  {"abc", false},     {"1,2", false},      {"1e", false},
      {"--1", false},    {"1e99", false},    {"-1e39", false},    {"3.5e38", false},
      {".", false},      {"-", false},       {"+", false},        {"e5", false},
      {"1 000", false},  {"1.2.3", false},   {"1e+", false},      {"1e5x", false},
      {"&HFF", false},   {"- 5", false},     {"1\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_number_answer(c.text), c.number) << "text \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace qs
