#include <string>

#include "formats/sami/sami.h"
#include "support/testing.h"

namespace qs {
namespace {

// Whether a SAMI script holds a caption that shows text: after a SYNC tag
// of any spelling, a byte outside the tags before the next body end that
// is no blank, tab or "&nbsp;".
TEST(SamiShownText, CaptionsWithTextAfterAnySyncTag) {
  const struct {
    const char* what;
    std::string body;
    bool shows;
  } cases[] = {
      {"a caption", "<SYNC Start=1000><P Class=ENUSCC>Hello\n", true},
      {"a SYNC tag the stream cannot read", "<SYNC Time=1000><P>Hello\n", true},
      {"a SYNC tag without a start", "<Sync>Hello\n", true},
      {"text on the lines after the tag", "<SYNC Start=1>\n<P Class=ENUSCC>\n  x\n", true},
      {"a reference", "<SYNC Start=1>&amp;\n", true},
      {"blank captions", "<SYNC Start=1><P Class=ENUSCC>&nbsp;\n<SYNC Start=2> <i>\t</i> &NBSP\n", false},
      {"a tag over two lines", "<SYNC Start=1><font\ncolor=red>\n", false},
      {"text before the first SYNC tag", "Hello\n<SYNC Start=1>&nbsp;\n", false},
      {"text after the body end", "<SYNC Start=1>&nbsp;\n</BODY>\nHello\n", false},
      {"a caption after a body end", "<SYNC Time=1>&nbsp;\n</BODY>\n<SYNC Start=2>Hello\n", true},
      {"no SYNC tag", "<P>Hello\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    testing::write_file(dir / "m.smi", "<SAMI>\n<HEAD><TITLE>Title</TITLE></HEAD>\n<BODY>\n" + c.body);
    Files files;
    files.open_input(dir / "m.smi");
    EXPECT_EQ(c.shows, sami_shows_text(files, {}));
  }
}

// With a class kept, only the text of its paragraphs counts, as the caption
// stream keeps them: from a paragraph tag of the class up to the next tag
// with a class or the next caption; text before the first class tag of a
// caption is no paragraph's.
TEST(SamiShownText, OnlyTheParagraphsOfTheClassKept) {
  const struct {
    const char* what;
    std::string body;
    bool shows;
  } cases[] = {
      {"text of the class", "<SYNC Time=1><P Class=KRCC>&nbsp;<P Class=ENCC>Hello\n", true},
      {"the class in another letter case", "<SYNC Start=1><P Class=\"encc\" ID=x>Hello\n", true},
      {"text of another class only",
       "<SYNC Start=1><P Class=KRCC>Annyeong<P Class=ENCC>&nbsp;\n<SYNC Start=2><P Class=ENCC> \n", false},
      {"text before the first class tag", "<SYNC Start=1>Hello<P Class=ENCC>&nbsp;\n", false},
      {"text on the lines after the class tag", "<SYNC Start=1>\n<P Class=ENCC>\n  Hello\n", true},
      {"a caption without a class after a kept one",
       "<SYNC Start=1><P Class=ENCC>&nbsp;\n<SYNC Start=2><P>Hello\n", false},
      {"a SYNC tag the stream does not read, within the paragraph",
       "<SYNC Start=1><P Class=ENCC>&nbsp;\n<SYNC Time=2>Hello\n", true},
      {"a paragraph without a class within the kept one", "<SYNC Start=1><P Class=ENCC><P>Hello\n", true},
      {"a body on one line", "<SYNC Start=1><P Class=ENCC>&nbsp;<SYNC Start=2><P Class=KRCC>Hi\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    testing::write_file(dir / "m.smi", "<SAMI>\n<BODY>\n" + c.body);
    Files files;
    files.open_input(dir / "m.smi");
    ReadingSettings reading;
    reading.caption_class = "Encc";
    EXPECT_EQ(c.shows, sami_shows_text(files, reading));
    EXPECT_TRUE(sami_shows_text(files, {})) << "every class: text shows";
  }
}

// The look reads the input as every pass does, through the character set
// it is read in: a script in EBCDIC, whose bytes hold no "<" or blank of
// ASCII, shows its captions' text only so.
TEST(SamiShownText, ReadThroughTheInputsCharacterSet) {
  testing::TempDir dir;
  // "<SYNC Start=1>&nbsp;" and "<SYNC Start=2>Hi", line by line, in IBM037.
  const std::string blank = "\x4C\xE2\xE8\xD5\xC3\x40\xE2\xA3\x81\x99\xA3\x7E\xF1\x6E\x50\x95\x82\xA2\x97\x5E\x25";
  const std::string hi = "\x4C\xE2\xE8\xD5\xC3\x40\xE2\xA3\x81\x99\xA3\x7E\xF2\x6E\xC8\x89\x25";
  for (const auto& [body, shows] : {std::pair{blank, false}, std::pair{blank + hi, true}}) {
    testing::write_file(dir / "m.smi", body);
    Files files;
    files.read_inputs_in("IBM037");
    files.open_input(dir / "m.smi");
    EXPECT_EQ(shows, sami_shows_text(files, {}));
  }
}

}  // namespace
}  // namespace qs
