#include "common/files.h"

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/stop.h"
#include "support/testing.h"

namespace qs {
namespace {

using namespace std::string_literals;
using testing::expect_failure;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::vector<std::string> all_lines(Files& files, const std::string& path) {
  files.open_input(path);
  std::vector<std::string> lines;
  while (!files.input().at_end()) lines.push_back(files.input().read_line());
  files.close_input();
  return lines;
}

TEST(LineReading, EveryLineEndCountsAndBytesStayUntouched) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"lf", "a\nb\n", {"a", "b"}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lone cr", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\r\nb\n\nc", {"a", "", "b", "", "c"}},
      {"last line without end", "x\ny", {"x", "y"}},
      {"empty file", "", {}},
      {"only a line end", "\r\n", {""}},
      {"other bytes kept", std::string("t\tab \xe9\0z\n", 9), {std::string("t\tab \xe9\0z", 8)}},
  };
  TempDir dir;
  Files files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir / "in.txt", c.bytes);
    EXPECT_EQ(c.lines, all_lines(files, dir / "in.txt"));
  }
}

TEST(LineReading, CrLfSplitAcrossTheReadBufferIsOneLineEnd) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 32767; ++i) bytes += "x\n";
  bytes += "y\r\nb";  // the CR is the buffer's last byte, its LF the next one's first
  write_file(dir / "in.txt", bytes);
  Files files;
  const auto lines = all_lines(files, dir / "in.txt");
  ASSERT_EQ(32769u, lines.size());
  EXPECT_EQ("y", lines[32767]);
  EXPECT_EQ("b", lines[32768]);
}

TEST(LineReading, ReadingPastTheEndIsFailure62AndAnOverlongLineFailure5) {
  TempDir dir;
  write_file(dir / "one.txt", "only\n");
  Files files;
  files.open_input(dir / "one.txt");
  EXPECT_EQ("only", files.input().read_line());
  expect_failure(62, [&] { files.input().read_line(); });

  write_file(dir / "long.txt", std::string(kMaxTextLength, 'x') + "\n" +
                                   std::string(kMaxTextLength + 1, 'y'));
  files.open_input(dir / "long.txt");
  EXPECT_EQ(kMaxTextLength, files.input().read_line().size());
  expect_failure(5, [&] { files.input().read_line(); });
}

// Lines split by a plain reference: LF, CR LF or a lone CR ends a line.
std::vector<std::string> reference_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || bytes[i] == '\r') {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += bytes[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(LineReading, CrLfIsOneLineEndWhereverTheBlocksOfTheFileEnd) {
  // CR LF ends at every third byte, after a first line one to three bytes
  // long: whatever the size of the blocks read, for one of the three files
  // some block ends between a CR and its LF.
  TempDir dir;
  Files files;
  for (std::size_t first = 1; first <= 3; ++first) {
    std::string bytes = std::string(first, 'y') + "\r\n";
    while (bytes.size() < 400000) bytes += "x\r\n";
    write_file(dir / "in.txt", bytes);
    EXPECT_EQ(reference_lines(bytes), all_lines(files, dir / "in.txt"));
  }
}

TEST(LineReading, ReusedLineGivesTheSameLinesAsTheReference) {
  // Line ends of every kind at random, short lines and lines longer than
  // the read buffer, so that ends and runs without LF cross its edges.
  std::mt19937 random(8U);
  std::string bytes;
  const char* const ends[] = {"\n", "\r\n", "\r", "\r\r", "\n\r"};
  while (bytes.size() < 600000) {
    const std::size_t length = random() % 50 == 0 ? 20000 + random() % 12000 : random() % 90;
    bytes.append(length, static_cast<char>('a' + random() % 26));
    bytes += ends[random() % std::size(ends)];
  }
  TempDir dir;
  write_file(dir / "in.txt", bytes);
  Files files;
  files.open_input(dir / "in.txt");
  std::vector<std::string> lines;
  Text line;
  while (!files.input().at_end()) {
    files.input().read_line(line);
    lines.push_back(line);
  }
  files.close_input();
  EXPECT_EQ(reference_lines(bytes), lines);
}

TEST(LineReading, FilesOfOneKindOfLineEndGiveTheSameLinesAsTheReference) {
  // The byte a file lacks is sought once per block and its place kept:
  // files of LF, CR or CR LF ends alone, with a line end of another kind
  // now and then, read twice over (the kept places start anew).
  TempDir dir;
  Files files;
  for (const char* end : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(end);
    std::mt19937 random(3U);
    std::string bytes;
    while (bytes.size() < 500000) {
      const std::size_t length = random() % 100 == 0 ? 10000 + random() % 20000 : random() % 90;
      bytes.append(length, static_cast<char>('a' + random() % 26));
      bytes += random() % 500 == 0 ? "\r\n\r\n" : end;
    }
    write_file(dir / "in.txt", bytes);
    const std::vector<std::string> expected = reference_lines(bytes);
    files.open_input(dir / "in.txt");
    for (int pass = 0; pass < 2; ++pass) {
      files.rewind_input();
      std::vector<std::string> lines;
      while (!files.input().at_end()) lines.push_back(files.input().read_line());
      EXPECT_EQ(expected, lines) << "pass " << pass;
    }
    files.close_input();
  }
}

TEST(LineReading, ViewsGiveTheSameLinesAsTheReference) {
  // Lines of the longest length a text holds among short ones, at random
  // offsets, so that they begin anywhere in the read buffer and must be
  // kept whole across its refills; each view is checked as it is handed out.
  std::mt19937 random(21U);
  std::string bytes;
  const char* const ends[] = {"\n", "\r\n", "\r"};
  while (bytes.size() < 900000) {
    const auto pick = random() % 40;
    const std::size_t length = pick == 0   ? kMaxTextLength
                               : pick == 1 ? kMaxTextLength - random() % 3
                                           : random() % 200;
    bytes.append(length, static_cast<char>('a' + random() % 26));
    bytes += ends[random() % std::size(ends)];
  }
  TempDir dir;
  write_file(dir / "in.txt", bytes);
  const std::vector<std::string> expected = reference_lines(bytes);
  Files files;
  files.open_input(dir / "in.txt");
  std::size_t count = 0;
  std::string_view line;
  while (!files.input().at_end()) {
    files.input().read_line(line);
    ASSERT_LT(count, expected.size());
    ASSERT_EQ(expected[count], line) << "line " << count;
    ++count;
  }
  EXPECT_EQ(expected.size(), count);

  // A line one byte too long fails wherever it begins in the buffer.
  for (const std::size_t before : {0UL, 10UL, 400UL, 700UL}) {
    SCOPED_TRACE(before);
    std::string lines;
    for (std::size_t i = 0; i < before; ++i) lines += std::string(99, 'a') + "\n";
    write_file(dir / "long.txt", lines + std::string(kMaxTextLength + 1, 'y') + "\n");
    files.open_input(dir / "long.txt");
    for (std::size_t i = 0; i < before; ++i) files.input().read_line(line);
    expect_failure(5, [&] { files.input().read_line(line); });
  }
  files.close_input();
}

TEST(LineReading, ByteSeekerFindsWhatTheLineHolds) {
  // Lines of random length over a few bytes, the sought one among them
  // (rare, common, or in long runs), across many blocks of the read buffer
  // and a rewind; each line is looked at from several places, in order and
  // out of it, as a plain search of the line would.
  for (const int rarity : {1, 3, 300}) {
    SCOPED_TRACE(rarity);
    std::mt19937 random(static_cast<unsigned>(rarity));
    std::string bytes;
    const char* const ends[] = {"\n", "\r\n", "\r"};
    while (bytes.size() < 400000) {
      const auto length = random() % 3 == 0 ? random() % 3000 : random() % 80;
      for (unsigned long i = 0; i < length; ++i) {
        bytes += random() % static_cast<unsigned>(rarity) == 0 ? '!' : "ab<"[random() % 3];
      }
      bytes += ends[random() % std::size(ends)];
    }
    TempDir dir;
    write_file(dir / "in.txt", bytes);
    Files files;
    files.open_input(dir / "in.txt");
    LineByteSeeker seeker(files.input(), '!');
    for (int pass = 0; pass < 2; ++pass) {
      files.rewind_input();
      std::string_view line;
      while (!files.input().at_end()) {
        files.input().read_line(line);
        std::size_t at = seeker.find(line, 0);
        ASSERT_EQ(line.find('!'), at);
        while (at != std::string_view::npos) {
          const std::size_t next = seeker.find(line, at + 1);
          ASSERT_EQ(line.find('!', at + 1), next);
          at = next;
        }
        for (int n = 0; n < 3; ++n) {
          const std::size_t from = random() % (line.size() + 2);
          ASSERT_EQ(line.find('!', from), seeker.find(line, from)) << from;
        }
      }
    }
  }
}

/// A text written in UTF-16, with the UTF-8 it reads as, built together.
class Utf16Text {
 public:
  explicit Utf16Text(bool big_endian) : big_endian_(big_endian) { add(0xFEFF); }
  /// A character (or a line-end byte).
  void add(char32_t c) {
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
    utf8_of(c);
  }
  void add(std::string_view ascii) {
    for (const char c : ascii) add(static_cast<char32_t>(c));
  }
  /// A half of a surrogate pair without its other half (none may follow).
  void add_stray_half(char32_t half) {
    unit(half);
    utf8_of(0xFFFD);
  }
  const std::string& utf16() const { return utf16_; }
  const std::string& utf8() const { return utf8_; }

 private:
  void unit(char32_t u) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    utf16_ += big_endian_ ? high : low;
    utf16_ += big_endian_ ? low : high;
  }
  void utf8_of(char32_t c) {
    // The lead byte, then six bits a byte.
    const int continuations = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    const char32_t leads[] = {0x00, 0xC0, 0xE0, 0xF0};
    utf8_ += static_cast<char>(leads[continuations] | c >> 6 * continuations);
    for (int i = continuations - 1; i >= 0; --i) {
      utf8_ += static_cast<char>(0x80 | (c >> 6 * i & 0x3F));
    }
  }
  bool big_endian_;
  std::string utf16_;
  std::string utf8_;
};

TEST(Utf16Reading, LinesAreThoseOfTheUtf8Reading) {
  // Characters of one to four UTF-8 bytes, stray halves of pairs and line
  // ends of every kind at random, in short lines and lines of many blocks'
  // worth (at most 32,000 UTF-8 bytes): pairs, code units and characters
  // fall across the blocks read and decoded, which are read again after a
  // rewind.
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    std::mt19937 random(big_endian ? 5U : 6U);
    Utf16Text text(big_endian);
    const char32_t characters[] = {'a', '<', 0xE9, 0xAC00, 0xD55C, 0x1F3B5, 0x10FFFF};
    const char* const ends[] = {"\n", "\r\n", "\r"};
    while (text.utf16().size() < 700000) {
      const std::size_t length = random() % 30 == 0 ? 3000 + random() % 5000 : random() % 60;
      for (std::size_t i = 0; i < length; ++i) {
        const auto pick = random() % 200;
        if (pick == 0) {
          text.add_stray_half(0xD800 + random() % 0x400);
          text.add('a');
        } else if (pick == 1) {
          text.add_stray_half(0xDC00 + random() % 0x400);
        } else {
          text.add(characters[random() % std::size(characters)]);
        }
      }
      text.add(ends[random() % std::size(ends)]);
    }
    // The longest line a text holds, of three-byte characters.
    for (int i = 0; i < 10922; ++i) text.add(0xD55C);
    text.add("a\r\n");
    TempDir dir;
    write_file(dir / "in.smi", text.utf16());
    const std::vector<std::string> expected = reference_lines(text.utf8());
    ASSERT_EQ(kMaxTextLength, expected.back().size());
    Files files;
    files.open_input(dir / "in.smi");
    for (int pass = 0; pass < 2; ++pass) {
      files.rewind_input();
      std::vector<std::string> lines;
      std::string_view line;
      while (!files.input().at_end()) {
        files.input().read_line(line);
        lines.emplace_back(line);
      }
      EXPECT_EQ(expected, lines) << "pass " << pass;
      EXPECT_TRUE(files.input_is_utf8());
    }
    files.close_input();

    // The mark alone is a line; a high surrogate and an odd byte at the
    // end each read as U+FFFD.
    write_file(dir / "mark.smi", text.utf16().substr(0, 2));
    EXPECT_EQ(std::vector<std::string>{"\xEF\xBB\xBF"}, all_lines(files, dir / "mark.smi"));
    write_file(dir / "cut.smi", big_endian ? "\xFE\xFF\0a\xD8\x3Cx"s
                                           : "\xFF\xFE" "a\0\x3C\xD8x"s);
    EXPECT_EQ(std::vector<std::string>{"\xEF\xBB\xBF" "a\xEF\xBF\xBD\xEF\xBF\xBD"},
              all_lines(files, dir / "cut.smi"));

    // A line one byte longer than a text fails.
    Utf16Text too_long(big_endian);
    too_long.add("<SAMI>\r\n");
    for (int i = 0; i < 10922; ++i) too_long.add(0xD55C);
    too_long.add("ab\r\n");
    write_file(dir / "long.smi", too_long.utf16());
    files.open_input(dir / "long.smi");
    EXPECT_EQ("\xEF\xBB\xBF<SAMI>", files.input().read_line());
    expect_failure(5, [&] { files.input().read_line(); });
  }
}

TEST(Utf16Reading, OnlyTheMarkAtTheStartMakesAFileUtf16) {
  TempDir dir;
  Files files;
  // The mark's bytes anywhere else, and a lone FF, are bytes like others.
  for (const std::string& bytes : {"a\n\xFF\xFE" "b\n"s, "\xFF"s, "\xFE\n\xFF"s}) {
    write_file(dir / "in.smi", bytes);
    EXPECT_EQ(reference_lines(bytes), all_lines(files, dir / "in.smi"));
  }
}

TEST(InputIsUtf8, TellsTheInputReadSoFar) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string korean = "\xED\x8C\x8C\xEB\x8F\x84";  // "파도"
  const std::string emoji = "\xF0\x9F\x8E\xB5";
  std::string long_utf8;  // characters across every block edge, for some start
  while (long_utf8.size() < 400000) long_utf8 += korean + emoji + "\r\n";
  const struct {
    const char* name;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"ascii", "<SAMI>\r\n<BODY>\r\n", true},
      {"utf-8 after a mark", mark + "<SAMI>\r\n" + korean + "\r\n", true},
      {"utf-8 without a mark", korean + emoji + "\n", true},
      {"long utf-8, start 0", long_utf8, true},
      {"long utf-8, start 1", "a" + long_utf8, true},
      {"long utf-8, start 2", "ab" + long_utf8, true},
      {"long utf-8, start 3", "abc" + long_utf8, true},
      {"utf-16", "\xFF\xFE<\0\xAC\xD5\n\0"s, true},
      {"utf-16 with stray halves", "\xFE\xFF\xD8\x3C\x00\n\xDC\x00"s, true},
      {"cp949", "<SAMI>\r\n\xC6\xC4\xB5\xB5\r\n", false},  // "파도" in CP949
      {"cp1252", "<P>caf\xE9</P>\r\n", false},
      {"cut short by the end", "<P>" + korean.substr(0, 4), false},
      {"a bad byte late in a long file", long_utf8 + "\xE9\r\n", false},
      {"empty", "", true},
  };
  TempDir dir;
  Files files;
  EXPECT_FALSE(files.input_is_utf8()) << "no input open";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir / "in.smi", c.bytes);
    files.open_input(dir / "in.smi");
    // A first pass that stops after a line, as detection does, then two
    // whole passes: each byte is checked once, where it first was read.
    if (!files.input().at_end()) files.input().read_line();
    for (int pass = 0; pass < 2; ++pass) {
      files.rewind_input();
      while (!files.input().at_end()) files.input().read_line();
      EXPECT_EQ(c.utf8, files.input_is_utf8()) << "pass " << pass;
    }
    files.close_input();
  }
  // As far as the file is read: a bad byte in a later block is not known
  // before that block is read.
  write_file(dir / "late.smi", "<SAMI>\n" + long_utf8 + "\xE9\n");
  files.open_input(dir / "late.smi");
  files.input().read_line();
  EXPECT_TRUE(files.input_is_utf8());
  while (!files.input().at_end()) files.input().read_line();
  EXPECT_FALSE(files.input_is_utf8());
}

/// `utf8` in the character set `charset`, through iconv.
std::string encoded(const std::string& utf8, const char* charset) {
  const iconv_t conversion = iconv_open(charset, "UTF-8");
  EXPECT_NE(reinterpret_cast<iconv_t>(-1), conversion);
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  EXPECT_NE(static_cast<std::size_t>(-1), iconv(conversion, &in, &in_left, &to, &to_left));
  iconv_close(conversion);
  out.resize(out.size() - to_left);
  return out;
}

/// Every line of the open input, in two passes that must agree.
std::vector<std::string> lines_of_two_passes(Files& files) {
  std::vector<std::string> passes[2];
  for (auto& lines : passes) {
    files.rewind_input();
    std::string_view line;
    while (!files.input().at_end()) {
      files.input().read_line(line);
      lines.emplace_back(line);
    }
  }
  EXPECT_EQ(passes[0], passes[1]);
  return passes[0];
}

TEST(CharsetReading, LinesAreThoseOfTheUtf8Text) {
  // Korean syllables (two bytes in CP949, three in UTF-8) and ASCII, and
  // line ends of every kind at random, in short lines and lines of many
  // blocks' worth: characters fall across the blocks read and decoded.
  std::mt19937 random(7U);
  Utf16Text text(false);  // for its UTF-8 only
  const char* const ends[] = {"\n", "\r\n", "\r"};
  while (text.utf8().size() < 600000) {
    const std::size_t length = random() % 30 == 0 ? 3000 + random() % 7000 : random() % 60;
    for (std::size_t i = 0; i < length; ++i) {
      text.add(random() % 3 == 0 ? static_cast<char32_t>('a' + random() % 26)
                                 : static_cast<char32_t>(0xAC00 + random() % 11172));
    }
    text.add(ends[random() % std::size(ends)]);
  }
  // The longest line a text holds, of three-byte characters, then one
  // byte longer.
  for (int i = 0; i < 10922; ++i) text.add(0xD55C);
  text.add("a\r\n");
  const std::string utf8 = text.utf8().substr(3);  // without the mark
  TempDir dir;
  write_file(dir / "in.smi", encoded(utf8, "CP949"));
  std::vector<std::string> expected = reference_lines(utf8);
  ASSERT_EQ(kMaxTextLength, expected.back().size());
  Files files;
  files.read_inputs_in("CP949");
  files.open_input(dir / "in.smi");
  EXPECT_EQ(expected, lines_of_two_passes(files));
  EXPECT_TRUE(files.input_is_utf8());
  EXPECT_FALSE(files.replaced_input_bytes());
  files.close_input();

  // The limit is that of the UTF-8 line: 21,846 bytes of CP949 here.
  std::string too_long;
  for (int i = 0; i < 10922; ++i) too_long += "\xED\x95\x9C";
  write_file(dir / "long.smi", "<SAMI>\r\n" + encoded(too_long + "ab\r\n", "CP949"));
  files.open_input(dir / "long.smi");
  EXPECT_EQ("<SAMI>", files.input().read_line());
  expect_failure(5, [&] { files.input().read_line(); });
}

// The bytes that are not in the set read as U+FFFD each, and the file layer
// tells so once the input is closed. A byte-order mark at the start tells
// the encoding whatever set is named: UTF-16 is read as UTF-16, UTF-8 byte
// for byte.
TEST(CharsetReading, ByteOrderMarksAndBytesNotInTheSet) {
  const std::string replacement = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    bool utf8;
    bool replaced;
  } cases[] = {
      {"cp949", "\xC6\xC4\xB5\xB5\r\nok\r\n", {"\xED\x8C\x8C\xEB\x8F\x84", "ok"}, true, false},
      {"bytes not in it", "a\xFF\xFE" "b\r\n\xB0", {"a" + replacement + replacement + "b", replacement}, true, true},
      {"a lead byte before the line end", "\xB0\r\nx", {replacement, "x"}, true, true},
      {"utf-16", "\xFF\xFE\x00\xAC\r\0\n\0"s, {"\xEF\xBB\xBF\xEA\xB0\x80"}, true, false},
      {"utf-8 after its mark", "\xEF\xBB\xBF\xEA\xB0\x80\n", {"\xEF\xBB\xBF\xEA\xB0\x80"}, true, false},
      {"utf-8 mark, then no utf-8", "\xEF\xBB\xBF\xC6\xC4\n", {"\xEF\xBB\xBF\xC6\xC4"}, false, false},
      {"empty", "", {}, true, false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir / "in.smi", c.bytes);
    Files files;
    files.read_inputs_in("CP949");
    files.open_input(dir / "in.smi");
    EXPECT_EQ(c.lines, lines_of_two_passes(files));
    EXPECT_EQ(c.utf8, files.input_is_utf8());
    EXPECT_EQ(c.replaced, files.replaced_input_bytes());
    files.close_input();
    EXPECT_EQ(c.replaced, files.replaced_input_bytes()) << "closed";
  }
  // Without a set named, the bytes are read as they are.
  write_file(dir / "in.smi", "a\xFF\r\n");
  Files files;
  EXPECT_EQ(std::vector<std::string>{"a\xFF"}, all_lines(files, dir / "in.smi"));
  EXPECT_FALSE(files.replaced_input_bytes());
}

TEST(FileNames, CaseVariantsAreFoundComponentByComponent) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "Subs" / "Deep");
  write_file(dir.path() / "Subs" / "Deep" / "Movie.SMI", "x");
  write_file(dir.path() / "Subs" / "b.txt", "exact");
  write_file(dir.path() / "Subs" / "B.txt", "variant");
  Files files;
  testing::ScopedChdir here(dir.path());
  EXPECT_EQ("Subs/Deep/Movie.SMI", files.resolve_existing("subs/deep/movie.smi").value());
  // The exact name wins over a case variant.
  EXPECT_EQ("Subs/b.txt", files.resolve_existing("subs/b.txt").value());
  EXPECT_EQ("Subs/B.txt", files.resolve_existing("SUBS/B.txt").value());
  EXPECT_FALSE(files.resolve_existing("subs/nothing.smi").has_value());
  EXPECT_EQ(std::vector<std::string>{"x"}, all_lines(files, "SUBS/DEEP/movie.smi"));
}

// A run over many files in one directory lists it once: the names the run
// makes, renames and removes keep its index current, and a name is looked
// at again before it counts.
TEST(FileNames, ADirectoryIsListedOnceForTheWholeRun) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "other");
  write_file(dir / "A.smi", "a");
  write_file(dir / "b.smi", "b");
  write_file(dir / "C.SSA", "c");
  NameIndex names;
  Files files(names);
  EXPECT_EQ(dir / "A.smi", files.resolve_existing(dir / "a.smi").value());
  EXPECT_EQ(dir / "C.SSA", files.resolve_existing(dir / "c.ssa").value());
  EXPECT_FALSE(files.resolve_existing(dir / "d.smi").has_value());
  EXPECT_EQ(1u, names.listings());

  files.create_output(channel::kOutput, dir / "New.sm0");
  files.close_output(channel::kOutput);
  Text error;
  EXPECT_EQ(RenameResult::kTargetExists, files.rename_no_replace(dir / "new.sm0", dir / "c.ssa", error));
  EXPECT_EQ(RenameResult::kRenamed, files.rename_no_replace(dir / "new.sm0", dir / "Fresh.ssa", error));
  EXPECT_EQ(dir / "Fresh.ssa", files.resolve_existing(dir / "FRESH.SSA").value());
  EXPECT_FALSE(files.resolve_existing(dir / "new.sm0").has_value());

  // Another conversion of the same run, the directory named another way.
  Files next(names);
  EXPECT_EQ(dir / "./b.smi", next.resolve_existing(dir / "./B.SMI").value());
  EXPECT_THROW(next.check_new_output(dir / "./fresh.ssa"), Stop);
  std::filesystem::remove(dir / "C.SSA");
  EXPECT_FALSE(next.resolve_existing(dir / "c.ssa").has_value());
  EXPECT_EQ(1u, names.listings());
  EXPECT_FALSE(next.resolve_existing(dir / "other/x.smi").has_value());
  EXPECT_EQ(2u, names.listings());
}

TEST(FileNames, OperatingSystemErrorsBecomeFailureNumbers) {
  TempDir dir;
  write_file(dir / "plain.txt", "x");
  std::filesystem::create_directory(dir.path() / "folder");
  Files files;
  expect_failure(53, [&] { files.open_input(dir / "missing.smi"); });
  expect_failure(76, [&] { files.open_input(dir / "nodir/missing.smi"); });
  expect_failure(76, [&] { files.open_input(dir / "plain.txt/x.smi"); });
  expect_failure(75, [&] { files.open_input(dir / "folder"); });
  expect_failure(64, [&] { files.open_input(dir / std::string(300, 'n')); });
  expect_failure(76, [&] { files.create_output(2, dir / "nodir/out.sm0"); });
  expect_failure(75, [&] { create_new_file(dir / "folder"); });
  if (geteuid() != 0) {  // root reads everything
    write_file(dir / "locked.smi", "x");
    chmod((dir / "locked.smi").c_str(), 0);
    expect_failure(70, [&] { files.open_input(dir / "locked.smi"); });
  }
}

TEST(FileNames, ErrorNumberTable) {
  const std::pair<int, int> table[] = {
      {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {EROFS, 70}, {EBUSY, 70}, {ENAMETOOLONG, 64},
      {EISDIR, 75}, {EMFILE, 67},  {ENFILE, 67}, {ENOSPC, 61}, {EDQUOT, 61}, {EIO, 57},
      {ENOMEM, 7},  {EXDEV, 75},   {EEXIST, 75}, {ELOOP, 75},
  };
  for (auto [error, number] : table) EXPECT_EQ(number, failure_for_errno(error)) << error;
}

TEST(Outputs, LinesAreWrittenInPiecesAndEndWithCrLf) {
  TempDir dir;
  Files files;
  files.create_output(channel::kOutput, dir / "out.sm0");
  OutputFile& out = files.output(channel::kOutput);
  out.write("one ");
  out.write_line("line");
  out.write_line("");
  out.write_line({"pie", "", "ces"});
  // Print zones: from the start of a line 14 blanks, then up to the next
  // multiple of 14; a line end starts the count again.
  out.next_print_zone();
  out.next_print_zone();
  out.write("x");
  out.next_print_zone();
  out.write_line({"abcdefghijklm", "y"});
  out.next_print_zone();
  out.write_line("z");
  // A line is not a text: it may be longer than one.
  const std::string caption(kMaxTextLength, 'c');
  out.write_line({"<time begin=\"1\"><clear/>", caption});
  files.close_output(channel::kOutput);
  EXPECT_EQ("one line\r\n\r\npieces\r\n" + std::string(28, ' ') + "x" + std::string(13, ' ') +
                "abcdefghijklmy\r\n" + std::string(14, ' ') + "z\r\n<time begin=\"1\"><clear/>" +
                caption + "\r\n",
            read_file(dir / "out.sm0"));
}

// Pieces made in the output's room count as written, the print zones
// included, whether the room is found in the buffer or after handing it to
// the file.
TEST(Outputs, PiecesMadeInPlaceAreWrittenInTurn) {
  TempDir dir;
  Files files;
  files.create_output(channel::kOutput, dir / "out.sm0");
  OutputFile& out = files.output(channel::kOutput);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string piece = std::to_string(i);
    out.write("<");
    char* room = out.room(24);
    std::memcpy(room, piece.data(), piece.size());
    out.wrote(piece.size());
    out.next_print_zone();
    out.write_line(">");
    expected += "<" + piece + std::string(14 - (piece.size() + 1) % 14, ' ') + ">\r\n";
  }
  files.close_output(channel::kOutput);
  EXPECT_EQ(expected, read_file(dir / "out.sm0"));
}

TEST(Outputs, AnExistingNameIsNeverWrittenInto) {
  TempDir dir;
  write_file(dir / "victim.txt", "precious");
  write_file(dir / "Movie.SM0", "kept output");
  std::filesystem::create_directory(dir.path() / "movie.rt");
  std::filesystem::create_symlink(dir / "victim.txt", dir / "linked.sm0");
  std::filesystem::create_symlink(dir / "nowhere.txt", dir / "dangling.sm0");
  const std::pair<std::string, std::string> cases[] = {
      {"movie.sm0", "Movie.SM0"},  // a case variant counts
      {"MOVIE.RT", "movie.rt"},    // so does a directory
      {"linked.sm0", "linked.sm0"},
      {"dangling.sm0", "dangling.sm0"},
  };
  Files files;
  for (const auto& [name, existing] : cases) {
    SCOPED_TRACE(name);
    try {
      files.create_output(channel::kOutput, dir / name);
      ADD_FAILURE() << "an existing name was opened for writing";
    } catch (const Stop& stop) {
      EXPECT_EQ(1, stop.status);
      EXPECT_EQ("Refusing to write " + (dir / existing) + ": it exists already. Nothing was written.",
                stop.message);
    }
    EXPECT_THROW(files.output(channel::kOutput), Failure);
  }
  EXPECT_EQ("precious", read_file(dir / "victim.txt"));
  EXPECT_EQ("kept output", read_file(dir / "Movie.SM0"));
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere.txt"));
}

// The file is created new even when its name was free a moment before:
// whatever appears under the name in between is never written into.
TEST(Outputs, ANewFileIsNeverOpenedOverAnythingThatAppeared) {
  TempDir dir;
  write_file(dir / "victim.txt", "precious");
  write_file(dir / "plain.sm0", "kept");
  std::filesystem::create_symlink(dir / "victim.txt", dir / "linked.sm0");
  std::filesystem::create_symlink(dir / "nowhere.txt", dir / "dangling.sm0");
  for (const char* name : {"plain.sm0", "linked.sm0", "dangling.sm0"}) {
    SCOPED_TRACE(name);
    expect_failure(75, [&] { create_new_file(dir / name); });
  }
  EXPECT_EQ("precious", read_file(dir / "victim.txt"));
  EXPECT_EQ("kept", read_file(dir / "plain.sm0"));
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere.txt"));
  std::FILE* fresh = create_new_file(dir / "fresh.sm0");
  ASSERT_NE(nullptr, fresh);
  std::fclose(fresh);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "fresh.sm0"));
}

TEST(Outputs, TheInputFileIsNeverReplaced) {
  TempDir dir;
  write_file(dir / "movie.sm0", "<SAMI>\n");
  std::filesystem::create_hard_link(dir / "movie.sm0", dir / "linked.smi");
  Files files;
  files.open_input(dir / "linked.smi");
  files.close_input();
  try {
    files.create_output(2, dir / "movie.sm0");
    ADD_FAILURE() << "the input was opened for writing";
  } catch (const Stop& stop) {
    EXPECT_EQ(1, stop.status);
    EXPECT_NE(std::string::npos, stop.message.find("movie.sm0"));
  }
  EXPECT_EQ("<SAMI>\n", read_file(dir / "movie.sm0"));
}

TEST(Rename, NeverReplacesAnExistingFileOrItsCaseVariant) {
  TempDir dir;
  Files files;
  Text error;
  write_file(dir / "a.sm0", "new");
  write_file(dir / "Movie.ssa", "old");
  EXPECT_EQ(RenameResult::kTargetExists, files.rename_no_replace(dir / "a.sm0", dir / "movie.ssa", error));
  EXPECT_EQ(RenameResult::kTargetExists, files.rename_no_replace(dir / "a.sm0", dir / "Movie.ssa", error));
  EXPECT_EQ("old", read_file(dir / "Movie.ssa"));
  EXPECT_EQ("new", read_file(dir / "a.sm0"));
  EXPECT_EQ(RenameResult::kRenamed, files.rename_no_replace(dir / "A.SM0", dir / "movie.js", error));
  EXPECT_EQ("new", read_file(dir / "movie.js"));
  EXPECT_FALSE(std::filesystem::exists(dir / "a.sm0"));
  EXPECT_EQ(RenameResult::kFailed, files.rename_no_replace(dir / "gone.sm0", dir / "x.js", error));
}

TEST(Rename, WrittenOutputsAreListedUnderTheirFinalNames) {
  TempDir dir;
  Files files;
  files.create_output(2, dir / "Movie.sm0");
  files.close_output(2);
  files.create_output(3, dir / "movie.rt");
  files.close_output(3);
  write_file(dir / "taken.js", "old");
  Text error;
  EXPECT_EQ(RenameResult::kRenamed, files.rename_no_replace(dir / "movie.sm0", dir / "movie.smil", error));
  EXPECT_EQ((std::vector<Text>{dir / "movie.smil", dir / "movie.rt"}), files.written());
  files.create_output(2, dir / "x.sm0");
  EXPECT_EQ(RenameResult::kTargetExists, files.rename_no_replace(dir / "x.sm0", dir / "taken.js", error));
  EXPECT_EQ(dir / "x.sm0", files.written().back());
}

TEST(FileNames, FailuresCarryTheSystemsErrorNumber) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  Files files;
  for (const auto& [path, number, system] :
       {std::tuple{dir / "folder", 75, EISDIR}, std::tuple{dir / "none/x.smi", 76, ENOENT},
        std::tuple{dir / "ghost.smi", 53, ENOENT}}) {
    try {
      files.open_input(path);
      ADD_FAILURE() << path << " opened";
    } catch (const Failure& f) {
      EXPECT_EQ(number, f.number()) << path;
      EXPECT_EQ(system, f.system_error()) << path;
    }
  }
}

}  // namespace
}  // namespace qs
