#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"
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

/// Reads `lines` (joined by CR LF, the last one without a line end) as an
/// SSA input's header.
struct HeaderRead {
  explicit HeaderRead(const std::vector<std::string>& lines) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) bytes += (i == 0 ? "" : "\r\n") + lines[i];
    testing::write_file(dir / "movie.ssa", bytes);
    files.open_input(dir / "movie.ssa");
    read_ssa_header(files, script);
  }
  TempDir dir;
  Files files;
  ScriptInfo script;
};

const std::string kEvent = "Dialogue: Marked=0,0:00:01.00,0:01:23.45,*Default,,0000,0000,0000,,Hi";

TEST(read_ssa_header, header_keys) {
  struct Case {
    std::vector<std::string> lines;
    std::string title;
    std::string author;
    std::optional<float> timer_factor;
  };
  const Case cases[] = {
      {{"[Script Info]", "Title: My Show"}, "My Show", "Wrenfeather", std::nullopt},
      {{"[Script Info]", "Title:My Show"}, "y Show", "Wrenfeather", std::nullopt},
      {{"[Script Info]", "TITLE: Caps", "Title:"}, "", "Wrenfeather", std::nullopt},
      {{"[Script Info]", "Original Script: Jo"}, "", " Jo", std::nullopt},
      {{"[Script Info]", "Timer: 100.0000"}, "", "Wrenfeather", 1},
      {{"[Script Info]", "Timer: 95.5"}, "", "Wrenfeather", 0.955f},
      {{"[Script Info]", "Title: A", "Timer: 50", "Timer: 200"}, "A", "Wrenfeather", 2},
      // Keys count anywhere, dialogue texts included.
      {{"[Script Info]", "Title: Show",
        "Dialogue: Marked=0,0:00:01.00,0:00:02.00,*Default,,0000,0000,0000,,Subtitle: none"},
       "none", "Wrenfeather", std::nullopt},
      {{"[Script Info]", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Egg timer: 25"},
       "", "Wrenfeather", .25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    HeaderRead read(c.lines);
    EXPECT_EQ(c.title, read.script.title);
    EXPECT_EQ(c.author, read.script.author);
    EXPECT_EQ(c.timer_factor, read.script.timer_factor);
    EXPECT_EQ("(c) " + today_text(), read.script.copyright);
  }
}

// The play resolution of the script's information lines, 0 where a line
// gives none: the keys count at the start of a line, in any letter case,
// and the last line of each decides.
TEST(read_ssa_header, play_resolution) {
  struct Case {
    std::vector<std::string> lines;
    float x;
    float y;
  };
  const Case cases[] = {
      {{"[Script Info]", "PlayResX: 1920", "PlayResY: 1080", kEvent}, 1920, 1080},
      {{"[Script Info]", "playresy:480", "PLAYRESX: 640.5"}, 640.5f, 480},
      {{"[Script Info]", "Title: No size", kEvent}, 0, 0},
      {{"[Script Info]", "PlayResY: 720"}, 0, 720},
      {{"[Script Info]", "PlayResX: 0", "PlayResY: 0"}, 0, 0},
      {{"[Script Info]", "PlayResX: wide", "PlayResY: high"}, 0, 0},
      {{"[Script Info]", "PlayResY: 1080", "PlayResY: 480"}, 0, 480},
      // Elsewhere in a line the keys are words of a text.
      {{"[Script Info]", " PlayResY: 1080", "; PlayResY: 720",
        "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,PlayResY: 1080"},
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    HeaderRead read(c.lines);
    EXPECT_EQ(c.x, read.script.play_res_x);
    EXPECT_EQ(c.y, read.script.play_res_y);
  }
  // The other keys are read from these lines as from any.
  HeaderRead read({"PlayResY: 1080 Timer: 50"});
  EXPECT_EQ(1080, read.script.play_res_y);
  EXPECT_EQ(std::optional<float>(.5f), read.script.timer_factor);
}

// The RealText writer makes the length of the presentation from these two:
// the end of the last event at the script's speed.
TEST(read_ssa_header, end_of_the_last_event_and_the_speed) {
  struct Case {
    std::vector<std::string> lines;
    float last_event_end;
    std::optional<float> timer_factor;
  };
  const Case cases[] = {
      {{"Timer: 100.0000", kEvent}, 83450, 1},
      {{"Timer: 50.0000", kEvent}, 83450, 0.5f},
      {{"Timer: 95.5", "Dialogue: 0,0:00:00.50,0:00:04.25,Default,,0,0,0,,x"}, 4250, 0.955f},
      {{"[Script Info]", kEvent}, 83450, std::nullopt},
      // No event line: the end is 0.
      {{"[Script Info]", "[Events]"}, 0, std::nullopt},
      // The last event line decides, in either layout, also on the very last
      // line of the file.
      {{"[Script Info]", kEvent, "Dialogue: 0,0:00:01.00,0:00:09.50,Default,,0,0,0,,Later"}, 9500,
       std::nullopt},
      {{"[Script Info]", "Dialogue: 0,0:00:01.00,0:00:09.50,Default,,0,0,0,,x", kEvent,
        "Comment: 0,0:00:01.00,0:09:00.00,Default,,0,0,0,,not an event"},
       83450, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    HeaderRead read(c.lines);
    EXPECT_EQ(std::optional<float>(c.last_event_end), read.script.last_event_end);
    EXPECT_EQ(c.timer_factor, read.script.timer_factor);
  }
}

// The last event as the event stream reads it: indented lines count,
// comment lines never do, and the fields stand where the Format line of the
// [Events] section puts them.
TEST(read_ssa_header, the_last_event_as_the_event_stream_reads_it) {
  struct Case {
    std::vector<std::string> lines;
    float last_event_end;
    std::string title;
  };
  const Case cases[] = {
      {{"[Events]", "  Dialogue: 0,0:00:01.00,0:00:09.50,Default,,0,0,0,,x"}, 9500, ""},
      {{"[Events]", kEvent, "\tDialogue: 0,0:00:01.00,0:00:09.50,Default,,0,0,0,,x"}, 9500, ""},
      {{kEvent, "; Dialogue: 0,0:00:01.00,0:09:00.00,Default,,0,0,0,,x"}, 83450, ""},
      {{kEvent, ";Dialogue: Marked=0,0:00:01.00,0:09:00.00,*Default,,0000,0000,0000,,x"}, 83450, ""},
      {{kEvent, "  ; Comment: Dialogue: Marked=0,short"}, 83450, ""},
      {{"[Events]", "Format: Start, End, Style, Text",
        "Dialogue: 0:00:01.00,0:00:09.50,Default,Hi"},
       9500, ""},
      {{"[Events]", "Format: Marked, Start, End, Style, Text",
        "Dialogue: Marked=0,0:00:01.00,0:00:09.50,*Default,Hi"},
       9500, ""},
      {{"[Events]", "Format: Marked, End, Start, Style, Text",
        "Dialogue: Marked=0,0:00:09.50,0:00:01.00,*Default,Hi"},
       9500, ""},
      // A key between Start and End counts as in every other field.
      {{"[Events]", "Format: Start, Style, End, Text", "Dialogue: 0:00:01.00,Title: a,0:00:09.50,Hi"},
       9500, "a,0:00:09.50,Hi"},
      // The styles' Format line does not order the events.
      {{"[V4+ Styles]", "Format: Name, Start, End", kEvent}, 83450, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    HeaderRead read(c.lines);
    EXPECT_EQ(std::optional<float>(c.last_event_end), read.script.last_event_end);
    EXPECT_EQ(c.title, read.script.title);
  }
  // A Format line without End: the pass fails at the next event line.
  testing::expect_failure(5, [] {
    HeaderRead read({"[Events]", "Format: Layer, Start, Style, Text", kEvent});
  });
}

// Whether each event starts at or after the start and the end of every one
// before it: then no two are ever on screen together.
TEST(read_ssa_header, events_in_sequence) {
  const auto event = [](const char* start, const char* end) {
    return std::string("Dialogue: 0,") + start + "," + end + ",Default,,0,0,0,,x";
  };
  const struct {
    const char* name;
    std::vector<std::string> lines;
    bool in_sequence;
  } cases[] = {
      {"no event", {"[Script Info]", "[Events]"}, true},
      {"apart", {event("0:00:01.00", "0:00:02.00"), event("0:00:02.50", "0:00:03.00")}, true},
      {"touching", {event("0:00:01.00", "0:00:02.00"), event("0:00:02.00", "0:00:03.00")}, true},
      {"same start, the first without length",
       {event("0:00:01.00", "0:00:01.00"), event("0:00:01.00", "0:00:03.00")}, true},
      {"overlapping", {event("0:00:01.00", "0:00:03.00"), event("0:00:02.00", "0:00:04.00")}, false},
      {"overlapping an earlier one",
       {event("0:00:01.00", "0:00:09.00"), event("0:00:02.00", "0:00:03.00"),
        event("0:00:05.00", "0:00:06.00")},
       false},
      {"out of order", {event("0:00:05.00", "0:00:06.00"), event("0:00:01.00", "0:00:02.00")}, false},
      {"after one that ends before it starts",
       {event("0:00:03.00", "0:00:01.00"), event("0:00:02.00", "0:00:05.00")}, false},
      // Times of other shapes are read: before or after those of the usual
      // shape, each compared with the other.
      {"another shape after the usual one",
       {event("1:23:45.67", "1:23:46.00"), event("1:23:46", "1:23:47.5")}, true},
      {"another shape, earlier", {event("1:23:45.67", "1:23:46.00"), event("1:23:45", "1:23:47")},
       false},
      {"minutes past 59", {event("0:75:00.00", "0:75:01.00"), event("1:00:00.00", "1:00:01.00")},
       false},
      {"seconds past 59", {event("0:00:99.00", "0:00:99.50"), event("0:01:00.00", "0:01:01.00")},
       false},
      {"the usual shape after another",
       {event("0:0:1.5", "0:00:02.00"), event("0:00:01.00", "0:00:03.00")}, false},
      {"comments are no events",
       {event("0:00:01.00", "0:00:03.00"), "Comment: 0,0:00:02.00,0:00:04.00,Default,,0,0,0,,x"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeaderRead read(c.lines);
    EXPECT_EQ(c.in_sequence, read.script.cues_in_sequence);
  }
}

/// What one line gives the header pass, read the plain way: each key's
/// first place in the lower-cased copy of the whole line, the event line's
/// commas counted from its key; nullopt for a line whose cut fails.
struct PlainHeader {
  std::string title;
  std::string author = "Wrenfeather";
  std::optional<float> timer_factor;
  float last_event_end = 0;
};
std::optional<PlainHeader> plain_header(const std::string& line) {
  const std::string lower = lower_case(line);
  const auto from = [&line](std::size_t at) { return line.substr(std::min(at, line.size())); };
  PlainHeader plain;
  if (const std::size_t t = lower.find("title:"); t != std::string::npos) plain.title = from(t + 7);
  if (const std::size_t o = lower.find("original script:"); o != std::string::npos) {
    plain.author = from(o + 16);
  }
  if (const std::size_t m = lower.find("timer:"); m != std::string::npos) {
    plain.timer_factor = read_number(from(m + 6)) / 100;
  }
  std::size_t d = lower.find("dialogue: marked=");
  if (d == std::string::npos) d = lower.starts_with("dialogue:") ? 0 : std::string::npos;
  if (d == std::string::npos) return plain;
  const std::size_t c1 = line.find(',', d);
  const std::size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
  const std::size_t c3 = c2 == std::string::npos ? c2 : line.find(',', c2 + 1);
  if (c3 == std::string::npos) return std::nullopt;
  plain.last_event_end = parse_ssa_times({}, line.substr(c2 + 1, c3 - c2 - 1)).end;
  return plain;
}

// Event lines in both layouts with the keys in every field, times of the
// usual shape and others, and lines that fail.
TEST(read_ssa_header, each_line_as_the_plain_reading_gives_it) {
  const char* const starts[] = {"Dialogue: 0,", "Dialogue: Marked=0,", "DIALOGUE: marked=1,",
                                "Comment: 0,", "x Dialogue: Marked=0,", "Title: a,", "dialogue:1,"};
  const char* const first_times[] = {"0:00:01.00", "title:x", "0:0t:01.00", "1:00:00.0 ", ""};
  const char* const second_times[] = {"0:00:02.50", "1:23:45.67", "timer: 50", "0:00:02.5",
                                      "Dialogue: Marked=0"};
  const char* const rests[] = {",Default,,0,0,0,,Hi", ",x,,0,0,0,,Subtitle: none",
                               ",Original Script: Jo,,0,0,0,,x", "", ",a,b,c,d,e,f,Timer: 20",
                               ",a=b,,0,0,0,,x Dialogue: Marked=2,0:00:03.00,0:00:04.00,"};
  for (const char* start : starts) {
    for (const char* first : first_times) {
      for (const char* second : second_times) {
        for (const char* rest : rests) {
          const std::string line = std::string(start) + first + "," + second + rest;
          SCOPED_TRACE(line);
          const std::optional<PlainHeader> plain = plain_header(line);
          if (!plain) {
            testing::expect_failure(5, [&] { HeaderRead read({line}); });
            continue;
          }
          HeaderRead read({line});
          EXPECT_EQ(plain->title, read.script.title);
          EXPECT_EQ(plain->author, read.script.author);
          EXPECT_EQ(plain->timer_factor, read.script.timer_factor);
          EXPECT_EQ(std::optional<float>(plain->last_event_end), read.script.last_event_end);
        }
      }
    }
  }
}

TEST(read_ssa_header, short_event_lines_fail_before_any_output) {
  for (const std::string& line : {
           std::string("Dialogue: Marked=0,0:00:01.00"),
           std::string("Dialogue: Marked=0,0:00:01.00,0:00:02.00"),
           std::string("Dialogue: 0,0:00:01.00,0:00:02.00"),
       }) {
    SCOPED_TRACE(line);
    testing::expect_failure(5, [&] { HeaderRead read({"[Script Info]", line, "[Events]"}); });
  }
  // Three commas are enough.
  HeaderRead read({"[Script Info]", "Dialogue: 0,0:00:01.00,0:00:02.50,", "Timer: 100"});
  EXPECT_EQ(std::optional<float>(2500), read.script.last_event_end);
  EXPECT_EQ(std::optional<float>(1), read.script.timer_factor);
}

}  // namespace
}  // namespace qs
