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
    EXPECT_EQ(c.shows, sami_shows_text(files));
  }
}

}  // namespace
}  // namespace qs
