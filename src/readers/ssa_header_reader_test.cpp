/*
 * Runs read_ssa_header on small scripts written to a temporary directory and compares the state it
 * leaves. HeaderRead does the whole run in its constructor, so a test builds one and then looks at
 * its state. Hand-worked tables cover the keys and the RealText duration, while plain_header works
 * out by a simpler route what a generated line should give. The last test compares the pass with
 * itself, one script read whole and in parts.
 */
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/date.h"
#include "common/failure.h"
#include "common/number.h"
#include "common/text.h"
#include "readers/readers.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::StateFixture;
using testing::TempDir;

/// Reads `lines` (joined by CR LF, the last one without a line end) as an
/// SSA input for `output_format`, with the prompt's Timer answer and offset.
struct HeaderRead {
  // A Failure thrown by the pass leaves this constructor, so a failing script yields no object.
  // The output format, Timer answer and offset must be set before the call, which reads them from
  // the state.
  HeaderRead(const std::vector<std::string>& lines, float output_format, float prompt_timer = 0,
             float offset = 0) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) bytes += (i == 0 ? "" : "\r\n") + lines[i];
    testing::write_file(dir / "movie.ssa", bytes);
    fixture.files.open_input(dir / "movie.ssa");
    state.input_format = format::kSsa;
    state.output_format = output_format;
    state.ssa_timer = prompt_timer;
    state.offset_seconds = offset;
    read_ssa_header(state);
  }
  // Member order matters: state binds to fixture and so follows it, and dir, declared first, is
  // destroyed after the fixture that opened a file in it.
  TempDir dir;
  StateFixture fixture;
  ConversionState& state = fixture.state;
};

const std::string kEvent = "Dialogue: Marked=0,0:00:01.00,0:01:23.45,*Default,,0000,0000,0000,,Hi";

TEST(read_ssa_header, header_keys) {
  struct Case {
    std::vector<std::string> lines;
    std::string title;
    std::string author;
    float ssa_timer;  // with the prompt's answer 100
  };
  // A title is cut one character past its colon, so "Title:My Show" loses its M, while an author
  // keeps the blank, as in " Jo". A later bare "Title:" empties the title. An expected timer of
  // 100 means that no Timer line was met, as "Timer: 100.0000" gives the factor 1.
  const Case cases[] = {
      {{"[Script Info]", "Title: My Show"}, "My Show", "Wrenfeather", 100},
      {{"[Script Info]", "Title:My Show"}, "y Show", "Wrenfeather", 100},
      {{"[Script Info]", "TITLE: Caps", "Title:"}, "", "Wrenfeather", 100},
      {{"[Script Info]", "Original Script: Jo"}, "", " Jo", 100},
      {{"[Script Info]", "Timer: 100.0000"}, "", "Wrenfeather", 1},
      {{"[Script Info]", "Timer: 95.5"}, "", "Wrenfeather", 0.955f},
      {{"[Script Info]", "Title: A", "Timer: 50", "Timer: 200"}, "A", "Wrenfeather", 2},
      // Keys count anywhere, dialogue texts included.
      {{"[Script Info]", "Title: Show",
        "Dialogue: Marked=0,0:00:01.00,0:00:02.00,*Default,,0000,0000,0000,,Subtitle: none"},
       "none", "Wrenfeather", 100},
      {{"[Script Info]", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Egg timer: 25"},
       "", "Wrenfeather", .25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    HeaderRead read(c.lines, format::kSsa, 100);
    EXPECT_EQ(c.title, read.state.title);
    EXPECT_EQ(c.author, read.state.author);
    EXPECT_EQ(c.ssa_timer, read.state.ssa_timer);
    // Infers from the value whether a Timer line was read, which holds as long as no case has a
    // Timer of 10000, whose factor equals the prompt's 100.
    EXPECT_EQ(c.ssa_timer != 100, read.state.ssa_timer_from_input);
    EXPECT_EQ("(c) " + today_text(), read.state.copyright);
    EXPECT_EQ("", read.state.duration_text);
  }
}

TEST(read_ssa_header, realtext_duration_from_the_last_event) {
  struct Case {
    std::vector<std::string> lines;
    float offset;
    std::string duration;
  };
  // The end in milliseconds is scaled and truncated, then divided by 1000, and the offset is added
  // last. With Timer 95.5, 4250 ms gives 4058.75, cut to 4058, hence 4.058. With Timer 50, 83450
  // ms gives 41725, and an offset of 2 makes 43.725.
  const Case cases[] = {
      {{"Timer: 100.0000", kEvent}, 0, "83.45"},
      {{"Timer: 100.0000", kEvent}, 2, "85.45"},
      {{"Timer: 50.0000", kEvent}, 0, "41.725"},
      {{"Timer: 50.0000", kEvent}, 2, "43.725"},  // the offset is not scaled
      {{"Timer: 95.5", "Dialogue: 0,0:00:00.50,0:00:04.25,Default,,0,0,0,,x"}, 0, "4.058"},
      {{"[Script Info]", kEvent}, 0, "83.45"},  // no Timer line: unscaled
      {{"[Script Info]", "[Events]"}, 0, "0"},
      {{"[Script Info]", "[Events]"}, 2, "2"},
      // The last event line decides, in either layout, also on the very last
      // line of the file.
      {{"[Script Info]", kEvent, "Dialogue: 0,0:00:01.00,0:00:09.50,Default,,0,0,0,,Later"}, 0, "9.5"},
      {{"[Script Info]", "Dialogue: 0,0:00:01.00,0:00:09.50,Default,,0,0,0,,x", kEvent,
        "Comment: 0,0:00:01.00,0:09:00.00,Default,,0,0,0,,not an event"},
       0, "83.45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back() + " offset " + std::to_string(c.offset));
    HeaderRead read(c.lines, format::kRealText, 0, c.offset);
    EXPECT_EQ(c.duration, read.state.duration_text);
    // The working fields are left clean for the event stream.
    EXPECT_EQ(0, read.state.cue_start);
    EXPECT_EQ(0, read.state.cue_end);
    EXPECT_EQ("", read.state.ssa_start_text);
    EXPECT_EQ("", read.state.ssa_end_text);
    EXPECT_EQ("", read.state.input_line);
  }
}

/// What one line gives the header pass, read the plain way: each key's
/// first place in the lower-cased copy of the whole line, the event line's
/// commas counted from its key; nullopt for a line whose cut fails.
struct PlainHeader {
  std::string title;
  // The defaults stand for a line without the key, so they must equal what the fixture's state
  // starts with and HeaderRead's default Timer answer.
  std::string author = "Wrenfeather";
  float ssa_timer = 0;
  std::string duration = "0";  // for RealText output, offset 0
};
std::optional<PlainHeader> plain_header(const std::string& line) {
  const std::string lower = lower_case(line);
  // A bare "Title:" has 6 characters and is cut at 7, where substr would throw; holding the place
  // to the line's size gives an empty value instead.
  const auto from = [&line](std::size_t at) { return line.substr(std::min(at, line.size())); };
  PlainHeader plain;
  if (const std::size_t t = lower.find("title:"); t != std::string::npos) plain.title = from(t + 7);
  if (const std::size_t o = lower.find("original script:"); o != std::string::npos) {
    plain.author = from(o + 16);
  }
  if (const std::size_t m = lower.find("timer:"); m != std::string::npos) {
    plain.ssa_timer = read_number(from(m + 6)) / 100;
  }
  // The v4 key wins wherever it stands, while "dialogue:" counts at the start of the line alone. A
  // "Comment:" line is thus an event too when its text holds "Dialogue:
  // Marked=2,0:00:03.00,0:00:04.00,", and it ends at 4 seconds.
  std::size_t d = lower.find("dialogue: marked=");
  if (d == std::string::npos) d = lower.starts_with("dialogue:") ? 0 : std::string::npos;
  if (d == std::string::npos) return plain;
  const std::size_t c1 = line.find(',', d);
  // npos is handed on, not searched from: npos + 1 wraps to 0, and the search would start again at
  // the beginning of the line.
  const std::size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
  const std::size_t c3 = c2 == std::string::npos ? c2 : line.find(',', c2 + 1);
  if (c3 == std::string::npos) return std::nullopt;
  StateFixture f;
  f.state.ssa_end_text = line.substr(c2 + 1, c3 - c2 - 1);
  parse_ssa_times(f.state);
  float duration = f.state.cue_end;
  if (plain.ssa_timer > 0) duration = std::trunc(duration * plain.ssa_timer);
  duration = duration / 1000;
  plain.duration = number_text(duration);
  return plain;
}

// Event lines in both layouts with the keys in every field, times of the
// usual shape and others, and lines that fail.
TEST(read_ssa_header, each_line_as_the_plain_reading_gives_it) {
  const char* const starts[] = {"Dialogue: 0,", "Dialogue: Marked=0,", "DIALOGUE: marked=1,",
                                "Comment: 0,", "x Dialogue: Marked=0,", "Title: a,", "dialogue:1,"};
  // Some fields hold a key or a letter before a colon. The pass skips the colons of clock-shaped
  // times, and these show that it still finds a key in a field of another shape.
  const char* const first_times[] = {"0:00:01.00", "title:x", "0:0t:01.00", "1:00:00.0 ", ""};
  const char* const second_times[] = {"0:00:02.50", "1:23:45.67", "timer: 50", "0:00:02.5",
                                      "Dialogue: Marked=0"};
  // The empty rest leaves two commas in the line, so an event line built with it must fail. The
  // last rest brings a v4 key of its own, which decides when none stands earlier.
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
            testing::expect_failure(5, [&] { HeaderRead read({line}, format::kRealText); });
            continue;
          }
          HeaderRead read({line}, format::kRealText);
          EXPECT_EQ(plain->title, read.state.title);
          EXPECT_EQ(plain->author, read.state.author);
          EXPECT_EQ(plain->ssa_timer, read.state.ssa_timer);
          EXPECT_EQ(plain->duration, read.state.duration_text);
        }
      }
    }
  }
}

// The style is derived whatever the output format; the default colour is written in hex digits for
// SSA and as a name for SAMI.
TEST(read_ssa_header, style_of_an_ssa_output_is_derived) {
  HeaderRead ssa({"[Script Info]", "Title: x"}, format::kSsa, 100);
  EXPECT_EQ("arial", ssa.state.ssa_font_name);
  EXPECT_EQ("FFFFFF", ssa.state.text_color);
  HeaderRead sami({"[Script Info]", "Title: x"}, format::kSami);
  EXPECT_EQ("arial", sami.state.ssa_font_name);
  EXPECT_EQ("white", sami.state.text_color);
}

TEST(read_ssa_header, short_event_lines_fail_before_any_output) {
  // SAMI output has no use for the event's end, yet these lines fail, because the commas are
  // counted before the pass checks whether to keep the end.
  for (const std::string& line : {
           std::string("Dialogue: Marked=0,0:00:01.00"),
           std::string("Dialogue: Marked=0,0:00:01.00,0:00:02.00"),
           std::string("Dialogue: 0,0:00:01.00,0:00:02.00"),
       }) {
    SCOPED_TRACE(line);
    testing::expect_failure(5, [&] { HeaderRead read({"[Script Info]", line, "[Events]"}, format::kSami); });
  }
  // Three commas are enough.
  HeaderRead read({"[Script Info]", "Dialogue: 0,0:00:01.00,0:00:02.50,", "Timer: 100"}, format::kRealText);
  EXPECT_EQ("2.5", read.state.duration_text);
}

TEST(read_ssa_header, a_script_read_in_parts_sets_what_it_sets_read_whole) {
  // Scripts of many lines with the keys and event lines scattered through
  // them, now and then an event line too short for its times (failure 5):
  // read in parts of a few kilobytes, the last line holding each key still
  // sets it, and the first failing line still fails.
  std::mt19937 random(11U);
  // The standard fixes the engine's sequence, and a plain remainder keeps the scripts the same on
  // each platform, which a library distribution would not ensure.
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int script = 0; script < 40; ++script) {
    std::string bytes = "[Script Info]\r\n";
    const std::size_t lines = 200 + pick(3000);
    for (std::size_t i = 0; i < lines; ++i) {
      // Even scripts draw a too short event about once in 60 lines and have at least 200 lines, so
      // nearly all of them test the failure. Odd ones draw it once in 6000 and often get through
      // to have their values compared.
      switch (pick(script % 2 == 0 ? 60 : 6000)) {
        case 0: bytes += "Title: title " + std::to_string(i); break;
        case 1: bytes += "Original Script: author " + std::to_string(i); break;
        case 2: bytes += "Timer: " + std::to_string(50 + i % 100) + ".5"; break;
        case 3: bytes += "Dialogue: Marked=0,0:00:01.00"; break;  // too short
        default:
          // The end time follows i, so that a wrong choice of last event shows in the duration: i
          // = 7 gives 0:17:23.45 or 1:00:17.00.
          bytes += pick(2) == 0 ? "Dialogue: Marked=0,0:00:01.00,0:" + std::to_string(10 + i % 50) +
                                      ":23.45,*Default,,0000,0000,0000,,Hi " + std::to_string(i)
                                : "Dialogue: 0,0:00:02.00,1:00:" + std::to_string(10 + i % 50) +
                                      ".00,Default,,0,0,0,,Text";
      }
      bytes += pick(3) == 0 ? "\n" : "\r\n";
    }
    TempDir dir;
    testing::write_file(dir / "movie.ssa", bytes);
    struct Found {
      int failure = 0;
      std::string title, author, duration;
      float timer = 0;
      bool timer_from_input = false;
      // Floats are compared exactly. After a failure the other members keep their defaults, so two
      // failed readings are equal when their numbers are.
      bool operator==(const Found&) const = default;
    };
    const auto read = [&](std::size_t part_bytes) {
      StateFixture fixture;
      ConversionState& state = fixture.state;
      fixture.files.open_input(dir / "movie.ssa");
      fixture.files.set_thread_bytes(part_bytes);
      state.input_format = format::kSsa;
      state.output_format = format::kRealText;
      Found found;
      try {
        read_ssa_header(state);
      } catch (const Failure& f) {
        found.failure = f.number();
        return found;
      }
      found.title = state.title;
      found.author = state.author;
      found.duration = state.duration_text;
      found.timer = state.ssa_timer;
      found.timer_from_input = state.ssa_timer_from_input;
      return found;
    };
    // The limit of 2^30 bytes is far above the size of these scripts, at most 3199 lines of under
    // 100 bytes, so this reading is the one-piece reference.
    const Found whole = read(std::size_t{1} << 30);
    for (const std::size_t part_bytes : {1000UL, 7000UL}) {
      const Found parts = read(part_bytes);
      EXPECT_EQ(whole, parts) << "script " << script << ", parts of " << part_bytes << " bytes: "
                              << whole.failure << " " << parts.failure << " " << whole.title << " "
                              << parts.title;
    }
  }
}

}  // namespace
}  // namespace qs
