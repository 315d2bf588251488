#include <string>

#include "formats/ssa/ssa.h"
#include "support/testing.h"

namespace qs {
namespace {

// Whether an SSA script holds an event that shows text: the text of an
// event line, those the event stream passes over or cuts short included,
// holding a byte outside the override codes and drawings that is no blank
// or break.
TEST(SsaShownText, EventsWithTextInAnyLayout) {
  const struct {
    const char* what;
    std::string events;
    bool shows;
  } cases[] = {
      {"a v4 event", "Dialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,Hi\n", true},
      {"a v4+ event", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\i1}Hi\n", true},
      {"a layout of five fields", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,Hello, there\n", true},
      {"a line set in", " \t Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n", true},
      {"an unclosed override block", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\pos(1,2)\n", false},
      {"an unclosed brace", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{Hi\n", true},
      {"a brace block without a code", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{TL note}\n", false},
      {"blank events", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\pos(1,2)} \\N\\h\t\n", false},
      {"a drawing", "Dialogue: 1,0:00:01.00,0:00:02.00,Sign,,0,0,0,,{\\an7\\p1}m 0 0 l 460 0 460 72 0 72\n",
       false},
      {"text after a drawing", "Dialogue: 1,0:00:01.00,0:00:02.00,Sign,,0,0,0,,{\\p2}m 0 0 l 9 9{\\p0}EXIT\n",
       true},
      {"an event cut before its text", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,\n", false},
      {"a line without its times", "Dialogue: 0,0:00:01.00\n", false},
      {"a comment", "Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n", false},
      {"a line commented out", "; Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n", false},
      {"a v4 line commented out", "\t;Dialogue: Marked=0,0:00:01.00,0:00:02.00,*Default,,0,0,0,,Hi\n", false},
      {"the format line", "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    testing::write_file(dir / "m.ssa", "[Script Info]\nTitle: Hello\n\n[Events]\n" + c.events);
    Files files;
    files.open_input(dir / "m.ssa");
    EXPECT_EQ(c.shows, ssa_shows_text(files));
  }
}

// The Format line of the [Events] section tells where an event's Text is,
// as the event stream reads it; a Format line of another section does not.
// A line that stops before its Text has it in its last field, past Start
// and End.
TEST(SsaShownText, TheFormatLineTellsWhereTheTextIs) {
  const struct {
    const char* what;
    std::string script;
    bool shows;
  } cases[] = {
      {"Text before two blank fields",
       "[Events]\nFormat: Layer, Start, End, Text, Style, Name\nDialogue: 0,0:00:01.00,0:00:02.00,Hi,,\n", true},
      {"blank Text before a Style",
       "[Events]\nFormat: Layer, Start, End, Text, Style\nDialogue: 0,0:00:01.00,0:00:02.00,,Default\n", false},
      {"Text last, commas in it",
       "[Events]\nFormat: Start, End, Text\nDialogue: 0:00:01.00,0:00:02.00,{\\i1},\n", true},
      {"a line that stops before its Text",
       "[Events]\nFormat: Layer, Start, End, Style, Name, Text\nDialogue: 0,0:00:01.00,0:00:02.00,Hi\n", true},
      {"a line that stops at End",
       "[Events]\nFormat: Layer, Start, End, Style, Text\nDialogue: 0,0:00:01.00,0:00:02.00\n", false},
      {"the Format line of the styles",
       "[V4+ Styles]\nFormat: Name, Text\n[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,\n", false},
      {"a Format line without Text",
       "[Events]\nFormat: Layer, Start, End, Style\nDialogue: 0,0:00:01.00,0:00:02.00,Default\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    testing::write_file(dir / "m.ass", c.script);
    Files files;
    files.open_input(dir / "m.ass");
    EXPECT_EQ(c.shows, ssa_shows_text(files));
  }
}

}  // namespace
}  // namespace qs
