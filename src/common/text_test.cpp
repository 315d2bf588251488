/*
 * Pins down the text helpers by fixed examples at the limits of cutting, searching, joining,
 * listing and quoting, and checks the shape of today's date. The searches that make no copy and
 * the word-wise key test are held against a plainer equivalent: a search in a lower-cased copy, or
 * a byte-by-byte comparison. Quoted names are also run through bash, whose output must give the
 * same names back. The random generators have fixed seeds, so a failing round comes back on the
 * next run.
 */
#include "common/text.h"

#include <random>
#include <string>
#include <vector>

#include "common/date.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::expect_failure;
using testing::run_command;
using testing::TempDir;
using testing::write_file;

TEST(Texts, CutsCountFromOneAndRefuseNegativeLengths) {
  EXPECT_EQ("bc", mid_text("abcd", 2, 2));
  EXPECT_EQ("cd", mid_text("abcd", 3, 99));
  // A start past the end is no failure, only an empty cut; a start of 0 is refused below.
  EXPECT_EQ("", mid_text("abcd", 9, 1));
  EXPECT_EQ("", mid_text("abcd", 2, 0));
  EXPECT_EQ("bcd", mid_text("abcd", 2));
  EXPECT_EQ("ab", left_text("abcd", 2));
  EXPECT_EQ("abcd", right_text("abcd", 9));
  expect_failure(5, [] { mid_text("abcd", 2, -1); });
  expect_failure(5, [] { mid_text("abcd", 0, 1); });
  expect_failure(5, [] { left_text("abcd", -1); });
  expect_failure(5, [] { right_text("abcd", -1); });
}

TEST(Texts, SearchIsOneBased) {
  EXPECT_EQ(3u, find_text("a>b>", "b"));
  EXPECT_EQ(4u, find_text("a>b>", ">", 3));
  // Position 5 is just after the four bytes: a legal start, but only an empty key could be found
  // there.
  EXPECT_EQ(0u, find_text("a>b>", ">", 5));
  EXPECT_EQ(0u, find_text("abc", "x"));
}

TEST(Texts, JoiningStopsAtTheLongestText) {
  // One byte short of the limit, so that the first append lands exactly on it and the second goes
  // over.
  Text text(kMaxTextLength - 1, 'x');
  append_text(text, "y");
  EXPECT_EQ(kMaxTextLength, text.size());
  expect_failure(5, [&] { append_text(text, "z"); });
  expect_failure(5, [] { join_text({Text(kMaxTextLength, 'a'), "b"}); });
}

TEST(Texts, CaseChangesOnlyTouchAToZ) {
  // The bytes next to the letters in the code table ([ after Z, @ before A) must stay, and so must
  // C9, which differs from E9 only in the case bit 0x20.
  EXPECT_EQ("abc[\xc9\xe9]z@", lower_case("AbC[\xc9\xe9]Z@"));
  EXPECT_EQ("ABC{\xe9}Z`", upper_case("abc{\xe9}z`"));
}

TEST(Texts, LowerCaseSearchEqualsSearchingALowerCasedCopy) {
  // Small alphabets, so that near misses and overlapping keys are common.
  std::mt19937 random(3U);
  const std::string letters = "<>sSyYnN c=aA\xc9";
  const std::string key_letters = "<>syn c=a";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t n = random() % 40; n > 0; --n) text += letters[random() % letters.size()];
    std::string key;
    for (std::size_t n = random() % 4; n > 0; --n) key += key_letters[random() % key_letters.size()];
    // Runs from 0, below the first position, to two past the last byte, beyond where even an empty
    // key is found. Keys of length 0 come up too.
    const std::size_t start = random() % (text.size() + 3);
    ASSERT_EQ(find_text(lower_case(text), key, start), find_lower(text, key, start))
        << "text \"" << text << "\" key \"" << key << "\" start " << start;
    ASSERT_EQ(contains(lower_case(text), key), contains_lower(text, key));
  }
  EXPECT_EQ(7u, find_lower("<BODY><SYNC Start=1>", "<sync start="));
  EXPECT_EQ(0u, find_lower("<SYNC", "<SYNC"));  // the copy holds no capital
  // Longer than the result, so that bytes left over from the old text would show.
  Text out = "old and longer";
  lower_case_into("AbC", out);
  EXPECT_EQ("abc", out);
}

TEST(Texts, WordKeysMatchAsTheByteByByteTest) {
  // Every byte value at every place of texts that otherwise hold the key,
  // for keys of every window layout, with letters and the bytes next to
  // the letters in the code table.
  static constexpr LowerKey kKeys[] = {
      LowerKey{"abcd"},          LowerKey{"<p>z"},          LowerKey{"@[`{a"},
      LowerKey{"</body>"},       LowerKey{"<author>"},      LowerKey{"<p class="},
      LowerKey{"<sync start="},  LowerKey{"<copyright>"},   LowerKey{"a1b2c3d4e5f6g7h8"},
  };
  // The two windows of a key meet differently by size: the 7 bytes of "</body>" are read at 0 and
  // 3, sharing byte 3, while the 16-byte key has windows at 0 and 8 that only touch.
  for (const LowerKey& key : kKeys) {
    SCOPED_TRACE(std::string(key.text()));
    for (const std::string tail : {"", "x", "ABCDEFGHIJKLMNOPQ"}) {
      std::string text = std::string(key.text()) + tail;
      for (std::size_t i = 0; i < key.size(); ++i) {
        const char kept = text[i];
        for (int b = 0; b < 256; ++b) {
          text[i] = static_cast<char>(b);
          ASSERT_EQ(starts_with_lower(text, key.text()), starts_with_lower(text, key)) << i << " " << b;
        }
        // Put back, so that the text differs from the key in one place at a time.
        text[i] = kept;
      }
      EXPECT_TRUE(starts_with_lower(upper_case(text), key));
    }
    // Every proper prefix, the empty one included, is too short and must be refused by size.
    for (std::size_t n = 0; n < key.size(); ++n) {
      EXPECT_FALSE(starts_with_lower(key.text().substr(0, n), key));
    }
  }
}

TEST(Texts, ListsInWords) {
  using Items = std::vector<std::string_view>;
  EXPECT_EQ("", list_text(Items{}, "or"));
  EXPECT_EQ("sami", list_text(Items{"sami"}, "or"));
  EXPECT_EQ("sami and realtext", list_text(Items{"sami", "realtext"}, "and"));
  EXPECT_EQ(".smi, .rt, .ssa or .js", list_text(Items{".smi", ".rt", ".ssa", ".js"}, "or"));
}

TEST(Texts, NamesWithControlBytesAreQuotedAsTheShellReadsThem) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"movie.smi", "movie.smi"},
      {"my odd 'name' $(x).smi", "my odd 'name' $(x).smi"},  // no control byte: as it is
      {"\xED\x8C\x8C\xEB\x8F\x84.smi", "\xED\x8C\x8C\xEB\x8F\x84.smi"},
      {"", ""},
      {"a\nb.smi", "'a'$'\\n''b.smi'"},
      {"\tstart", "''$'\\t''start'"},
      {"end\n", "'end'$'\\n'"},
      {"two\r\n", "'two'$'\\r\\n'"},
      {"esc\x1b[31m", "'esc'$'\\033''[31m'"},
      {"del\x7f", "'del'$'\\177'"},
      {"x\x01y\x1fz", "'x'$'\\001''y'$'\\037''z'"},
      {"\a\b\v\f", "''$'\\a\\b\\v\\f'"},
      {"a'b\tc", "'a'\\''b'$'\\t''c'"},
      {"\t'x", "''$'\\t'\\''x'"},
      {"it's\n", "'it'\\''s'$'\\n'"},
      {"\n'\n", "''$'\\n'\\'''$'\\n'"},
      {"\xED\x8C\x8C\n\xEB\x8F\x84", "'\xED\x8C\x8C'$'\\n''\xEB\x8F\x84'"},
  };
  // In the case of a tab, a quote and x, the form opens with an empty '' before $'\t', then \'
  // stands outside any quotes, and 'x' closes it.
  for (const auto& c : cases) EXPECT_EQ(c.shown, quoted_name(c.name)) << c.shown;

  // bash reads every quoted form back as the name: the table's, and names
  // of random bytes with control bytes, quotes and backslashes among them.
  std::vector<std::string> names;
  for (const auto& c : cases) {
    if (!c.name.empty()) names.push_back(c.name);
  }
  std::mt19937 random(7U);
  const std::string usual = "ab.'\"\\$ \n\t\x1b\x7f\x01\xc3\xa9";
  for (int round = 0; round < 300; ++round) {
    std::string name;
    for (std::size_t n = 1 + random() % 12; n > 0; --n) {
      // One byte in four is any value from 1 to 255. Zero is left out because a shell argument
      // cannot hold it.
      name += random() % 4 == 0 ? static_cast<char>(1 + random() % 255) : usual[random() % usual.size()];
    }
    names.push_back(name);
  }
  // A name shown bare is given a line end, so that the script quotes it too.
  std::string script = "printf '%s\\0'";
  std::string expected;
  for (std::string& name : names) {
    if (quoted_name(name) == name) name += '\n';
    script += " " + quoted_name(name);
    // printf uses its format again for each argument, so a zero byte ends each name; a line end
    // could not, as names hold them.
    expected += name + '\0';
  }
  TempDir dir;
  write_file(dir / "names.sh", script + "\n");
  int status = -1;
  EXPECT_EQ(expected, run_command("bash " + dir / "names.sh", &status));
  EXPECT_EQ(0, status);
}

TEST(Dates, MonthDayYear) {
  const Text today = today_text();
  // Stops the test here on a wrong length, since the indexing and substr(6) below rely on it.
  ASSERT_EQ(10u, today.size());
  EXPECT_EQ('-', today[2]);
  EXPECT_EQ('-', today[5]);
  EXPECT_GE(std::stoi(today.substr(6)), 2024);
}

}  // namespace
}  // namespace qs
