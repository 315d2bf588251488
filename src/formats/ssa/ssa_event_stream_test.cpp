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

TEST(parse_ssa_times, time_texts) {
  struct Case {
    std::string text;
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
      // Without a separator, its cut starts at the first character.
      {"1.2", 3661020},
      {"0:00:01", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SsaTimes times = parse_ssa_times(c.text, "0:00:00.10");
    EXPECT_EQ(c.ms, times.start);
    EXPECT_EQ(100, times.end);
  }
}

// The cut of a time text as the general rule reads it, kept plain here so
// that the shortcut for the usual "h:mm:ss.cc" shape is held to it.
float reference_ssa_time(std::string_view text) {
  const auto number_at = [text](std::size_t from, std::size_t length) {
    return from - 1 >= text.size() ? read_number({}) : read_number(text.substr(from - 1, length));
  };
  const std::size_t p1 = find_text(text, ":");
  const std::size_t p2 = find_text(text, ":", p1 + 1);
  const std::size_t p3 = find_text(text, ".", p2 + 1);
  float time = number_at(1, 1) * 60.0f;
  time = time * 60.0f;
  const float minutes = number_at(p1 + 1, 2) * 60.0f;
  time = time + minutes;
  time = time + number_at(p2 + 1, 2);
  time = time * 1000.0f;
  const float hundredths = number_at(p3 + 1, 2) * 10.0f;
  return time + hundredths;
}

float parsed_start(std::string_view text) { return parse_ssa_times(text, {}).start; }

TEST(parse_ssa_times, usual_shape_reads_as_the_general_rule) {
  // Every hour digit, minute and second pair with a few hundredths, and
  // every hundredths pair; then shapes near the usual one.
  char text[] = "0:00:00.00";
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
          ASSERT_EQ(reference_ssa_time(text), parsed_start(text)) << text;
        }
      }
    }
  }
  for (int c = 0; c < 100; ++c) {
    two(text + 8, c);
    ASSERT_EQ(reference_ssa_time(text), parsed_start(text)) << text;
  }
  for (const char* near : {"0:00:01.005", "0:00:01.00 ", "0:00:01.0", "0:00:01,00", " :00:01.00",
                           "0:0a:01.00", "0:00:01..0", "0:00: 1.00", "0::00:01.00", "00:00:01.00",
                           "0:00:01.-1", "0:00:01.1e", "0:00:01.&H", "-:00:01.00"}) {
    EXPECT_EQ(reference_ssa_time(near), parsed_start(near)) << near;
  }
}

TEST(find_colon_keys, each_key_where_find_colon_key_finds_it) {
  using namespace std::string_view_literals;
  static constexpr ColonKey kKeys[] = {"title:"sv, "original script:"sv, "timer:"sv,
                                       {kV4EventKey, kV4EventKeySpelt}};
  EXPECT_EQ(kV4EventKey, lower_case(kV4EventKeySpelt));
  for (const char* line :
       {"Title: x", "Dialogue: Marked=0,0:00:01.00,0:00:02.00,x,,0,0,0,,Title: a; TIMER: 5",
        "Dialogue: MarkeD=0,1,2,3", "x Dialogue: Marked=Dialogue: Marked=", "Dialogue: Marked",
        "timer:timer: title:", "Original Script: Jo: Timer:100", "x:y:title:", ":", "", "tit:le:",
        "Comment: Dialogue: Marked=1, Subtitle: none", "e: dialogue: marked=dialogue: marked="}) {
    SCOPED_TRACE(line);
    std::size_t places[std::size(kKeys)];
    find_colon_keys(line, kKeys, places);
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
      EXPECT_EQ(find_colon_key(line, kKeys[i].key), places[i]) << kKeys[i].key;
    }
  }
}

TEST(ssa_event_line, keys_and_fields) {
  struct Case {
    std::string line;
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(c.key, ssa_event_key(lower_case(c.line)));
    const SsaEventFields fields = cut_ssa_event_line(c.line, c.key);
    EXPECT_EQ(c.start, fields.start);
    EXPECT_EQ(c.end, fields.end);
    EXPECT_EQ(c.text, fields.text);
    const SsaEventFields times = cut_ssa_event_times(c.line, c.key);
    EXPECT_EQ(c.start, times.start);
    EXPECT_EQ(c.end, times.end);
    EXPECT_EQ("", times.text);
  }
  for (const char* other : {"Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,x", " Dialogue: 0,1,2,3",
                            "Format: Layer, Start, End", "[Events]", "", "Dialogue 0,1,2,3"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(0u, ssa_event_key(lower_case(other)));
  }
  testing::expect_failure(5, [] { cut_ssa_event_line("Dialogue: 0,0:00:01.00,0:00:02.00", 1); });
  testing::expect_failure(5, [] { cut_ssa_event_times("Dialogue: 0,0:00:01.00,0:00:02.00", 1); });
}

// The fields of an event line cut the plain way: every comma from the key
// on, counted; nullopt where the line has fewer than three.
std::optional<SsaEventFields> reference_fields(std::string_view line, std::size_t key) {
  std::vector<std::size_t> commas;
  for (std::size_t at = key - 1; at < line.size(); ++at) {
    if (line[at] == ',') commas.push_back(at);
  }
  if (commas.size() < 3) return std::nullopt;
  SsaEventFields fields{line.substr(commas[0] + 1, commas[1] - commas[0] - 1),
                        line.substr(commas[1] + 1, commas[2] - commas[1] - 1), {}};
  if (commas.size() >= 9) fields.text = line.substr(commas[8] + 1);
  return fields;
}

// Times of the usual shape and near it, the usual fields after Style in
// both spellings and near them, cut as the plain count cuts them, each line
// also cut short at every length.
TEST(ssa_event_line, fields_as_the_plain_count_cuts_them) {
  const char* const keys[] = {"Dialogue: Marked=0,", "x,"};
  const char* const times[] = {"0:00:01.00,", "9:59:59.99,", "0:00:01.0,", "0:00:01.000,",
                               "0:00:01.0a,", "0:00:01,00,", "00:00:01.00,", ",", "0:00:0:.00,"};
  const char* const styles[] = {"*Default", "a,b"};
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
              for (std::size_t length = 0; length <= whole.size(); ++length) {
                const std::string_view line = std::string_view(whole).substr(0, length);
                const std::optional<SsaEventFields> plain = reference_fields(line, 1);
                if (!plain) {
                  ASSERT_THROW(cut_ssa_event_line(line, 1), Failure) << line;
                  ASSERT_THROW(cut_ssa_event_times(line, 1), Failure) << line;
                  continue;
                }
                const SsaEventFields fields = cut_ssa_event_line(line, 1);
                ASSERT_EQ(plain->start, fields.start) << line;
                ASSERT_EQ(plain->end, fields.end) << line;
                ASSERT_EQ(plain->text, fields.text) << line;
                ASSERT_EQ(is_clock_text(plain->start) && is_clock_text(plain->end), fields.clock_times)
                    << line;
                const SsaEventFields cut_times = cut_ssa_event_times(line, 1);
                ASSERT_EQ(plain->start, cut_times.start) << line;
                ASSERT_EQ(plain->end, cut_times.end) << line;
                ASSERT_EQ(fields.clock_times, cut_times.clock_times) << line;
              }
            }
          }
        }
      }
    }
  }
}

// The event key's place as the stream defines it, the plain way: the first
// "dialogue: marked=" of the lower-cased line, else 1 for a line that
// begins "dialogue:".
std::size_t reference_event_key(const std::string& line) {
  const std::string lower = lower_case(line);
  const std::size_t v4 = lower.find("dialogue: marked=");
  if (v4 != std::string::npos) return v4 + 1;
  return lower.starts_with("dialogue:") ? 1 : 0;
}

TEST(ssa_event_key, every_spelling_where_the_plain_search_finds_it) {
  for (const char* line : {
           "Dialogue: Marked=0,0:00:01.00,0:00:02.00,*Default,,0000,0000,0000,,x",
           "DIALOGUE: MARKED=0,1,2,3", "dialogue: marked=", "Dialogue: Marked",
           "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,a = b",
           "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Dialogue: Marked=1, ",
           "Comment: Dialogue: Marked=0,1,2,3", "Comment: 0,1,2,3 x=y", "Dialogue:", "Dialogue",
           "DiAlOgUe:0", " Dialogue: Marked=0", "Dialogue: Marked=Dialogue: Marked=", "=", "",
       }) {
    SCOPED_TRACE(line);
    EXPECT_EQ(reference_event_key(line), ssa_event_key(line));
  }
}

// A sink that records the cues the stream hands it.
struct Recorded {
  std::string text;
  float start;
  float end;
  bool end_given;
  int end_failure;
};
class RecordingSink final : public CueSink {
 public:
  void put(const Cue& cue) override {
    cues.push_back({std::string(cue.text), cue.start, cue.end, cue.end_given, cue.end_failure});
  }
  std::vector<Recorded> cues;
};

std::vector<Recorded> read_events(const std::string& bytes,
                                  void (*read)(Files&, CueSink&) = read_ssa_events) {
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
}

TEST(read_ssa_events, no_event_gives_no_cue) {
  EXPECT_TRUE(read_events("[Script Info]\r\nTitle: x\r\n[Events]\r\n"
                          "Comment: 0,0:00:01.00,0:00:02.00,,,,,,,x\r\n")
                  .empty());
}

TEST(read_ssa_events, a_short_event_line_fails) {
  testing::expect_failure(5, [] { read_events("[Events]\nDialogue: 0,0:00:01.00\n"); });
}

}  // namespace
}  // namespace qs
