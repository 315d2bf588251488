#include <string>

#include "formats/ssa/ssa.h"
#include "support/testing.h"

namespace qs {
namespace {

// Whether an SSA script holds an event that shows text: the text of an
// event line, those the event stream passes over or cuts short included,
// holding a byte outside the override codes that is no blank or break.
TEST(SsaShownText, EventsWithTextInAnyLayout) {
  const struct {
    const char* what;
    std::string events;
    bool shows;
  } cases[] = {
      {"a v4 event", "Dialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,Hi\n", true},
      {"a v4+ event", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\i1}Hi\n", true},
      {"a layout of five fields", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,Hello, there\n", true},
      {"a line set in", "  Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n", true},
      {"an unclosed override block", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{Hi\n", true},
      {"blank events", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\pos(1,2)} \\N\\h\t\n", false},
      {"an event cut before its text", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,\n", false},
      {"a line without its times", "Dialogue: 0,0:00:01.00\n", false},
      {"a comment", "Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n", false},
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

}  // namespace
}  // namespace qs
