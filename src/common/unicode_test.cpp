#include "common/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace qs {
namespace {

using namespace std::string_literals;

/// `le` (little-endian UTF-16) in big-endian order; an odd last byte stays.
std::string swapped(const std::string& le) {
  std::string be = le;
  for (std::size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
  return be;
}

/// Decodes `bytes` in blocks of `block` bytes into outputs of `room` bytes.
std::string decoded(const std::string& bytes, Utf16Order order, std::size_t block,
                    std::size_t room = 64) {
  Utf16Decoder decoder(order);
  std::string out;
  char buffer[64];
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = std::min(bytes.size(), at + block);
    const char* in = bytes.data() + at;
    const char* const in_end = bytes.data() + end;
    while (in != in_end) {
      char* const stop = decoder.decode(in, in_end, buffer, buffer + room);
      out.append(buffer, stop);
    }
    at = end;
    if (at == bytes.size()) break;
  }
  char* const stop = decoder.finish(buffer);
  out.append(buffer, stop);
  return out;
}

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf16Decoding, CharactersPairsAndStrayHalves) {
  const struct {
    const char* name;
    std::string le;  // little-endian code units
    std::string utf8;
  } cases[] = {
      {"ascii and line ends", "<\0P\0>\0\r\0\n\0"s, "<P>\r\n"},
      {"byte-order mark", "\xFF\xFE"s, "\xEF\xBB\xBF"},
      {"two-byte character", "\xE9\x00"s, "\xC3\xA9"},
      {"korean", "\x00\xAC\x00\xB1"s, "\xEA\xB0\x80\xEB\x84\x80"},  // U+AC00 U+B100
      {"pair", "\x3C\xD8\xB5\xDF"s, "\xF0\x9F\x8E\xB5"},            // U+1F3B5
      {"last pair", "\xFF\xDB\xFF\xDF"s, "\xF4\x8F\xBF\xBF"},       // U+10FFFF
      {"high before a character", "\x3C\xD8\x41\x00"s, kReplacement + "A"},
      {"high before a high and its low", "\x3C\xD8\x3C\xD8\xB5\xDF"s,
       kReplacement + "\xF0\x9F\x8E\xB5"},
      {"low alone", "\xB5\xDF\x41\x00"s, kReplacement + "A"},
      {"low after a pair", "\x3C\xD8\xB5\xDF\xB5\xDF"s, "\xF0\x9F\x8E\xB5" + kReplacement},
      {"high at the end", "\x41\x00\x3C\xD8"s, "A" + kReplacement},
      {"odd byte at the end", "A\0B"s, "A" + kReplacement},
      {"high and an odd byte at the end", "\x3C\xD8\x41"s, kReplacement + kReplacement},
      {"nothing", ""s, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Utf16Order order : {Utf16Order::kLittleEndian, Utf16Order::kBigEndian}) {
      const std::string bytes = order == Utf16Order::kBigEndian ? swapped(c.le) : c.le;
      // Whole, a byte at a time, in every split into two blocks, and into
      // outputs with room for one code unit only.
      EXPECT_EQ(c.utf8, decoded(bytes, order, bytes.size() + 1));
      EXPECT_EQ(c.utf8, decoded(bytes, order, 1));
      for (std::size_t split = 1; split < bytes.size(); ++split) {
        EXPECT_EQ(c.utf8, decoded(bytes, order, split)) << split;
      }
      EXPECT_EQ(c.utf8, decoded(bytes, order, bytes.size() + 1, Utf16Decoder::kMostPerUnit));
    }
  }
}

TEST(Utf16Decoding, OrderIsToldByTheMark) {
  EXPECT_EQ(Utf16Order::kLittleEndian, utf16_order("\xFF\xFE<", 3));
  EXPECT_EQ(Utf16Order::kBigEndian, utf16_order("\xFE\xFF", 2));
  EXPECT_EQ(Utf16Order::kNone, utf16_order("\xFF", 1));
  EXPECT_EQ(Utf16Order::kNone, utf16_order("\xEF\xBB\xBF", 3));
  EXPECT_EQ(Utf16Order::kNone, utf16_order("\xFE\xFE", 2));
  EXPECT_EQ(Utf16Order::kNone, utf16_order("", 0));
}

TEST(Utf8Checking, ValidAndInvalidSequencesWhereverTheBlocksEnd) {
  const std::string ascii_run(300, 'a');  // longer than one run of the ASCII scan
  const struct {
    const char* name;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"ascii", ascii_run + "\r\n", true},
      {"mark and korean", "\xEF\xBB\xBF\xEA\xB0\x80\xEB\x84\x80", true},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", true},
      {"smallest and largest of each length", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"
                                              "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},
      {"a character after a long ascii run", ascii_run + "\xEA\xB0\x80" + ascii_run, true},
      {"nothing", "", true},
      {"cp949", "\xB0\xA1\xB3\xAA", false},  // "가나" in CP949
      {"cp1252", "caf\xE9 au lait", false},
      {"a bad byte after a long ascii run", ascii_run + "\xE9" + ascii_run, false},
      {"lone continuation", "a\x80", false},
      {"overlong two", "\xC0\x80", false},
      {"overlong three", "\xE0\x80\x80", false},
      {"overlong four", "\xF0\x80\x80\x80", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5", "\xF5\x80\x80\x80", false},
      {"cut short by an ascii byte", "\xEA\xB0" "a", false},
      {"cut short by the end", "ok\xEA\xB0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      Utf8Check check;
      check.check(c.bytes.data(), split);
      check.check(c.bytes.data() + split, c.bytes.size() - split);
      check.finish();
      EXPECT_EQ(c.valid, check.valid()) << split;
    }
  }
}

}  // namespace
}  // namespace qs
