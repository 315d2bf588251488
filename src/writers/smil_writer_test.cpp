/*
 * Checks the SMIL presentation that goes with a RealText file. Each case fills the state with
 * titles, a video name and sizes, calls write_smil_presentation once, and compares the staged file
 * with the full list of expected lines. The path kept in the state and the closing of the output
 * are checked too.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "common/failure.h"
#include "support/testing.h"
#include "writers/writers.h"

namespace qs {
namespace {

using testing::crlf_lines;
using testing::read_file;

// One and two print zones, and the nine blanks more of the elements inside
// the layout and the par.
const std::string kZ1(14, ' ');
const std::string kZ2(28, ' ');
const std::string kInner(37, ' ');

// One set of state values and the file they give. The layout height is an input of its own, not
// worked out from the height; both cases make it 30 more, which fits the text region's height of
// 30.
struct SmilCase {
  const char* name;
  std::string title, author, copyright, video_file;
  float width, height, layout_height;
  std::vector<std::string> lines;
};

TEST(SmilWriter, WritesTheEighteenLinesAndClosesTheFile) {
  // An empty title still gives its meta line, with empty content. The text region's top equals the
  // video height, 240 or 480, so the text sits right under the picture. A width of 320.5 keeps its
  // fraction in all three lines that carry it.
  const SmilCase cases[] = {
      {"defaults", "", "Wrenfeather", "(c) 2000", "movie.avi", 320, 240, 270,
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
      {"answers", "The Lighthouse Keeper", "Mara Quill", "(c) 2026", "movie.mpg", 320.5f, 480, 510,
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
  };
  for (const SmilCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory and state for each case, because both cases write a file named movie.sm0.
    testing::TempDir dir;
    testing::StateFixture f;
    ConversionState& state = f.state;
    state.target_name = dir / "movie";
    state.input_stem = state.target_name;
    state.input_base_name = "movie";
    state.input_format = format::kSami;
    state.output_format = format::kRealText;
    state.title = c.title;
    state.author = c.author;
    state.copyright = c.copyright;
    state.video_file = c.video_file;
    state.video_width = c.width;
    state.video_height = c.height;
    state.layout_height = c.layout_height;
    write_smil_presentation(state);
    EXPECT_EQ(dir / "movie.sm0", state.smil_output_path);
    // Asking for a channel with no open file throws. The early close matters to
    // write_realtext_trailer, which closes the RealText channel alone before it renames the staged
    // file.
    EXPECT_THROW(f.files.output(channel::kOutput), Failure);  // closed at once
    // The file is read after its close, so buffered text cannot be missing from the comparison.
    EXPECT_EQ(crlf_lines(c.lines), read_file(dir / "movie.sm0"));
  }
}

}  // namespace
}  // namespace qs
