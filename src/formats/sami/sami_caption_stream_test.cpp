#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/stop.h"
#include "common/text.h"
#include "formats/sami/sami.h"
#include "formats/sami/sami_sync.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::expect_failure;
using testing::TempDir;
using testing::write_file;

/// A cue as the stream hands it on, copied.
struct Handed {
  float start;
  float end;
  bool end_given;
  int end_failure;
  std::string text;
  bool operator==(const Handed&) const = default;
};

/// Records the cues the stream hands on. An end that failed to read has no
/// value: it is recorded as 0.
class Recorder final : public CueSink {
 public:
  void put(const Cue& cue) override {
    cues.push_back({cue.start, cue.end_failure == 0 ? cue.end : 0, cue.end_given, cue.end_failure,
                    std::string(cue.text)});
  }
  std::vector<Handed> cues;
};

struct Streamed {
  std::vector<Handed> cues;
  std::optional<float> last_caption_start;
  bool last_caption_shows_text = false;
};

/// The header pass (which finds the length) and the length settled, then
/// the caption stream, over `body`, keeping the paragraphs of `kept_class`
/// only when it is given.
Streamed stream(const std::string& body, const std::string& kept_class = "") {
  TempDir dir;
  write_file(dir / "in.smi", body);
  Files files;
  files.open_input(dir / "in.smi");
  ScriptInfo script;
  script.last_caption_start = -1;  // so that a pass that sets nothing shows
  const ReadingSettings reading{kept_class};
  read_sami_header(files, reading, script);
  settle_sami_length(files, script);
  Recorder recorder;
  read_sami_captions(files, reading, recorder);
  return {recorder.cues, script.last_caption_start, script.last_caption_shows_text};
}

TEST(SamiCaptions, LineKeysAgreeWithThePlainSearches) {
  // Lines of random pieces that begin, end and overlap the two keys.
  const char* const pieces[] = {"<", "/", ">", "s", "S", "b", "x", "<s", "</", "<sync start=",
                                "<SYNC Start=", "<sync  start=", "<SYNC start", "</body>",
                                "</BODY>", "</bOdY", "<//body>", "<<sync start=", "body>",
                                "<SYNC", " ", "\t", "Start", "=", " =", "<SYNC\tStart = "};
  // The SYNC key: "<sync", blanks or tabs, "start", blanks, "=".
  const std::regex sync_key("<sync[ \t]+start *=", std::regex::icase);
  std::mt19937 random(5U);
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    const auto count = random() % 9;
    for (unsigned long i = 0; i < count; ++i) line += pieces[random() % std::size(pieces)];
    SCOPED_TRACE(line);
    const SamiLineKeys keys = sami_line_keys(line);
    std::smatch found;
    if (std::regex_search(line, found, sync_key)) {
      ASSERT_EQ(static_cast<std::size_t>(found.position(0)) + 1, keys.sync);
      ASSERT_EQ(static_cast<std::size_t>(found.position(0) + found.length(0)), keys.sync_value);
    } else {
      ASSERT_EQ(0u, keys.sync);
    }
    ASSERT_EQ(contains_lower(line, "</body>"), keys.body_end);
  }
}

// Each caption ends where the next starts; the last, ended by the body end,
// lasts five seconds. SAMI gives no end of its own.
TEST(SamiCaptions, CaptionsRunFromOneSyncTagToTheNext) {
  const Streamed s = stream(
      "<SAMI>\n<BODY>\n<SYNC Start=1000><P Class=ENUSCC>Hello\n"
      "<SYNC Start=3000><P Class=ENUSCC>&nbsp;\n</BODY>\n</SAMI>\n");
  const std::vector<Handed> want = {
      {1000, 3000, false, 0, "Hello"},
      {3000, 8000, false, 0, "&nbsp;"},
  };
  EXPECT_EQ(want, s.cues);
  EXPECT_EQ(3000, s.last_caption_start);
}

TEST(SamiCaptions, CaptionTextCases) {
  const struct {
    const char* name;
    const char* body;
    Handed want;
  } cases[] = {
      {"lines meeting at a tag join as written", "<SYNC Start=1>Hello<br>\nworld\n</body>", {1, 5001, false, 0, "Hello<br>world"}},
      {"paragraph on its own line", "<SYNC Start=1000>\n<P Class=ENUSCC>Hi\n</body>", {1000, 6000, false, 0, "Hi"}},
      {"paragraphs on their own lines", "<SYNC Start=1>\n<P Class=KRCC>안녕\n<P Class=ENCC>Hello\n</body>", {1, 5001, false, 0, "안녕<br><P Class=ENCC>Hello"}},
      {"no paragraph tag", "<SYNC Start=1000>Hi\n</body>", {1000, 6000, false, 0, "Hi"}},
      {"paragraph tag later", "<SYNC Start=1000>Yes <P Class=X>no\n</body>", {1000, 6000, false, 0, "no"}},
      {"paragraph tag across lines", "<SYNC Start=1>a<P Class=\nX>b\n</body>", {1, 5001, false, 0, "b"}},
      {"paragraph tag closed a line later", "<SYNC Start=1><P Class=X\n>b<i>\n</body>", {1, 5001, false, 0, "b<i>"}},
      {"paragraph tag never closed", "<SYNC Start=1>a<P Class=X\nb\n</body>", {1, 5001, false, 0, "a<P Class=X b"}},
      {"blanks around = in both keys", "<SYNC Start = 1000><P Class = ENCC>Hi\n</body>", {1000, 6000, false, 0, "Hi"}},
      {"blanks and a tab in the keys", "<SYNC\t Start  =  250><P  Class =ENCC>Hi\n</body>", {250, 5250, false, 0, "Hi"}},
      {"class key with blanks later", "<SYNC Start=1>Yes <p class = X>no\n</body>", {1, 5001, false, 0, "no"}},
      {"class key with blanks on its own line", "<SYNC Start = 1>\n<P Class = X>Hi\n</body>", {1, 5001, false, 0, "Hi"}},
      {"no class key", "<SYNC Start=1><P Classes=X>Hi\n</body>", {1, 5001, false, 0, "<P Classes=X>Hi"}},
      {"only the first paragraph tag", "<SYNC Start=1><P Class=X>a<P Class=Y>b\n</body>", {1, 5001, false, 0, "a<P Class=Y>b"}},
      {"double-quoted start", "<SYNC Start=\"1000\"><P Class=A>q\n</body>", {1000, 6000, false, 0, "q"}},
      {"single-quoted start", "<sync start='2500'>q\n</body>", {2500, 7500, false, 0, "q"}},
      {"fraction", "<SYNC Start=1500.5>f\n</body>", {1500.5f, 6500.5f, false, 0, "f"}},
      {"no number", "<SYNC Start=abc>n\n</body>", {0, 5000, false, 0, "n"}},
      {"body and caption on one line", "<BODY><SYNC Start=54888><P Class=KRCC>Hi\n</BODY>", {54888, 59888, false, 0, "Hi"}},
      // The SYNC tag beside the body end is the caption's end.
      {"sync end line ends the stream", "<SYNC Start=5>a\n</BODY><SYNC Start=9>b\n", {5, 9, false, 0, "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Streamed s = stream(c.body);
    ASSERT_EQ(1u, s.cues.size());
    EXPECT_EQ(c.want, s.cues[0]);
  }
}

// The lines of a caption join as the screen shows them: a further
// paragraph after text that shows goes on a line of its own, and two
// visible bytes meeting at the join get a blank between them.
TEST(SamiCaptions, CaptionLinesJoin) {
  const struct {
    const char* name;
    const char* lines;  // after "<SYNC Start=1><P Class=KRCC>"
    const char* want;
  } cases[] = {
      {"visible bytes meet", "받습니다.\n그러니까", "받습니다. 그러니까"},
      {"ASCII words meet", "the boat\nis ready", "the boat is ready"},
      {"a blank already there", "Hello \nworld", "Hello world"},
      {"a tab already there", "Hello\t\nworld", "Hello\tworld"},
      {"a tag after the join", "Hello\n<i>world</i>", "Hello<i>world</i>"},
      {"an empty line between", "a\n\nb", "a b"},
      {"a further paragraph", "안녕\n<P Class=ENCC>Hello", "안녕<br><P Class=ENCC>Hello"},
      {"a further paragraph, indented", "안녕\n  <p>Hello", "안녕<br>  <p>Hello"},
      {"after a closing tag", "안녕</P>\n<P Class=ENCC>Hello</P>", "안녕</P><br><P Class=ENCC>Hello</P>"},
      {"a tab after <p", "안녕\n<p\tclass=ENCC>Hello", "안녕<br><p\tclass=ENCC>Hello"},
      {"three languages", "a\n<P Class=B>b\n<P Class=C>c", "a<br><P Class=B>b<br><P Class=C>c"},
      // Nothing shows before it: blanks, tags and "&nbsp;" only.
      {"after a blank caption", "&nbsp;\n<P Class=ENCC>&nbsp;", "&nbsp;<P Class=ENCC>&nbsp;"},
      {"after tags only", "<i> </i>\n<P Class=ENCC>Hi", "<i> </i><P Class=ENCC>Hi"},
      {"after a tag split over lines", "<font\ncolor=red>\n<p>Hi", "<font color=red><p>Hi"},
      // Not a paragraph: the byte after "<p".
      {"another tag", "a\n<pre>b", "a<pre>b"},
      {"<p at the end", "a\n<p", "a<p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Streamed s = stream(std::string("<SYNC Start=1><P Class=KRCC>") + c.lines + "\n</body>");
    ASSERT_EQ(1u, s.cues.size());
    EXPECT_EQ(c.want, s.cues[0].text);
  }
}

// The keys with blanks count everywhere: each caption's end is the next
// one's start, and the length is the last start.
TEST(SamiCaptions, KeysWithBlanksStartEndAndMeasure) {
  const Streamed s = stream(
      "<SAMI>\n<BODY>\n<SYNC Start = 1000><P Class = ENCC>One\n"
      "<SYNC\tStart= 2500>\n<P Class = ENCC>Two\n<SYNC  Start =4000><P Class=ENCC>&nbsp;\n"
      "</BODY>\n</SAMI>\n");
  const std::vector<Handed> want = {
      {1000, 2500, false, 0, "One"},
      {2500, 4000, false, 0, "Two"},
      {4000, 9000, false, 0, "&nbsp;"},
  };
  EXPECT_EQ(want, s.cues);
  EXPECT_EQ(4000, s.last_caption_start);
}

TEST(SamiCaptions, LengthIsTheLastStartBeforeTheBodyEnd) {
  EXPECT_EQ(61500, stream("<SYNC Start=1000>a\n<SYNC Start=61500>b\n</BODY>\n").last_caption_start);
  EXPECT_EQ(500, stream("<SYNC Start=500>a\n</BODY>\n").last_caption_start);
}

// The header pass also tells whether the last caption shows text, as the
// timed writers see it, so that the presentation lasts while it shows.
TEST(SamiCaptions, LengthTellsWhetherTheLastCaptionShowsText) {
  const struct {
    const char* last;
    bool shows;
  } cases[] = {
      {"<SYNC Start=9><P Class=KRCC>Bye\n", true},
      {"<SYNC Start=9><P Class=KRCC>&nbsp;\n", false},
      {"<SYNC Start=9><P Class=KRCC>&NBSP;\n", false},
      {"<SYNC Start=9><P Class=KRCC>\n  \n</P>\n", false},
      {"<SYNC Start=9>\n<P Class=KRCC>\n&nbsp;\n", false},
      {"<SYNC Start=9>\n<P Class=KRCC>\nBye\n", true},   // text on a later line
      {"<SYNC Start=9><P Class=KRCC><br>\n", false},
      {"<SYNC Start=9><P Class=KRCC>&amp;\n", true},
      {"<SYNC Start=9><P Class=KRCC>Bye</BODY>\n", true},  // on the body end's line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    const Streamed s = stream(std::string("<BODY>\n<SYNC Start=1><P Class=KRCC>Hi\n") + c.last +
                              "</BODY>\n");
    EXPECT_EQ(9, s.last_caption_start);
    EXPECT_EQ(c.shows, s.last_caption_shows_text);
  }
  // Lines after the body end are no part of the last caption.
  EXPECT_FALSE(stream("<SYNC Start=9>&nbsp;\n</BODY>\nBye\n").last_caption_shows_text);
}

TEST(SamiCaptions, AnInputWithoutCaptionsHandsNoCue) {
  const Streamed s = stream("<SAMI>\n<BODY>\n</BODY>\n</SAMI>\n");
  EXPECT_TRUE(s.cues.empty());
  EXPECT_EQ(std::nullopt, s.last_caption_start);
}

// Some tools write a whole body on one line: it is read as one line for
// each caption, split before every SYNC key and body end after text or
// another SYNC key, in the length found by the header pass as in the
// stream.
TEST(SamiCaptions, OneLineBodies) {
  const struct {
    const char* name;
    const char* body;
    std::vector<Handed> want;
    float length;
  } cases[] = {
      {"a whole body",
       "<SAMI><BODY><SYNC Start=1000><P Class=ENCC>One<SYNC Start=2500><P Class=ENCC>Two</P>"
       "<SYNC Start=4000><P Class=ENCC>&nbsp;</BODY></SAMI>\r\n",
       {{1000, 2500, false, 0, "One"}, {2500, 4000, false, 0, "Two</P>"}, {4000, 9000, false, 0, "&nbsp;"}},
       4000},
      {"the body end on the caption's line", "<SYNC Start=1>a</BODY>\n", {{1, 5001, false, 0, "a"}}, 1},
      {"tags alone before the key", "<SYNC Start=1>a</P>\n</P><SYNC Start=2>b</BODY>\n",
       {{1, 2, false, 0, "a</P>"}, {2, 5002, false, 0, "b"}}, 2},
      {"two keys together", "<SYNC Start=1><SYNC Start=2>b</BODY>", {{1, 2, false, 0, ""}, {2, 5002, false, 0, "b"}}, 2},
      {"a caption's lines, then more on one", "<SYNC Start=1>a\nb<SYNC Start=2>c\nd</BODY>",
       {{1, 2, false, 0, "a b"}, {2, 5002, false, 0, "c d"}}, 2},
      {"keys with blanks", "<SYNC Start = 1><P Class = X>a<SYNC\tStart= 2>b</body>",
       {{1, 2, false, 0, "a"}, {2, 5002, false, 0, "b"}}, 2},
      // The body end first on a line still takes the SYNC tag beside it as
      // the last caption's end; after text it ends the body on its own.
      {"text, then both ends", "<SYNC Start=5>a\nb</BODY><SYNC Start=9>c\n", {{5, 5005, false, 0, "a b"}}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Streamed s = stream(c.body);
    EXPECT_EQ(c.want, s.cues);
    EXPECT_EQ(c.length, s.last_caption_start);
  }
}

/// The caption stream alone over `bytes`, in `path`; the number of the
/// failure it ends with (0 for none) in `failure`.
std::vector<Handed> captions(const std::string& path, const std::string& bytes, int& failure) {
  write_file(path, bytes);
  Files files;
  files.open_input(path);
  Recorder recorder;
  failure = 0;
  try {
    read_sami_captions(files, {}, recorder);
  } catch (const Failure& error) {
    failure = error.number();
  }
  return recorder.cues;
}

// A caption's end is read from the SYNC tag of the line that ends it. When
// that tag cannot be read, the cue is handed on with the failure (a writer
// that takes the end fails there), and the stream then fails with it,
// unless the body ends on that line.
TEST(SamiCaptions, HowTheStreamEnds) {
  const struct {
    const char* name;
    const char* body;
    std::vector<Handed> want;
    int failure;
  } cases[] = {
      {"next SYNC tag without its \">\"", "<SYNC Start=1000>a\n<SYNC Start=2000\nb\n</BODY>\n",
       {{1000, 0, false, 5, "a"}}, 5},
      {"the same tag beside the body end", "<SYNC Start=1000>a\n</BODY><SYNC Start=2000\n",
       {{1000, 0, false, 5, "a"}}, 0},
      // compat: the gathering makes no end-of-file test.
      {"no body end", "<SYNC Start=1>a\n<SYNC Start=2>b\n<SYNC Start=3>c\n",
       {{1, 2, false, 0, "a"}, {2, 3, false, 0, "b"}}, failure::kReadPastEnd},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int failure = -1;
    EXPECT_EQ(c.want, captions(dir / "in.smi", c.body, failure));
    EXPECT_EQ(c.failure, failure);
  }
}

TEST(SamiCaptions, MalformedInputs) {
  TempDir dir;
  const std::string path = dir / "in.smi";
  int failure = 0;

  // A sync tag with no ">" after it at all.
  for (const char* line : {"<SYNC Start=1000", "<P> <SYNC Start=1000"}) {
    SCOPED_TRACE(line);
    write_file(path, std::string(line) + "\n</BODY>\n");
    Files files;
    files.open_input(path);
    ScriptInfo script;
    // The header pass reads on; the failure comes when the length is taken.
    read_sami_header(files, {}, script);
    expect_failure(5, [&] { settle_sami_length(files, script); });
    Recorder recorder;
    expect_failure(5, [&] { read_sami_captions(files, {}, recorder); });
    EXPECT_TRUE(recorder.cues.empty());
  }

  // A caption too long for one text.
  std::string big = "<SYNC Start=1>";
  for (int i = 0; i < 40; ++i) big += "\n" + std::string(1000, 'x');
  EXPECT_TRUE(captions(path, big + "\n</BODY>\n", failure).empty());
  EXPECT_EQ(5, failure);
  // The tags dropped from the front count: the joined lines are too long
  // even where the text kept would not be.
  const std::string tags = "<SYNC Start=1><P Class=" + std::string(30000, 'c') + ">";
  const std::vector<Handed> fits = captions(path, tags + "\n" + std::string(2743, 'x') + "\n</BODY>\n", failure);
  EXPECT_EQ(0, failure);
  ASSERT_EQ(1u, fits.size());
  EXPECT_EQ(2743u, fits[0].text.size());
  EXPECT_TRUE(captions(path, tags + "\n" + std::string(2744, 'x') + "\n</BODY>\n", failure).empty());
  EXPECT_EQ(5, failure);
  // So do the bytes put between the lines: a blank, a "<br>".
  const struct {
    std::string lines;
    int failure;
  } joins[] = {
      {std::string(1371, 'x') + "\n" + std::string(1371, 'x'), 0},
      {std::string(1371, 'x') + "\n" + std::string(1372, 'x'), 5},
      {std::string(1000, 'x') + "\n<p>" + std::string(1736, 'x'), 0},
      {std::string(1000, 'x') + "\n<p>" + std::string(1737, 'x'), 5},
  };
  for (const auto& j : joins) {
    const std::vector<Handed> cues = captions(path, tags + j.lines + "\n</BODY>\n", failure);
    EXPECT_EQ(j.failure, failure);
    if (j.failure == 0) {
      ASSERT_EQ(1u, cues.size());
      EXPECT_EQ(2743u, cues[0].text.size());
    }
  }
}

// With a class kept, a caption keeps that class's paragraphs only; a SYNC
// caption without one is passed over, so that the kept caption before it
// lasts until the next kept SYNC (a kept "&nbsp;" blanks the screen there as
// usual), and the last kept caption lasts five seconds. The length follows
// the kept captions.
TEST(SamiCaptions, AClassKeptKeepsItsParagraphsAndTheirTimes) {
  const std::string shared =
      "<BODY>\n<SYNC Start=1000><P Class=KRCC>안녕\n<P Class=ENCC>Hello\n"
      "<SYNC Start=3000><P Class=KRCC>&nbsp;\n<P Class=ENCC>&nbsp;\n"
      "<SYNC Start=4000><P Class=KRCC>어디?</P>\n<P Class=ENCC>Where?</P>\n</BODY>\n";
  const std::string runs =
      "<BODY>\n<SYNC Start=1000><P Class=KRCC>하나\n<SYNC Start=1000><P Class=ENCC>One\n"
      "<SYNC Start=2000><P Class=KRCC>&nbsp;\n<SYNC Start=2500><P Class=ENCC>Two\n"
      "<SYNC Start=4000><P Class=KRCC>셋\n<SYNC Start=6000><P Class=KRCC>&nbsp;\n</BODY>\n";
  const struct {
    const char* name;
    std::string body;
    std::string kept;
    std::vector<Handed> want;
    float length;
    bool last_shows;
  } cases[] = {
      {"a SYNC shared by both classes", shared, "ENCC",
       {{1000, 3000, false, 0, "Hello"}, {3000, 4000, false, 0, "&nbsp;"}, {4000, 9000, false, 0, "Where?</P>"}},
       4000, true},
      {"the other class, in lower case", shared, "krcc",
       {{1000, 3000, false, 0, "안녕"}, {3000, 4000, false, 0, "&nbsp;"}, {4000, 9000, false, 0, "어디?</P>"}},
       4000, true},
      // The other class's blank at 2000 does not end "One"; nor does its
      // caption at 4000 end "Two", the last kept, which lasts five seconds.
      {"separate runs of SYNCs", runs, "encc",
       {{1000, 2500, false, 0, "One"}, {2500, 7500, false, 0, "Two"}}, 2500, true},
      {"separate runs, the other class", runs, "KRCC",
       {{1000, 2000, false, 0, "하나"}, {2000, 4000, false, 0, "&nbsp;"}, {4000, 6000, false, 0, "셋"},
        {6000, 11000, false, 0, "&nbsp;"}},
       6000, false},
      // Text before the first class key, a caption without a paragraph tag
      // and one of another class have no paragraph of the class.
      {"captions without the class", "<SYNC Start=1>a<P Class=ENCC>x\n<SYNC Start=2>plain\n"
       "<SYNC Start=3><P Class=KRCC>k\n<SYNC Start=4><p class=encc>y\n<SYNC Start=5>z\n</BODY>\n",
       "ENCC", {{1, 4, false, 0, "x"}, {4, 5004, false, 0, "y"}}, 4, true},
      // Several paragraphs of the class: each after text that shows on a
      // line of its own, as the screen shows a further paragraph.
      {"paragraphs of the class on one line", "<SYNC Start=1><P Class=E>one<P Class=K>k<P Class=E>two\n</BODY>",
       "E", {{1, 5001, false, 0, "one<br>two"}}, 1, true},
      {"paragraphs of the class on their lines",
       "<SYNC Start=1>\n<P Class=E>one</P>\n<P Class=K>k</P>\n<P Class=E>two</P>\n</BODY>", "E",
       {{1, 5001, false, 0, "one</P><br>two</P>"}}, 1, true},
      {"a paragraph that shows nothing, then one that shows",
       "<SYNC Start=1><P Class=E><i> </i><P Class=E>Hi\n</BODY>", "E", {{1, 5001, false, 0, "<i> </i>Hi"}}, 1,
       true},
      // A kept paragraph's lines join as any caption's do.
      {"a paragraph of several lines",
       "<SYNC Start=1><P Class=E>one\ntwo<br>\nthree\n  <p>four\n<P Class=K>k\nkk\n</BODY>", "E",
       {{1, 5001, false, 0, "one two<br>three<br>  <p>four"}}, 1, true},
      {"class keys as tools spell them",
       "<SYNC Start = 1><P Class = \"E\">a\n<SYNC Start=2><P  class=e id=x>b\n<SYNC Start=3><P Class='E'>c\n</BODY>",
       "E", {{1, 2, false, 0, "a"}, {2, 3, false, 0, "b"}, {3, 5003, false, 0, "c"}}, 3, true},
      {"a paragraph tag closed a line later", "<SYNC Start=1><P Class=E\n>x\n<SYNC Start=2><P Class=K\n>y\n</BODY>",
       "E", {{1, 5001, false, 0, "x"}}, 1, true},
      // A SYNC tag beside the body end begins no caption to keep.
      {"the body end beside a SYNC tag", "<SYNC Start=1><P Class=E>a\n</BODY><SYNC Start=9><P Class=E>b\n",
       "E", {{1, 5001, false, 0, "a"}}, 1, true},
      {"a whole body on one line",
       "<SAMI><BODY><SYNC Start=10><P Class=K>k<SYNC Start=10><P Class=E>e<SYNC Start=20><P Class=K>&nbsp;"
       "<SYNC Start=30><P Class=E>&nbsp;</BODY></SAMI>\r\n",
       "E", {{10, 30, false, 0, "e"}, {30, 5030, false, 0, "&nbsp;"}}, 30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + c.kept);
    const Streamed s = stream(c.body, c.kept);
    EXPECT_EQ(c.want, s.cues);
    EXPECT_EQ(c.length, s.last_caption_start);
    EXPECT_EQ(c.last_shows, s.last_caption_shows_text);
  }
}

// A class that no caption has stops the header pass, before anything is
// written, naming the classes the captions have, once each and as first
// written, up to 32 of them.
TEST(SamiCaptions, AClassThatNoCaptionHasStopsTheRun) {
  std::string many = "<SYNC Start=1>";
  for (int i = 1; i <= 33; ++i) many += "<P Class=C" + std::to_string(i) + ">x";
  std::string named;
  for (int i = 1; i <= 32; ++i) named += (i > 1 ? ", C" : "C") + std::to_string(i);
  const struct {
    std::string body;
    std::string message;
  } cases[] = {
      {"<SYNC Start=1><P Class=KRCC>a\n<P Class=ENCC>b\n<SYNC Start=2><p class=encc>c<P Class = \"JPCC\">d\n</BODY>\n",
       "no paragraph of class FRCC; the file has KRCC, ENCC, JPCC"},
      // Only paragraphs within captions count.
      {"<P Class=FRCC>head\n<SYNC Start=1>a\n</BODY>\n<P Class=FRCC>tail\n",
       "no paragraph of class FRCC; the file's paragraphs have no class"},
      {many + "\n</BODY>\n", "no paragraph of class FRCC; the file has " + named + " and more"},
      {"<SYNC Start=1><P Class=" + std::string(100, 'L') + ">a\n</BODY>\n",
       "no paragraph of class FRCC; the file has " + std::string(64, 'L')},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    write_file(dir / "in.smi", c.body);
    Files files;
    files.open_input(dir / "in.smi");
    ScriptInfo script;
    try {
      read_sami_header(files, ReadingSettings{"FRCC"}, script);
      ADD_FAILURE() << "no stop";
    } catch (const Stop& stop) {
      EXPECT_EQ(1, stop.status);
      EXPECT_EQ(c.message, stop.message);
    }
  }
  // The same file with a class it has reads on; a SYNC tag without its ">"
  // is the failure the length raises, whatever class is asked for.
  write_file(dir / "in.smi", "<SYNC Start=1\n<SYNC Start=2><P Class=KRCC>a\n</BODY>\n");
  Files files;
  files.open_input(dir / "in.smi");
  ScriptInfo script;
  read_sami_header(files, ReadingSettings{"FRCC"}, script);
  expect_failure(5, [&] { settle_sami_length(files, script); });
}

// A caption kept is no longer than a text, whatever its other paragraphs.
TEST(SamiCaptions, AClassKeptFailsACaptionTooLong) {
  TempDir dir;
  const std::string path = dir / "in.smi";
  const auto kept = [&](const std::string& bytes, int& failure) {
    write_file(path, bytes);
    Files files;
    files.open_input(path);
    Recorder recorder;
    failure = 0;
    try {
      read_sami_captions(files, ReadingSettings{"E"}, recorder);
    } catch (const Failure& error) {
      failure = error.number();
    }
    return recorder.cues;
  };
  int failure = -1;
  const std::string opening = "<SYNC Start=1><P Class=E>";
  const std::string other = "<P Class=K>" + std::string(20000, 'k');
  // The lines' bytes count, those of other classes included.
  const std::string fits(kMaxTextLength - opening.size() - other.size(), 'x');
  const std::vector<Handed> cues = kept(opening + fits + "\n" + other + "\n</BODY>\n", failure);
  EXPECT_EQ(0, failure);
  ASSERT_EQ(1u, cues.size());
  EXPECT_EQ(fits, cues[0].text);
  EXPECT_TRUE(kept(opening + fits + "x\n" + other + "\n</BODY>\n", failure).empty());
  EXPECT_EQ(5, failure);
  // Lines of one byte each: the blanks that join them would make the text
  // longer than its lines.
  std::string bytes = opening;
  for (std::size_t i = 0; i < kMaxTextLength / 2 + 10; ++i) bytes += "a\n";
  EXPECT_TRUE(kept(bytes + "</BODY>\n", failure).empty());
  EXPECT_EQ(5, failure);
}

}  // namespace
}  // namespace qs
