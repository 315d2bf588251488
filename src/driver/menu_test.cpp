/*
 * Runs the output-format menu and each output's setting prompts against scripted answers, and
 * compares the console transcript and the resulting state. A fixture is given the typed lines in
 * order; once they run out, the next question meets the end of the input. The code under test then
 * leaves its results in the fixture's state, which the checks read. Since whole transcripts are
 * compared, a changed prompt, label or line end fails here even when the stored setting is right.
 */
#include "common/stop.h"
#include "driver/driver.h"
#include "formats/realtext/realtext.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::StateFixture;

// These are the menu labels, which differ from the display names in the closing line: entry 4 is
// listed as "JACOsub" but reported as "JACOSub Script".
const char* const kMenu =
    " \nSupported Script Output Formats\n1 - Microsoft SAMI\n2 - Real Networks SMIL/RT\n"
    "3 - Substation Alpha Script\n4 - JACOsub\n";

// The entry " 4 " shows that blanks around a number are accepted, while the transcript keeps them
// as typed.
TEST(Menu, EachValidEntryNamesItsFormat) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", "Microsoft SAMI"},
      {"2", "RealNetworks SMIL/RT"},
      {"3", "SubStation Alpha Script"},
      {" 4 ", "JACOSub Script"},
  };
  for (auto [entry, name] : cases) {
    StateFixture f({entry});
    choose_output_format(f.state);
    EXPECT_EQ(std::string(kMenu) + "Enter Script Type (1-4): " + entry + "\nOutput Format: [" +
                  name + "]\n",
              f.console.transcript);
    EXPECT_EQ(name, f.state.output_format_name);
  }
  EXPECT_EQ("Enter Script Type (1-4): ", menu_prompt());
}

// Empty, 0 and -1 fall below the range, 5 exceeds the four formats, and 2.5 differs from its
// truncation 2: five refusals, each with one key wait.
TEST(Menu, InvalidEntriesAreAskedAgainAfterAKeyWait) {
  StateFixture f({"", "0", "-1", "5", "2.5", "abc", "3"});
  choose_output_format(f.state);
  EXPECT_EQ(FormatCode::kSsa, f.state.output_format);
  EXPECT_EQ(5, f.console.keys_waited);  // "abc" is refused by the console, without a key wait
  const std::string p = "Enter Script Type (1-4): ";
  EXPECT_EQ(std::string(kMenu) + p + "\nInvalid Entry\n" + p + "0\nInvalid Entry\n" + p +
                "-1\nInvalid Entry\n" + p + "5\nInvalid Entry\n" + p + "2.5\nInvalid Entry\n" + p +
                "abc\nRedo from start\n" + p + "3\nOutput Format: [SubStation Alpha Script]\n",
            f.console.transcript);
}

// 9 is refused as above 4, so the menu asks again and finds no more input; that must raise Stop
// with status 1. Without the explicit failure in the try block, a normal return would pass
// unnoticed.
TEST(Menu, EndOfInputStopsInsteadOfAskingForever) {
  StateFixture f({"9"});
  try {
    choose_output_format(f.state);
    ADD_FAILURE() << "the menu returned without an entry";
  } catch (const Stop& stop) {
    EXPECT_EQ(1, stop.status);
    EXPECT_FALSE(stop.message.empty());
  }
}

// The prompts of an output, asked from its row of the format table.
void ask_settings_of(ConversionState& state, FormatCode code) {
  const Format* format = find_format(code);
  // The next line dereferences the pointer, so a code missing from the table has to end the helper
  // here.
  ASSERT_NE(nullptr, format);
  ask_output_settings(state, *format);
}

// ".avi" is refused for its period and asked again, "MPG" is stored in lower case, and the two
// empty answers take 320 and 240.
TEST(Prompts, VideoAndOffsetForRealText) {
  StateFixture f({".avi", "MPG", "", "", "-2.5"});
  ask_settings_of(f.state, FormatCode::kRealText);
  EXPECT_EQ(
      " \nVideo Format (rm/avi/mpg/mov) (default is AVI): .avi\n"
      "Enter extention without the period (.)\n"
      "Video Format (rm/avi/mpg/mov) (default is AVI): MPG\n"
      "Video Width (default is 320): \nVideo Height (default is 240): \n"
      "Offset in SECONDS (default is 0): -2.5\n",
      f.console.transcript);
  EXPECT_EQ("mpg", f.state.settings.video_extension);
  EXPECT_EQ(320, f.state.settings.video_width);
  EXPECT_EQ(240, f.state.settings.video_height);
  EXPECT_EQ(-2.5f, f.state.settings.offset_seconds);
}

// Unlike the menu, a setting prompt that meets the end of the input takes its default instead of
// stopping. The width -5 is kept as typed.
TEST(Prompts, VideoDefaultsAndTypedValues) {
  StateFixture f({"", "-5", "480"});  // the offset prompt meets the end of the input
  ask_settings_of(f.state, FormatCode::kRealText);
  EXPECT_EQ("avi", f.state.settings.video_extension);
  EXPECT_EQ(-5, f.state.settings.video_width);
  EXPECT_EQ(480, f.state.settings.video_height);
  EXPECT_EQ(0, f.state.settings.offset_seconds);
}

TEST(Prompts, SamiOutputAsksOnlyTheOffset) {
  StateFixture f({"x1", "1.5"});
  ask_settings_of(f.state, FormatCode::kSami);
  EXPECT_EQ(
      "Offset in SECONDS (default is 0): x1\nRedo from start\n"
      "Offset in SECONDS (default is 0): 1.5\n",
      f.console.transcript);
  EXPECT_EQ(1.5f, f.state.settings.offset_seconds);
}

// A typed 0 counts as no answer, so it yields 240 with the flag false, while a typed 240 yields
// the same height with the flag true. The flag therefore cannot be worked out from the value.
TEST(Prompts, SsaOptions) {
  const struct {
    const char* timer;
    const char* res;
    float want_timer, want_res;
    bool want_res_given;  // false: the default, which a script's own may replace
  } cases[] = {
      {"", "", 100, 240, false},
      {"0", "480", 100, 480, true},
      {"95.5", "100", 95.5f, 100, true},
      {"", "0", 100, 240, false},
      {"", "240", 100, 240, true},
  };
  for (const auto& c : cases) {
    StateFixture f({c.timer, c.res});
    ask_settings_of(f.state, FormatCode::kSsa);
    EXPECT_EQ(std::string("Timer (default is 100): ") + c.timer + "\nPlay Res Y (default is 240): " +
                  c.res + "\n",
              f.console.transcript);
    EXPECT_EQ(c.want_timer, f.state.settings.ssa_timer);
    EXPECT_EQ(c.want_res, f.state.settings.play_res_y);
    EXPECT_EQ(c.want_res_given, f.state.settings.play_res_y_given);
    EXPECT_EQ(0, f.state.settings.offset_seconds);
  }
}

TEST(Prompts, JacosubOptions) {
  StateFixture f({"", "-2.5"});
  ask_settings_of(f.state, FormatCode::kJacosub);
  EXPECT_EQ(" \nTimeRes (default is 100): \nShift (default is 0): -2.5\n", f.console.transcript);
  EXPECT_EQ(100, f.state.settings.jacosub_time_res);
  EXPECT_EQ(-2.5f, f.state.settings.jacosub_shift);

  // The first state already holds -2.5 as its shift, so a fresh one is needed to see the fallback
  // to 0.
  StateFixture g({"30"});  // the shift meets the end of the input
  ask_settings_of(g.state, FormatCode::kJacosub);
  EXPECT_EQ(30, g.state.settings.jacosub_time_res);
  EXPECT_EQ(0, g.state.settings.jacosub_shift);
}

// The script information a reader starts from, the answers before any
// prompt (an SSA output's style size is Play Res Y / 30: 8), and the height
// of the RealText region below the video.
TEST(StartUp, Defaults) {
  // No question is asked here, so 240 is the state's own starting value; it has to agree with the
  // default that the Play Res Y prompt announces.
  StateFixture f;
  EXPECT_EQ(240, f.state.settings.play_res_y);
  EXPECT_EQ(30, kTextRegionHeight);
  const ScriptInfo script;
  EXPECT_EQ("Wrenfeather", script.author);
  EXPECT_EQ("(c) 2000", script.copyright);
  EXPECT_EQ("ENUSCC", script.caption_class);
  EXPECT_FALSE(script.timer_factor);
}

}  // namespace
}  // namespace qs
