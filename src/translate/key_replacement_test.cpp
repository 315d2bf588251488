/*
 * Checks replace_key and KeySet on fixed cases, then on random texts against slow, simple models.
 * bracketed puts each tag's value between brackets, so a wrong start, end or value shows in the
 * result. The model for replace_key is plain; for KeySet it is holds_key and starts_with_lower,
 * asked key by key.
 */
#include "translate/key_replacement.h"

#include <array>
#include <random>
#include <string>
#include <vector>

#include "support/testing.h"

namespace qs {
namespace {

/// Replaces every tag of `rule` by "[" + value + "]".
Text bracketed(std::string text, const KeyRule& rule) {
  replace_key(text, rule, [](const FoundTag& tag) { return "[" + std::string(tag.value) + "]"; });
  return text;
}

TEST(replace_key, rules) {
  struct Case {
    KeyRule rule;
    std::string in;
    std::string out;
  };
  // A closing byte of '\0' means that the tag is cut by its length, counted from the start of the
  // key. With length 1 and a key of two blanks, the second blank can begin the next tag, so four
  // blanks give three tags and leave one. In the last case "xaa[1]" becomes "xa[1]", then "x[1]".
  const Case cases[] = {
      {{"<b", '>', 0, false, true, {}}, "a<B x>b<b>", "a[ x]b[]"},
      {{"<b", '>', 0, false, true, {}}, "a<b", "a[]"},  // unclosed: to the end
      {{"<b", '>', 0, false, true, {}}, " <b> x ", "[] x"},
      {{"<b", '>', 0, false, false, {}}, " <b> x ", " [] x "},
      {{"{\\k", '}', 0, false, true, "+"}, "{\\k1}a{\\K2}", "[1]a[2]++"},
      {{"\\n", '\0', 2, false, true, {}}, "a\\nb\\Nc", "a[]b[]c"},
      {{"  ", '\0', 1, false, true, {}}, "a    b", "a[][][] b"},
      // A key whose first character is a letter.
      {{"br", '>', 0, false, true, {}}, "xBR1>y", "x[1]y"},
      {{"ab", '\0', 2, false, true, {}}, "aab", "a[]"},
      // A key that the replacement completes with the text before it.
      {{"a[", ']', 0, false, true, {}}, "xaa[1]", "x[1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.out, bracketed(c.in, c.rule));
  }
}

TEST(replace_key, a_replacement_may_be_cut_from_the_tag) {
  std::string text = "<b>one</b> and <b>two</b>";
  // The tag is "<b>one</" and its value "one<", cut to "one". The lambda returns a piece of the
  // tag, so those bytes must still be intact when they are written.
  replace_key(text, KeyRule{"<b>", '/', 0, false, true, "!"},
              [](const FoundTag& tag) { return tag.value.substr(0, tag.value.size() - 1); });
  EXPECT_EQ("oneb> and twob>!!", text);
}

TEST(replace_key, failures) {
  testing::expect_failure(5, [] { bracketed("a<b", KeyRule{"<b", '>', 0, true, true, {}}); });
  // Growing past 32,767 bytes, here by what is appended for each tag.
  const KeyRule growing{"x", '\0', 1, false, true, "yy"};
  // A tag adds three bytes, "x" to "[]" and "yy" at the end, so the 5,590th passes the limit. The
  // brackets alone would stop at 32,000.
  testing::expect_failure(5, [&] { bracketed(std::string(16000, 'x'), growing); });
}

// ---------------------------------------------------------------- reference

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

/// The rule applied the plain way: every search starts again at the first
/// character of the rewritten text.
std::string plain(std::string text, const KeyRule& rule) {
  const std::string key(rule.key);
  for (;;) {
    // Only the text is lowered, so keys must be in lower case; the cuts below use the original and
    // keep the value's case.
    const std::size_t p = lower(text).find(key);
    if (p == std::string::npos) return text;
    std::size_t end = p + rule.length;
    std::size_t value_end = end;
    if (rule.closing != '\0') {
      const std::size_t q = text.find(rule.closing, p);
      end = q == std::string::npos ? text.size() : q + 1;
      value_end = q == std::string::npos ? text.size() : q;
    }
    const std::size_t value_begin = p + key.size();
    // With a length shorter than the key, value_end lies before value_begin and the subtraction
    // would wrap.
    const std::string value =
        value_end > value_begin ? text.substr(value_begin, value_end - value_begin) : "";
    text = text.substr(0, p) + "[" + value + "]" + text.substr(end) + std::string(rule.appended);
    // Trimming before the next search matters: for a key of two blanks and length 1, "b   "
    // becomes "b[]  ", then "b[]"; a trim after the loop would give "b[][]".
    if (rule.trim) {
      if (!text.empty() && text.front() == ' ') {
        const std::size_t first = text.find_first_not_of(' ');
        text.erase(0, first == std::string::npos ? text.size() : first);
      }
      if (!text.empty() && text.back() == ' ') text.erase(text.find_last_not_of(' ') + 1);
    }
  }
}

TEST(replace_key, matches_the_plain_restarting_loop) {
  const std::vector<KeyRule> rules = {
      {"<br", '>', 0, false, true, {}},  {"<br", '>', 0, false, false, " "},
      {"<", '>', 0, false, true, {}},     {"b[", ']', 0, false, true, "a"},
      {"  ", '\0', 1, false, true, {}},   {"ab", '\0', 2, false, true, {}},
      {"aba", '\0', 3, false, true, "b"}, {"a ", '\0', 1, false, true, {}},
  };
  const std::vector<std::string> fragments = {"a", "A", "b", "B", "[", "]", "<", ">", "r", "R",
                                              " ", "  ", "<br", "ab", "x"};
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
  // At most 48 bytes, as plain knows no length limit.
  std::uniform_int_distribution<int> count(0, 16);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = count(random); n > 0; --n) text += fragments[pick(random)];
    for (const KeyRule& rule : rules) {
      SCOPED_TRACE(std::string(rule.key) + " in " + text);
      ASSERT_EQ(plain(text, rule), bracketed(text, rule));
    }
  }
}

TEST(KeySet, holds_and_begins_with_what_the_search_finds) {
  constexpr std::array<std::string_view, 6> keys = {"<br", "<b", "  ", "{\\c&h", "\\n", "x"};
  constexpr KeySet<keys.size()> set{keys};
  // The NUL is built with a count, as a "\0" literal would give an empty string.
  const std::vector<std::string> fragments = {"<", "B", "b", "R", "r", " ", "{", "\\", "C",
                                              "&", "H", "h", "N", "X", "<br", "{\\c&H", "a",
                                              std::string(1, '\0')};
  std::mt19937 random(11);
  std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
  std::uniform_int_distribution<int> count(0, 12);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = count(random); n > 0; --n) text += fragments[pick(random)];
    unsigned expected = 0;
    // Bit i stands for keys[i]. Keys may overlap: "<BR" holds both "<br" and "<b", so 3 is
    // expected.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (holds_key(text, keys[i])) expected |= 1u << i;
    }
    ASSERT_EQ(expected, set.held(text)) << text;
    unsigned begun = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (starts_with_lower(text, keys[i])) begun |= 1u << i;
    }
    ASSERT_EQ(begun, set.begun_by(text)) << text;
  }
}

}  // namespace
}  // namespace qs
