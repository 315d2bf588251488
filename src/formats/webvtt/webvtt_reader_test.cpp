/*
 * Feeds small WebVTT files, written out as strings, through the reader and compares what comes
 * back: the cues with their times in milliseconds, the values the header pass sets, and whether a
 * cue holds text that shows. Most tests are tables of cases that go through `read_all`, whose one
 * result carries all three, so each test looks only at its own part. The test of an overlong text
 * calls the header pass directly, because it expects a failure instead of a result. The last test
 * reads whole fixture files.
 */
#include <ostream>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/files.h"
#include "formats/format_table.h"
#include "formats/script.h"
#include "formats/webvtt/webvtt.h"
#include "support/reader_passes.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::Handed;
using testing::Read;
using testing::TempDir;
using testing::write_file;

// Picks the reader by its format code, so the cases also depend on the WebVTT entry of the format
// table.
Read read_all(const std::string& bytes) { return testing::read_passes(FormatCode::kWebVtt, bytes); }

// Each case is a whole file, since the outcome of a line depends on the blocks before it. For
// example, "not --> timed" ends cue B by its arrow, does not read as a timing line, and takes
// "lost" with it; the blank line after that lets cue C be read.
TEST(read_webvtt_cues, blocks_of_a_file) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Handed> cues;
  };
  // Times are compared exactly, though a cue holds them as floats. 123 hours are 442,800,000 ms,
  // where neighbouring floats lie 32 apart; that value and the one 512 ms later are both multiples
  // of 32, so neither is rounded.
  const Case cases[] = {
      {"the usual shape", "WEBVTT\n\n00:01.000 --> 00:02.500\nHello\nthere\n\n00:00:03.000 --> 00:00:04.000\nBye\n",
       {{1000, 2500, "Hello<br>there"}, {3000, 4000, "Bye"}}},
      {"header text and header lines skipped",
       "WEBVTT - Harbour\nKind: captions\nLanguage: en\n\n00:01.000 --> 00:02.000\nA\n", {{1000, 2000, "A"}}},
      {"identifiers and cue settings",
       "WEBVTT\n\nintro\n00:01.000 --> 00:02.000 align:start position:10%\nA\n\n2\n00:03.000 --> 00:04.000 line:0\nB\n",
       {{1000, 2000, "A"}, {3000, 4000, "B"}}},
      {"NOTE, STYLE and REGION blocks skipped",
       "WEBVTT\n\nNOTE one line\n\nNOTE\n00:09.000 is no cue\n\nSTYLE\n::cue { color: red }\n\n"
       "REGION\nid:fred\nwidth:40%\n\n00:01.000 --> 00:02.000\nA\n\nNOTE\tafter\n\n00:03.000 --> 00:04.000\nB\n",
       {{1000, 2000, "A"}, {3000, 4000, "B"}}},
      {"a word that only begins with NOTE is an identifier",
       "WEBVTT\n\nNOTES\n00:01.000 --> 00:02.000\nA\n", {{1000, 2000, "A"}}},
      {"a byte-order mark and CR LF",
       "\xEF\xBB\xBFWEBVTT\r\n\r\n00:01.000 --> 00:02.000\r\nA\r\n\r\n00:03.000 --> 00:04.000\r\nB\r\n",
       {{1000, 2000, "A"}, {3000, 4000, "B"}}},
      {"a timing line in the header block ends it",
       "WEBVTT\n00:01.000 --> 00:02.000\nA\n", {{1000, 2000, "A"}}},
      {"a line with \"-->\" ends the cue and begins the next block",
       "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n00:03.000 --> 00:04.000\nB\nnot --> timed\nlost\n\n00:05.000 --> 00:06.000\nC\n",
       {{1000, 2000, "A"}, {3000, 4000, "B"}, {5000, 6000, "C"}}},
      {"a block whose timing line does not read is skipped",
       "WEBVTT\n\n00:01,000 --> 00:02,000\nlost\n\nid\n00:01.000 --> 00:02\nlost too\n\n00:05.000 --> 00:06.000\nC\n",
       {{5000, 6000, "C"}}},
      {"a block of two lines without a timing line is no cue",
       "WEBVTT\n\nfirst\nsecond\n00:01.000 --> 00:02.000\nA\n", {{1000, 2000, "A"}}},
      {"a line of blanks is blank", "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n \t\nid\n", {{1000, 2000, "A"}}},
      {"cues without text are handed on, empty",
       "WEBVTT\n\n00:01.000 --> 00:02.000\n\n00:03.000 --> 00:04.000", {{1000, 2000, ""}, {3000, 4000, ""}}},
      {"lines before the WEBVTT line are skipped",
       "00:01.000 --> 00:02.000\nlost\n\nwebvtt\n\n00:03.000 --> 00:04.000\nB\n", {{3000, 4000, "B"}}},
      {"no WEBVTT line, no cue", "00:01.000 --> 00:02.000\nlost\n", {}},
      {"text of the usual form, many hours", "WEBVTT\n\n123:00:00.000 --> 123:00:00.512\nlate\n",
       {{442800000, 442800512, "late"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compares the whole list, so an extra, missing or reordered cue fails too.
    EXPECT_EQ(c.cues, read_all(c.bytes).cues);
  }
}

// The "<br>" case guards the check of a tag's second character: by its first letter alone it would
// pass for "<b>". The last case shows that a line left empty by its tags adds no "<br>".
TEST(read_webvtt_cues, text_in_the_markup_of_sami_captions) {
  const struct {
    // Must hold no blank line and no "-->", either of which would end the cue early.
    std::string text;  // one cue's text lines
    std::string want;
  } cases[] = {
      // "&nbsp;" is the character: SAMI's would blank the screen.
      {"&amp; &lt;b&gt; &nbsp; & &eacute;", "&amp; &lt;b&gt; \xC2\xA0 & &eacute;"},
      {"<i>a</i> <b>b</b> <u>c</u>", "<i>a</i> <b>b</b> <u>c</u>"},
      {"<i.loud>a</i> <b.x.y>b</b>", "<i>a</i> <b>b</b>"},
      {"<v Anna>Hi</v> <v.loud Bo Li>Yo", "Hi Yo"},
      {"<c>a</c><c.yellow.bg_blue>b</c>", "ab"},
      {"<lang en-GB>colour</lang>", "colour"},
      {"<ruby>港<rt>みなと</rt></ruby>", "港みなと"},
      {"<00:00:01.500>Row <00:00:02.000>row", "Row row"},
      {"<font color=red>unknown</font> <br>", "unknown "},
      {"1 > 0", "1 &gt; 0"},
      {"a <i unclosed", "a "},
      {"<v Anna>first\nsecond</v>", "first<br>second"},
      {"<v Anna></v>\nonly", "only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Read read = read_all("WEBVTT\n\n00:01.000 --> 00:02.000\n" + c.text + "\n");
    // Stops here on a wrong count, as the next line indexes the first cue.
    ASSERT_EQ(1U, read.cues.size());
    EXPECT_EQ(c.want, read.cues[0].text);
  }
}

// A cue starting exactly when the one before it ends (2000) is still in sequence. With two on
// screen together the end is the latest, 5000, not the last cue's 3000.
TEST(read_webvtt_header, latest_end_and_order_defaults_kept) {
  const struct {
    const char* what;
    std::string bytes;
    float last_end;
    bool in_sequence;
  } cases[] = {
      {"in sequence", "WEBVTT\n\n00:01.000 --> 00:02.000\na\n\n00:02.000 --> 00:03.000\nb\n", 3000, true},
      {"two on screen together", "WEBVTT\n\n00:01.000 --> 00:05.000\na\n\n00:02.000 --> 00:03.000\nb\n",
       5000, false},
      {"no cue", "WEBVTT\n\nNOTE 00:01.000 --> 00:02.000\n", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Read read = read_all(c.bytes);
    // The -1 keeps an end that was never set apart from the 0 expected of a file without cues.
    EXPECT_EQ(c.last_end, read.script.last_event_end.value_or(-1));
    EXPECT_EQ(c.in_sequence, read.script.cues_in_sequence);
    testing::expect_default_information(read.script);
  }
}

// The first case needs the pass to go on after a cue that shows nothing: only its second cue has
// visible text.
TEST(webvtt_shows_text, a_cue_with_text_outside_tags_and_nbsp) {
  const struct {
    std::string bytes;
    bool shows;
  } cases[] = {
      {"WEBVTT\n\n00:01.000 --> 00:02.000\n&nbsp;<v A> </v>\n\n00:03.000 --> 00:04.000\nx\n", true},
      {"WEBVTT\n\n00:01.000 --> 00:02.000\n&nbsp;<v A> </v>\n\n00:03.000 --> 00:04.000\n\n", false},
      {"WEBVTT\n\nNOTE text of no cue\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.shows, read_all(c.bytes).shows_text);
  }
}

// The header pass measures text without keeping it, so an overlong cue fails before any cue is
// handed on. Nine lines of 4,000 bytes make 36,000 bytes, before the "<br>" joins.
TEST(read_webvtt_cues, a_cue_text_too_long_fails_in_the_header_pass) {
  std::string bytes = "WEBVTT\n\n00:01.000 --> 00:02.000\n";
  for (int i = 0; i < 9; ++i) bytes += std::string(4000, 'x') + "\n";
  TempDir dir;
  write_file(dir / "in.vtt", bytes);
  Files files;
  files.open_input(dir / "in.vtt");
  ScriptInfo script;
  testing::expect_failure(failure::kBadArgument, [&] { read_webvtt_header(files, {}, script); });
}

TEST(read_webvtt_cues, fixtures_read_whole) {
  const testing::WholeFile files[] = {
      {"webvtt/real/identifiers_settings_notes.vtt", 9, true, 26000},
      {"webvtt/real/hours_optional_karaoke.vtt", 8, true, 3605000},
      {"webvtt/real/crlf_bom_entities.vtt", 8, false, 17500},
  };
  for (const auto& file : files) testing::expect_read_whole(FormatCode::kWebVtt, file);
  const Read notes = read_all(testing::fixture("webvtt/real/identifiers_settings_notes.vtt"));
  ASSERT_EQ(9U, notes.cues.size());
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ((Handed{1000, 3500, "Morning, Dougie."}), notes.cues[0]);
  EXPECT_EQ((Handed{6400, 9000, "The tide's out.<br>So is the boat."}), notes.cues[2]);
  EXPECT_EQ((Handed{9500, 12000, "Marsh &amp; Sons bought it &lt;cheap&gt;."}), notes.cues[3]);
}

}  // namespace
}  // namespace qs
