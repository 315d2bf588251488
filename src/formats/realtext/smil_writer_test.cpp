/*
 * Runs the SMIL writer on a table of cases and compares each file it leaves with the expected
 * lines, whole and in order. A case supplies the script's texts, the video's size and extension
 * and the base name; the loop puts them into a fresh job, calls the writer once, checks that the
 * output channel is closed and only then reads the file back. The expected lines are spelled out
 * in full instead of being built from the writer's constants, so a changed indent, attribute or
 * text region height shows up here as a mismatch.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "common/failure.h"
#include "formats/realtext/realtext.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::crlf_lines;
using testing::read_file;

// One and two print zones, and the nine blanks more of the elements inside
// the layout and the par.
const std::string kZ1(14, ' ');
const std::string kZ2(28, ' ');
// Already holds the two zones: 28 blanks and nine more make 37, so it stands alone and is not put
// after kZ2.
const std::string kInner(37, ' ');

// The cases fill this by position, so a member added or moved shifts the values of every case.
struct SmilCase {
  const char* name;
  std::string title, author, copyright, video_extension;
  // Fractions count: 320.5 has to come out as "320.5", while 320 comes out without a decimal
  // point.
  float width, height;
  std::vector<std::string> lines;
  // Last and with a default, so that a case can leave it out; only "references" sets it, to put
  // markup characters into both src values.
  std::string base_name = "movie";
};

TEST(SmilWriter, WritesTheEighteenLinesAndClosesTheFile) {
  // The layout is the video height plus 30 for the text region, which starts where the video ends:
  // 240 gives a layout of 270 and a text top of 240, 480 gives 510 and 480.
  const SmilCase cases[] = {
      {"defaults", "", "Wrenfeather", "(c) 2000", "avi", 320, 240,
       {
           "<smil>",
           kZ1 + "<head>",
           kZ2 + "<meta name=\"title\" content=\"\" />",
           kZ2 + "<meta name=\"author\" content=\"Wrenfeather\" />",
           kZ2 + "<meta name=\"copyright\" content=\"(c) 2000\" />",
           kZ2 + "<layout>",
           kInner + "<root-layout width=\"320\" height=\"270\" />",
           kInner + "<region id =\"video_region\" width=\"320\" height=\"240\" left=\"0\" top=\"0\" />",
           kInner + "<region id =\"text_region\" width=\"320\" height=\"30\" left=\"0\" top=\"240\" />",
           kZ2 + "</layout>",
           kZ1 + "</head>",
           kZ1 + "<body>",
           kZ2 + "<par>",
           kInner + "<textstream src=\"movie.rt\" region=\"text_region\" fill=\"freeze\" />",
           kInner + "<video src=\"movie.avi\" region=\"video_region\" fill=\"freeze\" />",
           kZ2 + "</par>",
           kZ1 + "</body>",
           "</smil>",
       }},
      {"answers", "The Lighthouse Keeper", "Mara Quill", "(c) 2026", "mpg", 320.5f, 480,
       {
           "<smil>",
           kZ1 + "<head>",
           kZ2 + "<meta name=\"title\" content=\"The Lighthouse Keeper\" />",
           kZ2 + "<meta name=\"author\" content=\"Mara Quill\" />",
           kZ2 + "<meta name=\"copyright\" content=\"(c) 2026\" />",
           kZ2 + "<layout>",
           kInner + "<root-layout width=\"320.5\" height=\"510\" />",
           kInner + "<region id =\"video_region\" width=\"320.5\" height=\"480\" left=\"0\" top=\"0\" />",
           kInner + "<region id =\"text_region\" width=\"320.5\" height=\"30\" left=\"0\" top=\"480\" />",
           kZ2 + "</layout>",
           kZ1 + "</head>",
           kZ1 + "<body>",
           kZ2 + "<par>",
           kInner + "<textstream src=\"movie.rt\" region=\"text_region\" fill=\"freeze\" />",
           kInner + "<video src=\"movie.mpg\" region=\"video_region\" fill=\"freeze\" />",
           kZ2 + "</par>",
           kZ1 + "</body>",
           "</smil>",
       }},
      // Markup characters in the values, and in the names of the streams.
      {"references", "<untitled> & \"more\"", "Tom & Jerry", "(c) 2026 <b>", "a&b", 320, 240,
       {
           "<smil>",
           kZ1 + "<head>",
           kZ2 + "<meta name=\"title\" content=\"&lt;untitled&gt; &amp; &quot;more&quot;\" />",
           kZ2 + "<meta name=\"author\" content=\"Tom &amp; Jerry\" />",
           kZ2 + "<meta name=\"copyright\" content=\"(c) 2026 &lt;b&gt;\" />",
           kZ2 + "<layout>",
           kInner + "<root-layout width=\"320\" height=\"270\" />",
           kInner + "<region id =\"video_region\" width=\"320\" height=\"240\" left=\"0\" top=\"0\" />",
           kInner + "<region id =\"text_region\" width=\"320\" height=\"30\" left=\"0\" top=\"240\" />",
           kZ2 + "</layout>",
           kZ1 + "</head>",
           kZ1 + "<body>",
           kZ2 + "<par>",
           kInner + "<textstream src=\"Tom &amp; Jerry &quot;1&quot;.rt\" region=\"text_region\" fill=\"freeze\" />",
           kInner + "<video src=\"Tom &amp; Jerry &quot;1&quot;.a&amp;b\" region=\"video_region\" fill=\"freeze\" />",
           kZ2 + "</par>",
           kZ1 + "</body>",
           "</smil>",
       },
       "Tom & Jerry \"1\""},
  };
  for (const SmilCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, since all of them write the same file name: a file left by one case
    // cannot pass for the output of the next.
    testing::TempDir dir;
    Files files;
    ScriptInfo script;
    script.title = c.title;
    script.author = c.author;
    script.copyright = c.copyright;
    Settings settings;
    // Given without its dot, which the writer puts between base name and extension.
    settings.video_extension = c.video_extension;
    settings.video_width = c.width;
    settings.video_height = c.height;
    // The path stem stays "movie" while the base name varies: the stem decides where the file is
    // written, the base name only what the src values say.
    write_smil_presentation(OutputJob{files, script, settings, dir / "movie", c.base_name, ""});
    EXPECT_THROW(files.output(channel::kOutput), Failure);  // closed at once
    EXPECT_EQ(crlf_lines(c.lines), read_file(dir / "movie.sm0"));
  }
}

}  // namespace
}  // namespace qs
