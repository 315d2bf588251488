/*
 * Feeds SubRip bytes to the reader and compares what comes out: the cues in file order, the latest
 * end and the order flag from the header pass, and the answer on whether any text shows. Tables of
 * small inputs go through `read_all`, and SCOPED_TRACE names the row that failed. The length test
 * drives the passes itself, header before cues, because it must see which of the two fails. The
 * last test reads fixture files and then looks closely at two cues of one of them.
 */
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/files.h"
#include "formats/format_table.h"
#include "formats/script.h"
#include "formats/srt/srt.h"
#include "support/reader_passes.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::Handed;
using testing::Read;
using testing::TempDir;
using testing::write_file;

// The one result carries the cues, the script values and the shows-text answer, so each table
// below checks its own part of the same kind of reading.
Read read_all(const std::string& bytes) { return testing::read_passes(FormatCode::kSrt, bytes); }

// Expected texts are already in SAMI markup, so a break between two text lines reads "<br>" and
// blank lines leave no trace.
TEST(read_srt_cues, shapes_found_in_files) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Handed> cues;
  };
  // Number lines are settled one step late. With "10", "20" and then a timing line, "10" is held,
  // "20" pushes it into the text and is held in turn, and the timing line drops "20". The blanks
  // of " 42 " survive because the line is held as it stands. In the row with 100 hours, 100 x
  // 3,600,000 gives 360,000,000 ms, where 32-bit floats step by 32; an end of 512 ms is a multiple
  // of 32 and so compares exactly.
  const Case cases[] = {
      {"the usual shape", "1\n00:00:01,000 --> 00:00:02,500\nHello\nthere\n\n2\n00:00:03,000 --> 00:00:04,000\nBye\n",
       {{1000, 2500, "Hello<br>there"}, {3000, 4000, "Bye"}}},
      {"CR LF and a byte-order mark",
       "\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\n\r\n2\r\n00:00:02,000 --> 00:00:03,000\r\nTwo\r\n",
       {{1000, 2000, "One"}, {2000, 3000, "Two"}}},
      {"a byte-order mark right before the timing line", "\xEF\xBB\xBF" "00:00:01,000 --> 00:00:02,000\nx\n",
       {{1000, 2000, "x"}}},
      {"lone CRs", "1\r00:00:01,000 --> 00:00:02,000\rOne\r\r", {{1000, 2000, "One"}}},
      {"no number, a wrong one, extra blank lines",
       "\n\n00:00:01,000 --> 00:00:02,000\nA\n\n\n\n7\n00:00:03,000 --> 00:00:04,000\n\nB\n\n",
       {{1000, 2000, "A"}, {3000, 4000, "B"}}},
      {"a line of blanks is blank", "1\n00:00:01,000 --> 00:00:02,000\nA\n  \t \nB\n",
       {{1000, 2000, "A<br>B"}}},
      {"a timing line right after text starts the next cue",
       "1\n00:00:01,000 --> 00:00:02,000\nA\n00:00:03,000 --> 00:00:04,000\nB\n",
       {{1000, 2000, "A"}, {3000, 4000, "B"}}},
      {"a number line right after text, before a timing line, is the number",
       "1\n00:00:01,000 --> 00:00:02,000\nA\n2\n00:00:03,000 --> 00:00:04,000\nB\n",
       {{1000, 2000, "A"}, {3000, 4000, "B"}}},
      {"a number line elsewhere is text",
       "1\n00:00:01,000 --> 00:00:02,000\n1984\nA\n\n 42 \n\nB\n\n3\n\n00:00:05,000 --> 00:00:06,000\n7\n",
       {{1000, 2000, "1984<br>A<br> 42 <br>B"}, {5000, 6000, "7"}}},
      {"only the last number line before a timing line is the number",
       "00:00:01,000 --> 00:00:02,000\n10\n20\n00:00:03,000 --> 00:00:04,000\nB\n",
       {{1000, 2000, "10"}, {3000, 4000, "B"}}},
      {"\".\" for \",\", short fractions, coordinates, many hour digits",
       "1\n0:00:01.5 --> 0:00:02.25  X1:100 X2:600 Y1:20 Y2:50\nA\n\n2\n100:00:00,000-->100:00:00,512\nB\n",
       {{1500, 2250, "A"}, {360000000, 360000512, "B"}}},
      {"a timing line that does not read is no cue: its block is skipped",
       "1\n00:00:01 --> 00:00:02\nlost\n\n2\n00:00:03,000 --> 00:00:04,000\nB\n",
       {{3000, 4000, "B"}}},
      {"lines before the first timing line are skipped",
       "Subtitles by somebody\n\n1\n00:00:01,000 --> 00:00:02,000\nA\n", {{1000, 2000, "A"}}},
      {"cues without text lines are handed on, empty",
       "1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\n3\n00:00:05,000 --> 00:00:06,000\n",
       {{1000, 2000, ""}, {3000, 4000, ""}, {5000, 6000, ""}}},
      {"times as given, an end before the start too",
       "00:00:05,000 --> 00:00:01,000\nback\n", {{5000, 1000, "back"}}},
      {"no cue", "", {}},
      {"no cue at all in text", "just some text\n\n12\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read read = read_all(c.bytes);
    EXPECT_EQ(c.cues, read.cues);
  }
}

// A "<" before a blank, a digit or the end of the line opens no tag, nor does one without a ">"
// later on its line. In "</>" no letter follows the slash, so both brackets are escaped. The "&"
// inside a kept tag stays bare, since the reader jumps straight to the closing ">". A line that
// held only an override block adds no "<br>", and an unclosed block runs to the end of its line.
TEST(read_srt_cues, text_in_the_markup_of_sami_captions) {
  const struct {
    std::string text;  // one cue's text lines
    std::string want;
  } cases[] = {
      {"Tom & Jerry &amp; co", "Tom &amp; Jerry &amp;amp; co"},
      {"<i>it</i> <b>is</b> <u>so</u> <s>not</s>", "<i>it</i> <b>is</b> <u>so</u> <s>not</s>"},
      {"<font color=\"#ffff00\">yellow</font>\n<font color=red>red</font>",
       "<font color=\"#ffff00\">yellow</font><br><font color=red>red</font>"},
      {"<unknown a=\"1&2\">kept</unknown>", "<unknown a=\"1&2\">kept</unknown>"},
      {"{\\an8}Top", "Top"},
      {"{\\i1}a{\\i0} {not an override}", "a {not an override}"},
      {"{\\an8}\nSecond line", "Second line"},
      {"cut {\\pos(10,20)", "cut "},
      {"5 < 7 > 3, <3, a<", "5 &lt; 7 &gt; 3, &lt;3, a&lt;"},
      {"<i unclosed", "&lt;i unclosed"},
      {"</>", "&lt;/&gt;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Read read = read_all("1\n00:00:01,000 --> 00:00:02,000\n" + c.text + "\n");
    // Stops the test here on a wrong count, so that indexing the first cue below is valid.
    ASSERT_EQ(1U, read.cues.size());
    EXPECT_EQ(c.want, read.cues[0].text);
  }
}

// A cue that starts exactly where the one before it ends, as at 2000 in the first row, still
// counts as in sequence. Input without a cue gives a latest end of 0, not an empty value, and
// counts as in sequence too.
TEST(read_srt_header, latest_end_and_order_defaults_kept) {
  const struct {
    const char* what;
    std::string bytes;
    float last_end;
    bool in_sequence;
  } cases[] = {
      {"in sequence", "00:00:01,000 --> 00:00:02,000\na\n\n00:00:02,000 --> 00:00:03,000\nb\n", 3000,
       true},
      {"two on screen together",
       "00:00:01,000 --> 00:00:05,000\na\n\n00:00:02,000 --> 00:00:03,000\nb\n", 5000, false},
      {"out of start order", "00:00:03,000 --> 00:00:04,000\na\n\n00:00:01,000 --> 00:00:02,000\nb\n",
       4000, false},
      {"the latest end is not the last cue's",
       "00:00:01,000 --> 00:00:09,000\na\n\n00:00:09,000 --> 00:00:09,500\nb\n", 9500, true},
      // The latest end, not the latest time: a start counts for the order alone.
      {"an end before its start", "00:00:05,000 --> 00:00:01,000\na\n\n00:00:03,000 --> 00:00:04,000\nb\n",
       4000, false},
      {"no cue", "nothing\n", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Read read = read_all(c.bytes);
    ASSERT_TRUE(read.script.last_event_end.has_value());
    EXPECT_EQ(c.last_end, *read.script.last_event_end);
    EXPECT_EQ(c.in_sequence, read.script.cues_in_sequence);
    testing::expect_default_information(read.script);
  }
}

// The search ends at the first cue that shows, so the first row has to get past a cue holding only
// a tag pair and a blank. "&nbsp;" reaches the test as "&amp;nbsp;", which is visible characters
// and no longer a blank. Where no timing line reads, no cue is ever tested and the answer stays
// false.
TEST(srt_shows_text, a_cue_with_text_outside_its_tags) {
  const struct {
    std::string bytes;
    bool shows;
  } cases[] = {
      {"00:00:01,000 --> 00:00:02,000\n<i> </i>\n\n00:00:03,000 --> 00:00:04,000\nx\n", true},
      {"00:00:01,000 --> 00:00:02,000\n<i> </i>\n{\\an8}\n\n00:00:03,000 --> 00:00:04,000\n\n", false},
      // A SubRip player shows "&nbsp;" as it stands.
      {"00:00:01,000 --> 00:00:02,000\n&nbsp;\n", true},
      {"text before any cue\n", false},
      {"00:00:01 --> 00:00:02\ntext of no cue\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.shows, read_all(c.bytes).shows_text);
  }
}

TEST(read_srt_cues, a_cue_text_too_long_fails_in_the_header_pass) {
  // Lines that each fit, a cue that does not: failure 5 before any cue is
  // written, as for an input line too long.
  std::string bytes = "00:00:01,000 --> 00:00:02,000\nshort\n\n00:00:03,000 --> 00:00:04,000\n";
  // The limit counts the text as rewritten, not as read: each "&" grows from one byte to five.
  const std::string line(1000, '&');  // 5000 bytes each, written "&amp;"
  // Seven lines come to 7 x 5000 bytes plus six "<br>" of 4, or 35,024.
  for (int i = 0; i < 7; ++i) bytes += line + "\n";
  TempDir dir;
  write_file(dir / "in.srt", bytes);
  Files files;
  files.open_input(dir / "in.srt");
  ScriptInfo script;
  testing::expect_failure(failure::kBadArgument, [&] { read_srt_header(files, {}, script); });
  // One line less fits.
  bytes.resize(bytes.size() - line.size() - 1);
  write_file(dir / "fits.srt", bytes);
  Files fits;
  fits.open_input(dir / "fits.srt");
  read_srt_header(fits, {}, script);
  testing::Recorder cues;
  read_srt_cues(fits, {}, cues);
  ASSERT_EQ(2U, cues.cues.size());
  // Six lines and the five "<br>" between them: 30,020 bytes, handed on whole.
  EXPECT_EQ(6 * 5000 + 5 * 4, cues.cues[1].text.size());
}

TEST(read_srt_cues, fixtures_read_whole) {
  const testing::WholeFile files[] = {
      {"srt/real/crlf_bom_italics.srt", 10, true, 29750},
      {"srt/real/missing_numbers.srt", 8, true, 23000},
      {"srt/real/overlapping_speakers.srt", 8, false, 14000},
      {"srt/real/cp1252_accents.srt", 8, true, 21800},
      {"srt/real/cr_only_markup.srt", 8, true, 81000},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const Read read = testing::expect_read_whole(FormatCode::kSrt, file);
    // The reader removes a "{" only when a backslash follows it, so a fixture with a plain brace
    // in its text would fail here.
    for (const Handed& cue : read.cues) EXPECT_EQ(std::string::npos, cue.text.find('{')) << cue.text;
  }
  const Read missing = read_all(testing::fixture("srt/real/missing_numbers.srt"));
  // "1984" stays because its line holds other characters too; only a line of digits alone can be
  // taken for a cue number.
  EXPECT_EQ((Handed{18400, 20900, "There's the 1984 timetable<br>on the board, if you trust it."}),
            missing.cues[6]);
  EXPECT_EQ((Handed{10250, 12000, "Then swim."}), missing.cues[3]);
}

}  // namespace
}  // namespace qs
