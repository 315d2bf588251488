#include "common/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

/// Decodes `bytes` from `charset` in blocks of `block` bytes into outputs of
/// `room` bytes, handing the bytes a character leaves again with the next
/// block, as the line reader does.
std::string decoded_from(const std::string& charset, const std::string& bytes, std::size_t block,
                         std::size_t room = 64, bool* replaced = nullptr) {
  CharsetDecoder decoder(charset);
  std::string out;
  char buffer[64];
  std::size_t taken = 0;
  std::size_t given = 0;
  for (;;) {
    given = std::min(bytes.size(), given + block);
    const bool at_end = given == bytes.size();
    for (;;) {
      const char* in = bytes.data() + taken;
      const char* const in_end = bytes.data() + given;
      char* stop = decoder.decode(in, in_end, buffer, buffer + room);
      // Bytes left with room to spare are those of a character cut short.
      if (at_end && static_cast<std::size_t>(buffer + room - stop) >= CharsetDecoder::kMostPerUnit) {
        stop = decoder.finish(in, in_end, stop, buffer + room);
      }
      taken = static_cast<std::size_t>(in - bytes.data());
      out.append(buffer, stop);
      if (stop == buffer) break;  // nothing more from these bytes
    }
    if (at_end) break;
  }
  EXPECT_EQ(bytes.size(), taken);
  if (replaced != nullptr) *replaced = decoder.replaced();
  return out;
}

TEST(CharsetDecoding, CodePagesIntoUtf8WhereverTheBlocksEnd) {
  const struct {
    const char* charset;
    std::string bytes;
    std::string utf8;
    bool replaced;
  } cases[] = {
      {"CP949", "<P>\xC6\xC4\xB5\xB5\r\n", "<P>\xED\x8C\x8C\xEB\x8F\x84\r\n", false},  // "파도"
      {"cp949", "\x81\x41", "\xEA\xB0\x82", false},  // U+AC02, of the syllables CP949 adds
      {"CP949", "a\xFF" "b", "a" + kReplacement + "b", true},  // no character begins with FF
      {"CP949", "\xB0 a", kReplacement + " a", true},     // a lead byte before a blank
      {"CP949", "ok\xB0", "ok" + kReplacement, true},      // cut short by the end
      {"CP1252", "caf\xE9 \x80 \x93", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C", false},
      {"CP1252", "\x81", kReplacement, true},               // no character in CP1252
      {"SHIFT_JIS", "\x82\xA0\x82\xA2", "\xE3\x81\x82\xE3\x81\x84", false},  // "あい"
      {"ISO-8859-1", "\xFF\xFE\xE9", "\xC3\xBF\xC3\xBE\xC3\xA9", false},
      {"UTF-8", "a\xE9" "b", "a" + kReplacement + "b", true},
      {"CP949", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.utf8);
    // Whole, a byte at a time, in every split into two blocks, and into
    // outputs with room for one character only.
    std::vector<std::size_t> blocks = {c.bytes.size() + 1, 1};
    for (std::size_t split = 2; split < c.bytes.size(); ++split) blocks.push_back(split);
    for (const std::size_t block : blocks) {
      bool replaced = !c.replaced;
      EXPECT_EQ(c.utf8, decoded_from(c.charset, c.bytes, block, 64, &replaced)) << block;
      EXPECT_EQ(c.replaced, replaced) << block;
    }
    EXPECT_EQ(c.utf8, decoded_from(c.charset, c.bytes, 1, CharsetDecoder::kMostPerUnit));
  }
}

TEST(CharsetDecoding, KnownNamesAreThoseOfIconv) {
  for (const char* name : {"CP949", "cp949", "CP1252", "SHIFT_JIS", "ISO-8859-1", "EUC-KR", "UTF-16LE"}) {
    EXPECT_TRUE(CharsetDecoder::known(name)) << name;
  }
  for (const char* name : {"", "CP94", "NO-SUCH-SET"}) {
    EXPECT_FALSE(CharsetDecoder::known(name)) << name;
  }
}

}  // namespace
}  // namespace qs
