/*
 * Checks how a caption line is cut into pieces before its SYNC and body end keys. A helper takes
 * pieces off the front until the line is used up, comparing the keys reported with each piece
 * against a separate search of the same text. One test compares the pieces with fixed splits, the
 * other checks properties of random lines.
 */
#include "formats/sami/sami_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/sami/sami_sync.h"

namespace qs {
namespace {

/// The pieces `line` is read as, and each piece's keys checked against the
/// plain search of them.
std::vector<std::string> pieces(std::string_view line) {
  std::vector<std::string> out;
  // False only for the piece that opens the line. "</BODY><SYNC Start=9>b" stays whole as a line
  // of its own, but is cut before its SYNC tag when it follows "Intro".
  bool rest = false;
  // Runs once even for an empty line, which so gives one empty piece, not none.
  do {
    const SamiPiece piece = sami_first_piece(line, rest);
    const std::string_view text = line.substr(0, piece.size);
    // Places count from the piece's start: the second piece of "> <SYNC Start=1>" has sync 1 and
    // sync_value 12, not 3 and 14.
    const SamiLineKeys want = sami_line_keys(text);
    EXPECT_EQ(want.sync, piece.keys.sync) << text;
    EXPECT_EQ(want.sync_value, piece.keys.sync_value) << text;
    EXPECT_EQ(want.body_end, piece.keys.body_end) << text;
    out.emplace_back(text);
    // A piece of size 0 from a line with bytes left would keep the loop from ending.
    line.remove_prefix(piece.size);
    rest = true;
  } while (!line.empty());
  return out;
}

using Pieces = std::vector<std::string>;

// An earlier SYNC key forces a cut even where only a blank follows it, as in "<SYNC
// Start=1>&nbsp;</BODY>".
TEST(SamiLines, SplitBeforeKeysAfterWhatCounts) {
  const struct {
    const char* name;
    const char* line;
    Pieces want;
  } cases[] = {
      {"the usual caption line", "<SYNC Start=1000><P Class=ENCC>Hello <i>there</i>",
       {"<SYNC Start=1000><P Class=ENCC>Hello <i>there</i>"}},
      {"a body on one line",
       "<BODY><SYNC Start=1><P Class=A>One<SYNC Start=2><P Class=A>Two</P></BODY></SAMI>",
       {"<BODY><SYNC Start=1><P Class=A>One", "<SYNC Start=2><P Class=A>Two</P>", "</BODY></SAMI>"}},
      // Nothing shows before the key: blanks, tags alone, "&nbsp;".
      {"tags alone", "</P><SYNC Start=1>a", {"</P><SYNC Start=1>a"}},
      {"blanks and a tab", " \t<SYNC Start=1>a", {" \t<SYNC Start=1>a"}},
      {"a blank caption's text", "&NBSP; <SYNC Start=1>a", {"&NBSP; <SYNC Start=1>a"}},
      {"a tag with blanks in it", "<p class = x> <sync start=1>a", {"<p class = x> <sync start=1>a"}},
      {"the body end alone", "</BODY><SYNC Start=9>b", {"</BODY><SYNC Start=9>b"}},
      {"text before the body end", "a</body>", {"a", "</body>"}},
      {"a blank caption before the body end", "<SYNC Start=1>&nbsp;</BODY>",
       {"<SYNC Start=1>&nbsp;", "</BODY>"}},
      {"text, then both keys", "Intro</BODY><SYNC Start=9>b", {"Intro", "</BODY>", "<SYNC Start=9>b"}},
      {"two SYNC keys together", "<SYNC Start=1><SYNC Start=2>b", {"<SYNC Start=1>", "<SYNC Start=2>b"}},
      {"keys with blanks and letter case", "<sync\tstart = 1>a<SYNC  Start= 2>b</Body>",
       {"<sync\tstart = 1>a", "<SYNC  Start= 2>b", "</Body>"}},
      {"a visible \">\"", "> <SYNC Start=1>", {"> ", "<SYNC Start=1>"}},
      // No key: the first two bytes of one are not enough.
      {"near keys", "<SYNC Start=1>a<sync>b</bod><syncstart=2><s>", {"<SYNC Start=1>a<sync>b</bod><syncstart=2><s>"}},
      {"a SYNC tag left open", "<SYNC Start=1<SYNC Start=2>", {"<SYNC Start=1", "<SYNC Start=2>"}},
      {"an empty line", "", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, pieces(c.line));
  }
}

TEST(SamiLines, PiecesAreTheLineAndEachBeginsWithAKey) {
  // Lines of random pieces, long enough for every way the keys are sought.
  const char* const parts[] = {"<", "/", ">", "s", "S", "y", "b", "x", " ", "\t", "&nbsp;", "<sy",
                               "</b", "<SYNC Start=1>", "<sync  start = 2>", "</BODY>", "</body",
                               "<P Class=ENCC>", "<i>", "</i>", "Hello there, world", "안녕"};
  // The fixed seed gives the same lines on every run.
  std::mt19937 random(16U);
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    // 0 to 13 parts, so empty lines occur too.
    const auto count = random() % 14;
    for (unsigned long i = 0; i < count; ++i) line += parts[random() % std::size(parts)];
    SCOPED_TRACE(line);
    const Pieces got = pieces(line);
    std::string joined;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The first piece may begin with anything.
      if (i != 0) {
        const SamiLineKeys keys = sami_line_keys(got[i]);
        // sync is 1-based, so 1 is the piece's first byte; body_end tells no place, hence the
        // prefix test.
        ASSERT_TRUE(keys.sync == 1 || starts_with_lower(got[i], kSamiBodyEnd)) << got[i];
      }
      joined += got[i];
    }
    // Fails if a byte is lost or repeated between pieces.
    ASSERT_EQ(line, joined);
  }
}

}  // namespace
}  // namespace qs
