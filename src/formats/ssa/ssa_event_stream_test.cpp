/*
 * Holds the reading of SSA event lines to its rules, from a single time text up to the cues that a
 * whole script gives. Hand-worked tables cover the odd cases. Where the reader has a shortcut for
 * the usual input, plain reference functions do the same job the long way, and the two results are
 * compared over many generated inputs. The time reference uses the same read_number and find_text
 * as the reader, so it checks how a text is cut and summed, not those two functions. The stream
 * tests go through a real file, a Files object and a sink that records what it is handed.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/files.h"
#include "common/number.h"
#include "common/text.h"
#include "formats/script.h"
#include "formats/ssa/ssa.h"
#include "formats/ssa/ssa_event_line.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::TempDir;

// The table mixes texts of the usual shape, which take the digit shortcut of ssa_time, with texts
// that fall through to the search for separators. In "1.2" no colon is found, so the hours read
// "1", the minutes and the seconds both read "1.", and the hundredths read "2": 3661 seconds and
// 20 ms, which is 3661020.
TEST(parse_ssa_times, time_texts) {
  struct Case {
    std::string text;
    // Compared exactly, with no tolerance, as the 32-bit rounding belongs to the expected result.
    // For "9:59:59.99" the last step adds 990 to 35999000. Floats of that size are 4 apart, so
    // 35999990 lies halfway between two of them and rounds to 35999992.
    float ms;
  };
  const Case cases[] = {
      {"0:00:01.50", 1500},
      {"0:00:03.00", 3000},
      {"1:23:45.67", 5025670},
      {"9:59:59.99", 35999992},  // 35,999,990 in 32 bits
      {"10:00:00.00", 3600000},  // the hours are the first character alone
      {"0:00:01.5", 1050},       // hundredths are two characters: "5" is 5
      {"", 0},
      {"0:-1:00.00", -60000},
      // A leading "-": a time before the video's start.
      {"-0:00:06.84", -6840},
      {"-1:23:45.67", -5025670},
      {"-0:00:00.00", 0},
      // Without a separator, its cut starts at the first character.
      {"1.2", 3661020},
      {"0:00:01", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The end text is the same in each case, so a start text that disturbed the reading of the end
    // would show. Ten hundredths give 100 ms.
    const SsaTimes times = parse_ssa_times(c.text, "0:00:00.10");
    EXPECT_EQ(c.ms, times.start);
    EXPECT_EQ(100, times.end);
  }
  // No "-0", which would be written as a time of its own.
  EXPECT_FALSE(std::signbit(parse_ssa_times("-0:00:00.00", {}).start));
}

// The cut of a time text as the general rule reads it, kept plain here so
// that the shortcut for the usual "h:mm:ss.cc" shape is held to it.
float reference_ssa_time(std::string_view text) {
  // Subtracting from 0 turns a zero time into plain 0, where a negation would give "-0". The rest
  // of the text is read by the same rule, so the "-" may stand before any shape.
  if (text.starts_with('-')) return 0 - reference_ssa_time(text.substr(1));
  // `from` is 1-based. A cut that would begin past the last character reads an empty text instead,
  // because substr throws when its start lies beyond the end.
  const auto number_at = [text](std::size_t from, std::size_t length) {
    return from - 1 >= text.size() ? read_number({}) : read_number(text.substr(from - 1, length));
  };
  // Positions are 1-based and 0 means not found. A missing separator therefore makes the cut after
  // it start at character 1, and the next search start from the beginning again: in "0:00:01" p3
  // is 0, so the hundredths are read from "0:" and are 0.
  const std::size_t p1 = find_text(text, ":");
  const std::size_t p2 = find_text(text, ":", p1 + 1);
  const std::size_t p3 = find_text(text, ".", p2 + 1);
  // The same steps in the same order as ssa_time. Grouping them otherwise could round differently
  // in 32 bits, and the results are compared for equality.
  float time = number_at(1, 1) * 60.0f;
  time = time * 60.0f;
  const float minutes = number_at(p1 + 1, 2) * 60.0f;
  time = time + minutes;
  time = time + number_at(p2 + 1, 2);
  time = time * 1000.0f;
  const float hundredths = number_at(p3 + 1, 2) * 10.0f;
  return time + hundredths;
}

// The empty end text reads as 0 and is dropped, so a test can look at one time text alone.
float parsed_start(std::string_view text) { return parse_ssa_times(text, {}).start; }

// The loops below make 10 * 100 * 100 * 4 = 400,000 texts. Minutes and seconds run up to 99, not
// 59, because the shortcut asks for digits and sets no range, so it must agree with the general
// rule there too.
TEST(parse_ssa_times, usual_shape_reads_as_the_general_rule) {
  // Every hour digit, minute and second pair with a few hundredths, and
  // every hundredths pair; then shapes near the usual one.
  char text[] = "0:00:00.00";
  // Writes a value from 0 to 99 as two digits, 7 as "07". Called at offsets 2, 5 and 8, it leaves
  // the separators at 1, 4 and 7 as they are.
  const auto two = [](char* at, int value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
  };
  for (int h = 0; h < 10; ++h) {
    for (int m = 0; m < 100; ++m) {
      for (int sec = 0; sec < 100; ++sec) {
        for (int c : {0, 7, 50, 99}) {
          text[0] = static_cast<char>('0' + h);
          two(text + 2, m);
          two(text + 5, sec);
          two(text + 8, c);
          // An assertion that ends the test at the first mismatch. Going on could report hundreds
          // of thousands of them.
          ASSERT_EQ(reference_ssa_time(text), parsed_start(text)) << text;
        }
      }
    }
  }
  // The buffer still holds the last values of the loops above, so these texts run from 9:99:99.00
  // to 9:99:99.99. They lie above 38 million ms, where neighbouring floats are 4 apart and the
  // rounding of the last addition shows.
  for (int c = 0; c < 100; ++c) {
    two(text + 8, c);
    ASSERT_EQ(reference_ssa_time(text), parsed_start(text)) << text;
  }
  // The first two still take the shortcut, as has_clock_shape looks at the first ten characters
  // alone and ignores what follows. The others miss the shape by their length or by a byte, and
  // must fall through to the general rule.
  for (const char* near : {"0:00:01.005", "0:00:01.00 ", "0:00:01.0", "0:00:01,00", " :00:01.00",
                           "0:0a:01.00", "0:00:01..0", "0:00: 1.00", "0::00:01.00", "00:00:01.00",
                           "0:00:01.-1", "0:00:01.1e", "0:00:01.&H", "-:00:01.00"}) {
    EXPECT_EQ(reference_ssa_time(near), parsed_start(near)) << near;
  }
}

// The search for several keys in one pass must give the same places as one search per key. The
// lines include repeated keys, a key cut short, a bare colon and an empty line. No word boundary
// is asked for: "title:" is found inside "Subtitle:", at position 33 of its line.
TEST(find_colon_keys, each_key_where_find_colon_key_finds_it) {
  using namespace std::string_view_literals;
  // The v4 key alone comes with its usual spelling, so it can match by the exact comparison; the
  // other three go through the letter-case comparison.
  static constexpr ColonKey kKeys[] = {"title:"sv, "original script:"sv, "timer:"sv,
                                       {kV4EventKey, kV4EventKeySpelt}};
  // find_colon_keys takes a match of the usual spelling as a match of the key without comparing
  // the key itself. That holds only while the spelling in lower case is the key.
  EXPECT_EQ(kV4EventKey, lower_case(kV4EventKeySpelt));
  for (const char* line :
       {"Title: x", "Dialogue: Marked=0,0:00:01.00,0:00:02.00,x,,0,0,0,,Title: a; TIMER: 5",
        "Dialogue: MarkeD=0,1,2,3", "x Dialogue: Marked=Dialogue: Marked=", "Dialogue: Marked",
        "timer:timer: title:", "Original Script: Jo: Timer:100", "x:y:title:", ":", "", "tit:le:",
        "Comment: Dialogue: Marked=1, Subtitle: none", "e: dialogue: marked=dialogue: marked="}) {
    SCOPED_TRACE(line);
    // Needs no initial values: find_colon_keys sets the place of each key to 0 before it looks.
    // There must be at least as many places as keys.
    std::size_t places[std::size(kKeys)];
    find_colon_keys(line, kKeys, places);
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
      EXPECT_EQ(find_colon_key(line, kKeys[i].key), places[i]) << kKeys[i].key;
    }
  }
}

// Checks the two steps that a reader takes for a line: first the place of the key, then the cut at
// the commas counted from that place.
TEST(ssa_event_line, keys_and_fields) {
  struct Case {
    std::string line;
    // 1-based. "Comment: " is nine bytes long, so a v4 key right after it stands at 10.
    std::size_t key;
    std::string start, end, text;
  };
  const Case cases[] = {
      {"Dialogue: Marked=0,0:00:01.50,0:00:03.00,*Default,,0000,0000,0000,,Hello, world", 1,
       "0:00:01.50", "0:00:03.00", "Hello, world"},
      {"DIALOGUE: MARKED=0,0:00:01.50,0:00:03.00,*Default,,0000,0000,0000,,Hi", 1, "0:00:01.50",
       "0:00:03.00", "Hi"},
      {"Dialogue: 0,0:00:01.50,0:00:03.00,Default,,0,0,0,,Hello", 1, "0:00:01.50", "0:00:03.00",
       "Hello"},
      {"dialogue:1,0:00:01.50,0:00:03.00,Default,Jo,0,0,0,fx,a,b,,c", 1, "0:00:01.50",
       "0:00:03.00", "a,b,,c"},
      // "Dialogue: Marked=" counts wherever it stands, and its place is the key's.
      {"Comment: Dialogue: Marked=0,0:00:02.00,0:00:04.00,x,,0,0,0,,Text", 10, "0:00:02.00",
       "0:00:04.00", "Text"},
      // Three to eight commas: the times as usual, no text.
      {"Dialogue: 0,0:00:01.00,0:00:02.00,", 1, "0:00:01.00", "0:00:02.00", ""},
      {"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,", 1, "0:00:01.00", "0:00:02.00", ""},
      {"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,", 1, "0:00:01.00", "0:00:02.00", ""},
      {"Dialogue: 0, 0:00:01.00 ,0:00:02.00,Default,,0,0,0,,x", 1, " 0:00:01.00 ", "0:00:02.00", "x"},
      // Indented v4+ lines, as some editors write the events.
      {"  Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,x", 3, "0:00:01.00", "0:00:02.00", "x"},
      {"\t dialogue:0,0:00:01.00,0:00:02.00,Default,,0,0,0,,x", 3, "0:00:01.00", "0:00:02.00", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // In the lower-cased line the exact comparisons with "Dialogue:" and "Dialogue: Marked="
    // cannot match, so this goes through the letter-case comparison. Lines with their capitals are
    // covered by the ssa_event_key test further down.
    ASSERT_EQ(c.key, ssa_event_key(lower_case(c.line)));
    // The cut is made in the line as written, so the text keeps its capitals. The key found in the
    // lower-cased copy stands at the same place here.
    const SsaEventFields fields = cut_ssa_event_line(c.line, c.key);
    EXPECT_EQ(c.start, fields.start);
    EXPECT_EQ(c.end, fields.end);
    EXPECT_EQ(c.text, fields.text);
    const SsaEventFields times = cut_ssa_event_times(c.line, c.key);
    EXPECT_EQ(c.start, times.start);
    EXPECT_EQ(c.end, times.end);
    // Empty even where the line has a text: the times-only cut stops at the third comma.
    EXPECT_EQ("", times.text);
  }
  // Comment lines hold no event, whatever they hold.
  for (const char* other : {"Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,x", " x Dialogue: 0,1,2,3",
                            "Format: Layer, Start, End", "[Events]", "", "Dialogue 0,1,2,3",
                            ";Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,x",
                            " \t; Dialogue: 0,1,2,3", "; Dialogue: Marked=0,0:00:01.00,0:00:02.00,x",
                            "\t;Comment: Dialogue: Marked=0,1,2,3", "  ", "\t"}) {
    SCOPED_TRACE(other);
    // A v4+ key counts only at the start of a line, after blanks and tabs, so " x Dialogue:" is no
    // event, while the v4 key is found further on too. A ";" in front rules out both.
    EXPECT_EQ(0u, ssa_event_key(lower_case(other)));
  }
  // Two commas are not enough. The End field is cut between the second and the third, so a line
  // that stops right after End fails, although its times can be seen.
  testing::expect_failure(5, [] { cut_ssa_event_line("Dialogue: 0,0:00:01.00,0:00:02.00", 1); });
  testing::expect_failure(5, [] { cut_ssa_event_times("Dialogue: 0,0:00:01.00,0:00:02.00", 1); });
}

// The fields of an event line cut the plain way: every comma from the key
// on, counted; nullopt where the line has fewer than three.
std::optional<SsaEventFields> reference_fields(std::string_view line, std::size_t key) {
  // 0-based places, unlike the 1-based ones in cut_fields; a field therefore begins one past its
  // comma.
  std::vector<std::size_t> commas;
  // Starts at the key, so commas in front of a v4 key that stands further on in the line do not
  // count.
  for (std::size_t at = key - 1; at < line.size(); ++at) {
    if (line[at] == ',') commas.push_back(at);
  }
  if (commas.size() < 3) return std::nullopt;
  // clock_times stays false here. The test works out the expected flag from the two fields with
  // is_clock_text.
  SsaEventFields fields{line.substr(commas[0] + 1, commas[1] - commas[0] - 1),
                        line.substr(commas[1] + 1, commas[2] - commas[1] - 1), {}};
  // The ninth comma is at index 8. What follows it is the text, with any further commas left in.
  if (commas.size() >= 9) fields.text = line.substr(commas[8] + 1);
  return fields;
}

// The places of the usual order, as an order that is cut field by field.
constexpr SsaFieldOrder kUsualOrderByFields{1, 2, 9, 10, false};

// Times of the usual shape and near it, the usual fields after Style in
// both spellings and near them, cut as the plain count cuts them (also
// field by field, as an order of the same places is), each line also cut
// short at every length.
TEST(ssa_event_line, fields_as_the_plain_count_cuts_them) {
  // "x," holds no event key at all. The cuts are told where the key is and do not check it:
  // cut_fields just counts commas from there, and cut_ordered_fields skips nothing when neither
  // key matches.
  const char* const keys[] = {"Dialogue: Marked=0,", "x,"};
  // Near misses for clock_field_at. "0:00:01.000," begins with the usual ten characters but has no
  // comma right after them, and "0:00:01,00," has a comma of its own, which moves the later fields
  // by one.
  const char* const times[] = {"0:00:01.00,", "9:59:59.99,", "0:00:01.0,", "0:00:01.000,",
                               "0:00:01.0a,", "0:00:01,00,", "00:00:01.00,", ",", "0:00:0:.00,"};
  // With "a,b" the fourth comma falls inside the style, so what follows it matches neither of the
  // usual middles and the commas are sought one at a time.
  const char* const styles[] = {"*Default", "a,b"};
  // The first two are the middles that cut_fields knows by heart. ",,0000,0000,0000,,," begins
  // with one of them, and its extra comma must go to the text. ",,0,0,0,0,," differs from the
  // other just where a shortcut that compared too little would go wrong.
  const char* const middles[] = {",,0000,0000,0000,,", ",,0,0,0,,", ",,0,0,0,", ",,0000,0000,0000,",
                                 ",,0,0,0,0,,", ",Jo,0,0,0,,", ",,0000,0000,0000,,,", ",,0,0,0,x,",
                                 ",,0,0,0", ","};
  const char* const texts[] = {"Hello, world", ","};
  for (const char* key : keys) {
    for (const char* start : times) {
      for (const char* end : times) {
        for (const char* style : styles) {
          for (const char* middle : middles) {
            for (const char* text : texts) {
              const std::string whole = std::string(key) + start + end + style + middle + text;
              // Length 0 is included: an empty line has no commas and must fail like other short
              // lines. The cuts end the line inside a time, right before a comma and within the
              // middle, where the shortcuts look ahead.
              for (std::size_t length = 0; length <= whole.size(); ++length) {
                // A view into `whole`. The fields below are views as well, so `whole` must outlive
                // them.
                const std::string_view line = std::string_view(whole).substr(0, length);
                const std::optional<SsaEventFields> plain = reference_fields(line, 1);
                // No value from the reference means fewer than three commas, and then all three
                // cuts must throw.
                if (!plain) {
                  ASSERT_THROW(cut_ssa_event_line(line, 1), Failure) << line;
                  ASSERT_THROW(cut_ssa_event_times(line, 1), Failure) << line;
                  ASSERT_THROW(cut_ssa_event_line(line, 1, kUsualOrderByFields), Failure) << line;
                  continue;
                }
                const SsaEventFields fields = cut_ssa_event_line(line, 1);
                ASSERT_EQ(plain->start, fields.start) << line;
                ASSERT_EQ(plain->end, fields.end) << line;
                ASSERT_EQ(plain->text, fields.text) << line;
                // The flag must be exact, not just a hint: parse_ssa_times passes it to ssa_time,
                // which then reads digits at fixed places without testing the shape. A flag
                // wrongly set would make it read separators or bytes past the field as digits.
                ASSERT_EQ(is_clock_text(plain->start) && is_clock_text(plain->end), fields.clock_times)
                    << line;
                const SsaEventFields cut_times = cut_ssa_event_times(line, 1);
                ASSERT_EQ(plain->start, cut_times.start) << line;
                ASSERT_EQ(plain->end, cut_times.end) << line;
                ASSERT_EQ(fields.clock_times, cut_times.clock_times) << line;
                // The usual places, cut field by field as a Format line orders them.
                const SsaEventFields ordered = cut_ssa_event_line(line, 1, kUsualOrderByFields);
                ASSERT_EQ(plain->start, ordered.start) << line;
                ASSERT_EQ(plain->end, ordered.end) << line;
                ASSERT_EQ(plain->text, ordered.text) << line;
                ASSERT_EQ(fields.clock_times, ordered.clock_times) << line;
              }
            }
          }
        }
      }
    }
  }
}

// The event key's place as the stream defines it, the plain way: none in a
// line whose first byte after blanks and tabs is ";"; else the first
// "dialogue: marked=" of the lower-cased line, else where "dialogue:"
// begins the line after its blanks and tabs.
std::size_t reference_event_key(const std::string& line) {
  const std::string lower = lower_case(line);
  // A line of blanks and tabs alone, or an empty one, gives npos. Capped at the size, it lets
  // substr return an empty text instead of throwing.
  const std::size_t indent = std::min(lower.find_first_not_of(" \t"), lower.size());
  // Tested before the v4 search, as a comment holds no event even with the v4 key in it. In "x
  // ;Dialogue: Marked=0,1,2,3" the ";" is not the first byte, so the key counts there, at 4.
  if (lower.substr(indent).starts_with(';')) return 0;
  const std::size_t v4 = lower.find("dialogue: marked=");
  // The v4 key wins over a "Dialogue:" that begins the line. In the v4+ line whose text is
  // "Dialogue: Marked=1, " the place is 51, inside the text, not 1.
  if (v4 != std::string::npos) return v4 + 1;
  return lower.substr(indent).starts_with("dialogue:") ? indent + 1 : 0;
}

// The lines are passed with their own capitals, so both the exact comparison and the letter-case
// one are used. Some v4+ lines hold an "=" in their fields, which makes ssa_event_key look for the
// v4 key and come back without it.
TEST(ssa_event_key, every_spelling_where_the_plain_search_finds_it) {
  for (const char* line : {
           "Dialogue: Marked=0,0:00:01.00,0:00:02.00,*Default,,0000,0000,0000,,x",
           "DIALOGUE: MARKED=0,1,2,3", "dialogue: marked=", "Dialogue: Marked",
           "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,a = b",
           "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Dialogue: Marked=1, ",
           "Comment: Dialogue: Marked=0,1,2,3", "Comment: 0,1,2,3 x=y", "Dialogue:", "Dialogue",
           "DiAlOgUe:0", " Dialogue: Marked=0", "Dialogue: Marked=Dialogue: Marked=", "=", "",
           "  Dialogue: 0,1,2,3", "\t\tDIALOGUE:0,1,2,3 a=b", " \t Dialogue: Marked=0,1,2,3",
           " x Dialogue:", ";Dialogue: 0,1,2,3", " ;Dialogue: Marked=0,1,2,3", "; x=1",
           "x ;Dialogue: Marked=0,1,2,3", "\t", ";",
       }) {
    SCOPED_TRACE(line);
    EXPECT_EQ(reference_event_key(line), ssa_event_key(line));
  }
}

TEST(SsaFieldOrder, from_the_names_of_a_format_line) {
  struct Case {
    std::string names;
    // 0-based places, -1 for a name that is absent. The first of two equal names counts: " Start,
    // Start, End, End, Text, Text" gives 0, 2 and 4.
    int start, end, text, count;
    // Needs all four values to be the usual ones. With "Extra" after Text the places are 1, 2 and
    // 9, but the count is 11, so the text has to end at its own comma and the quick cut cannot be
    // used.
    bool usual;
  };
  const Case cases[] = {
      {" Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text", 1, 2, 9, 10, true},
      {" Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text", 1, 2, 9, 10, true},
      // The usual places under other names, in any letter case and spacing.
      {" Layer, Start, End, Style, Actor, MarginL, MarginR, MarginV, Effect, Text", 1, 2, 9, 10, true},
      {"layer,START,end,style,name,marginl,marginr,marginv,effect,TEXT\t ", 1, 2, 9, 10, true},
      {" Start, End, Style, Text", 0, 1, 3, 4, false},
      {" Marked, Start, End, Style, Text", 1, 2, 4, 5, false},
      {"\tStart\t,\tEnd ,Text", 0, 1, 2, 3, false},
      {" Layer, End, Start, Style, Name, MarginL, MarginR, MarginV, Effect, Text", 2, 1, 9, 10, false},
      // Text tenth but not last: it ends at its comma.
      {" Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text, Extra", 1, 2, 9, 11,
       false},
      {" Start, Start, End, End, Text, Text", 0, 2, 4, 6, false},
      {" Layer, Start, Style, Text", 1, -1, 3, 4, false},
      {" Starts, End, Text", -1, 1, 2, 3, false},
      {" Start, End, Style", 0, 1, -1, 3, false},
      {" Start End, Text", -1, -1, 1, 2, false},
      {"", -1, -1, -1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    const SsaFieldOrder order = SsaFieldOrder::from_names(c.names);
    EXPECT_EQ(c.start, order.start);
    EXPECT_EQ(c.end, order.end);
    EXPECT_EQ(c.text, order.text);
    EXPECT_EQ(c.count, order.count);
    EXPECT_EQ(c.usual, order.usual);
  }
}

// Runs a Format line and an event line through the same calls as the stream: from_names,
// ssa_event_key, then the cut. End needs a comma after it unless it is the last name:
// "0:00:01.00,0:00:03.00" fails under "Start, End, Style, Text", but a line that stops after End
// is enough for "Layer, Start, End".
TEST(ssa_event_line, fields_in_the_order_of_a_format_line) {
  struct Case {
    std::string names;
    std::string line;
    std::optional<std::vector<std::string>> fields;  // start, end, text; nullopt: failure 5
  };
  using Fields = std::vector<std::string>;
  const Case cases[] = {
      {"Start, End, Style, Text", "Dialogue: 0:00:01.00,0:00:03.00,Default,Hello, there",
       Fields{"0:00:01.00", "0:00:03.00", "Hello, there"}},
      {"Start, End, Style, Text", "  dialogue:\t0:00:01.00,0:00:03.00,Default,",
       Fields{"0:00:01.00", "0:00:03.00", ""}},
      {"Start, End, Style, Text", "Dialogue: 0:00:01.00,0:00:03.00,Default",
       Fields{"0:00:01.00", "0:00:03.00", ""}},
      {"Start, End, Style, Text", "Dialogue: 0:00:01.00,0:00:03.00", std::nullopt},
      {"Start, End, Style, Text", "Dialogue: 0:00:01.00", std::nullopt},
      {"Marked, Start, End, Style, Text", "Dialogue: Marked=0,0:00:01.00,0:00:03.00,*Default,a,b,,c",
       Fields{"0:00:01.00", "0:00:03.00", "a,b,,c"}},
      {"Marked, Start, End, Style, Text", "Dialogue: 0,0:00:01.00,0:00:03.00,Default,Hi",
       Fields{"0:00:01.00", "0:00:03.00", "Hi"}},
      // The v4 key stands in the line's first field.
      {"Start, End, Text", "Comment: Dialogue: Marked=0:00:01.00,0:00:03.00,Hi",
       Fields{"0:00:01.00", "0:00:03.00", "Hi"}},
      // Text not last ends at its comma; End last runs to the end of the line.
      {"Text, Start, End", "Dialogue: Hi,0:00:01.00,0:00:03.00,x",
       Fields{"0:00:01.00", "0:00:03.00,x", "Hi"}},
      {"Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text, Extra",
       "Dialogue: 0,0:00:01.00,0:00:03.00,Default,,0,0,0,,Hi, there",
       Fields{"0:00:01.00", "0:00:03.00", "Hi"}},
      {"Layer, Start, End", "Dialogue: 0,0:00:01.00,0:00:03.00", Fields{"0:00:01.00", "0:00:03.00", ""}},
      {"Layer, End, Start, Text", "Dialogue: 0,0:00:03.00,0:00:01.00,Hi",
       Fields{"0:00:01.00", "0:00:03.00", "Hi"}},
      // Without Start or End no line is cut; without Text every text is empty.
      {"Layer, Start, Style, Text", "Dialogue: 0,0:00:01.00,0:00:03.00,Default,Hi", std::nullopt},
      {"Layer, End, Style, Text", "Dialogue: 0,0:00:01.00,0:00:03.00,Default,Hi", std::nullopt},
      {"Layer, Start, End, Style", "Dialogue: 0,0:00:01.00,0:00:03.00,Default,Hi",
       Fields{"0:00:01.00", "0:00:03.00", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names + " | " + c.line);
    const SsaFieldOrder order = SsaFieldOrder::from_names(c.names);
    const std::size_t key = ssa_event_key(c.line);
    // Stops here on 0, since the cuts subtract one from the key and an unsigned 0 would wrap round
    // to a huge place.
    ASSERT_NE(0u, key);
    if (!c.fields) {
      testing::expect_failure(5, [&] { cut_ssa_event_line(c.line, key, order); });
      testing::expect_failure(5, [&] { cut_ssa_event_times(c.line, key, order); });
      continue;
    }
    const SsaEventFields fields = cut_ssa_event_line(c.line, key, order);
    EXPECT_EQ((*c.fields)[0], fields.start);
    EXPECT_EQ((*c.fields)[1], fields.end);
    EXPECT_EQ((*c.fields)[2], fields.text);
    // Without the text the walk over the fields stops at the later of Start and End. It still
    // passes a Text that comes first, as in "Text, Start, End", and leaves it out of the result.
    const SsaEventFields times = cut_ssa_event_times(c.line, key, order);
    EXPECT_EQ((*c.fields)[0], times.start);
    EXPECT_EQ((*c.fields)[1], times.end);
    EXPECT_EQ("", times.text);
  }
}

// Only the Format line of the [Events] section orders the fields, from the
// line after it on.
TEST(SsaEventFormat, the_format_line_of_the_events_section) {
  struct Case {
    std::vector<std::string> lines;
    SsaFieldOrder order;
  };
  // The default values are the layouts' own order: places 1, 2 and 9 of ten fields.
  const SsaFieldOrder usual;
  const SsaFieldOrder four = SsaFieldOrder::from_names(" Start, End, Style, Text");
  const Case cases[] = {
      {{}, usual},
      {{"[Script Info]", "Format: Start, End, Style, Text"}, usual},
      {{"[V4+ Styles]", "Format: Name, Fontname, Fontsize"}, usual},
      {{"[Events]", "Format: Start, End, Style, Text"}, four},
      {{"\xEF\xBB\xBF[EVENTS]", "  format: Start, End, Style, Text"}, four},
      {{" [events] ", "\tFORMAT: Start, End, Style, Text"}, four},
      {{"[Events]", "Format: Start, End, Style, Text", "[Fonts]", "Format: Name"}, four},
      {{"[Events]", "Format: Start, End, Style, Text", "[V4+ Styles]",
        "Format: Name, Start, End, Text"},
       four},
      {{"[Events]", "Format: Start, End, Style, Text", "Format: Layer, Start, End, Style, Name, MarginL, "
                                                        "MarginR, MarginV, Effect, Text"},
       usual},
      {{"[Events]", "; Format: Start, End, Style, Text", "Formats: Start, End, Text"}, usual},
      {{"[Events]", "Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Format: Start, End, Text"}, usual},
  };
  for (const Case& c : cases) {
    // back() needs at least one line, and the first case has none.
    SCOPED_TRACE(c.lines.empty() ? "" : c.lines.back());
    // A new follower for each case, as both the section and the order carry over from line to
    // line. Leaving [Events] keeps the order found there, and a second Format line in that section
    // replaces the first.
    SsaEventFormat format;
    for (const std::string& line : c.lines) format.read(line);
    EXPECT_EQ(c.order.start, format.order().start);
    EXPECT_EQ(c.order.end, format.order().end);
    EXPECT_EQ(c.order.text, format.order().text);
    EXPECT_EQ(c.order.count, format.order().count);
    EXPECT_EQ(c.order.usual, format.order().usual);
  }
}

// A sink that records the cues the stream hands it.
struct Recorded {
  std::string text;
  float start;
  float end;
  bool end_given;
  // The SSA stream does not set this, so the 0 expected below is what a new Cue holds.
  int end_failure;
};
class RecordingSink final : public CueSink {
 public:
  void put(const Cue& cue) override {
    // The text is copied, because the stream fills one and the same Cue again for the next event.
    cues.push_back({std::string(cue.text), cue.start, cue.end, cue.end_given, cue.end_failure});
  }
  std::vector<Recorded> cues;
};

// Writes the bytes as given, so a test chooses its own line ends ("\r", "\n" or "\r\n") and
// byte-order mark. A failure of the reader passes through to the caller, and the cues recorded
// before it are lost with the sink.
std::vector<Recorded> read_events(const std::string& bytes,
                                  void (*read)(Files&, CueSink&) = read_ssa_events) {
  // Declared before `files`, so it is destroyed after it: the directory outlasts the object that
  // has opened a file in it.
  TempDir dir;
  Files files;
  testing::write_file(dir / "movie.ssa", bytes);
  files.open_input(dir / "movie.ssa");
  RecordingSink sink;
  read(files, sink);
  return sink.cues;
}

// The times alone come in the same order, for the same lines.
TEST(read_ssa_events, hands_every_event_line_in_file_order) {
  const std::string script =
      "\xEF\xBB\xBF[Script Info]\rTitle: x\r\r[V4+ Styles]\rStyle: Default,Arial,20\r\r[Events]\r"
      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r"
      "Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,Later first, with a comma\r"
      "Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,skipped\r"
      "Dialogue: Marked=0,0:00:01.50,0:00:03.00,*Default,,0000,0000,0000,,{\\i1}Old{\\i0} layout\r"
      "Dialogue: 0,0:00:07.00,0:00:08.00,Default\r"
      "x Dialogue: Marked=0,0:0:9.5,0:00:10.00,,,,,,,v4 key further on\r"
      "\r[Fonts]\rfontname: a.ttf\rM)%\"2+2-/4$@4\r";
  // The last event has the odd start "0:0:9.5". The two characters after its second colon are
  // "9.", which read as 9, and "5" counts as 5 hundredths: 9000 + 50 = 9050. The third event stops
  // after its style, so its text is empty.
  const std::vector<Recorded> expected = {
      {"Later first, with a comma", 5000, 6000, true, 0},
      {"{\\i1}Old{\\i0} layout", 1500, 3000, true, 0},
      {"", 7000, 8000, true, 0},
      {"v4 key further on", 9050, 10000, true, 0},
  };
  for (const bool times_only : {false, true}) {
    SCOPED_TRACE(times_only ? "times" : "events");
    const std::vector<Recorded> recorded =
        read_events(script, times_only ? read_ssa_event_times : read_ssa_events);
    // Ends the test when the counts differ, as the loop below indexes both lists.
    ASSERT_EQ(expected.size(), recorded.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(times_only ? "" : expected[i].text, recorded[i].text);
      EXPECT_EQ(expected[i].start, recorded[i].start);
      EXPECT_EQ(expected[i].end, recorded[i].end);
      // SSA gives every event its end.
      EXPECT_EQ(expected[i].end_given, recorded[i].end_given);
      EXPECT_EQ(expected[i].end_failure, recorded[i].end_failure);
    }
  }
  // The times alone follow the [Events] Format line's order too.
  const std::string reordered =
      "[Events]\nFormat: End, Start, Text\nDialogue: 0:00:04.00,0:00:01.00,Both\n"
      "Dialogue: 0:00:03.00,0:00:02.00,ends later\n";
  for (const auto reader : {read_ssa_event_times, read_ssa_events}) {
    const std::vector<Recorded> recorded = read_events(reordered, reader);
    // Each of these lines has two commas, too few for the usual order, so getting two cues shows
    // that the Format line was followed.
    ASSERT_EQ(2u, recorded.size());
    // End is named first, so "0:00:04.00" is the end, 4000, and "0:00:01.00" the start, 1000.
    EXPECT_EQ(1000, recorded[0].start);
    EXPECT_EQ(4000, recorded[0].end);
    EXPECT_EQ(2000, recorded[1].start);
    EXPECT_EQ(3000, recorded[1].end);
  }
}

TEST(read_ssa_events, no_event_gives_no_cue) {
  // "Comment:" is not an event key, so the line is skipped although its fields have the shape of
  // an event's.
  EXPECT_TRUE(read_events("[Script Info]\r\nTitle: x\r\n[Events]\r\n"
                          "Comment: 0,0:00:01.00,0:00:02.00,,,,,,,x\r\n")
                  .empty());
}

TEST(read_ssa_events, indented_events_and_comment_lines) {
  // ";Dialogue: Marked=0,short" has a single comma. Taken for an event it would end the read with
  // failure 5, so the two cues below also show that comment lines are not cut at all.
  const std::vector<Recorded> recorded = read_events(
      "[Script Info]\n; Script generated by an editor\n[Events]\n"
      "Format: Layer, Start, End, Style, Actor, MarginL, MarginR, MarginV, Effect, Text\n"
      "  Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Indented\n"
      ";Dialogue: 0,0:00:02.00,0:00:03.00,Default,,0,0,0,,Commented out\n"
      "\t; Dialogue: Marked=0,0:00:03.00,0:00:04.00,*Default,,0000,0000,0000,,Commented out\n"
      ";Dialogue: Marked=0,short\n"
      "\tDialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,Tabbed\n");
  ASSERT_EQ(2u, recorded.size());
  EXPECT_EQ("Indented", recorded[0].text);
  EXPECT_EQ(1000, recorded[0].start);
  EXPECT_EQ("Tabbed", recorded[1].text);
  EXPECT_EQ(6000, recorded[1].end);
}

TEST(read_ssa_events, the_events_format_line_orders_the_fields) {
  // The first event stands in the styles section, before the [Events] Format line. Events are read
  // in whatever section they stand, in the usual order as long as no Format line of [Events] has
  // come. The Format line is then replaced twice, and each one holds from the next line on.
  const std::vector<Recorded> recorded = read_events(
      "[Script Info]\r\n[V4+ Styles]\r\nFormat: Name, Fontname, Fontsize\r\nStyle: Default,Arial,20\r\n"
      "Dialogue: 0,0:00:00.50,0:00:01.00,Default,,0,0,0,,Before the format line\r\n"
      "[Events]\r\nFormat: Start, End, Style, Text\r\n"
      "Dialogue: 0:00:01.00,0:00:03.00,Default,Four fields, a comma\r\n"
      "Dialogue: -0:00:02.00,0:00:04.00,Default,Early\r\n"
      "Format: Marked, Start, End, Style, Text\r\n"
      "Dialogue: Marked=0,0:00:05.00,0:00:06.00,*Default,Five fields\r\n"
      "Format: Layer, Start, End, Style\r\n"
      "Dialogue: 0,0:00:07.00,0:00:08.00,Default,No text field\r\n");
  const std::vector<Recorded> expected = {
      {"Before the format line", 500, 1000, true, 0},
      {"Four fields, a comma", 1000, 3000, true, 0},
      {"Early", -2000, 4000, true, 0},
      {"Five fields", 5000, 6000, true, 0},
      {"", 7000, 8000, true, 0},
  };
  ASSERT_EQ(expected.size(), recorded.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(expected[i].text, recorded[i].text);
    EXPECT_EQ(expected[i].start, recorded[i].start);
    EXPECT_EQ(expected[i].end, recorded[i].end);
  }
  // A Format line without Start or End: the event lines before it are read,
  // the first one after it fails.
  for (const char* names : {"Layer, Start, Style, Text", "Layer, End, Style, Text"}) {
    SCOPED_TRACE(names);
    // The failure comes from the cut of the second event, not from the Format line itself, which
    // is read without complaint.
    testing::expect_failure(5, [names] {
      read_events(std::string("[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,x\nFormat: ") +
                  names + "\nDialogue: 0,0:00:01.00,0:00:02.00,Default,x\n");
    });
    // The same script without an event after the Format line gives its one cue and no failure.
    EXPECT_EQ(1u, read_events(std::string("[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,x\n"
                                          "Format: ") + names + "\n").size());
  }
}

// One comma after the key is too few for the times. The stream does not skip such a line: the
// failure ends the whole read.
TEST(read_ssa_events, a_short_event_line_fails) {
  testing::expect_failure(5, [] { read_events("[Events]\nDialogue: 0,0:00:01.00\n"); });
}

}  // namespace
}  // namespace qs
