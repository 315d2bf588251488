// The SMIL presentation as libxml2's parser reads it: well-formed XML whose
// layout, regions and streams carry the answers given at the prompts.
#include <filesystem>
#include <string>

#include "support/testing.h"

namespace qs {
namespace {

using testing::run_command;
using testing::TempDir;

// The layout and streams of a presentation, read back with one XPath query:
// root-layout width and height; the video region's width, height and top;
// the text region's width, height and top; the text stream's source and
// region; the video's source and region.
const char kQuery[] =
    "concat(/smil/head/layout/root-layout/@width, '|', /smil/head/layout/root-layout/@height, '|',"
    " /smil/head/layout/region[@id='video_region']/@width, '|',"
    " /smil/head/layout/region[@id='video_region']/@height, '|',"
    " /smil/head/layout/region[@id='video_region']/@top, '|',"
    " /smil/head/layout/region[@id='text_region']/@width, '|',"
    " /smil/head/layout/region[@id='text_region']/@height, '|',"
    " /smil/head/layout/region[@id='text_region']/@top, '|',"
    " /smil/body/par/textstream/@src, '|', /smil/body/par/textstream/@region, '|',"
    " /smil/body/par/video/@src, '|', /smil/body/par/video/@region)";

TEST(XmllintClient, ParsesThePresentationAndReadsBackTheAnswers) {
  const struct {
    const char* fixture;
    std::string answers;
    std::string layout;
    std::string title;
  } cases[] = {
      {"end_to_end/movie.smi", "2\n\n\n\n\n",
       "320|270|320|240|0|320|30|240|movie.rt|text_region|movie.avi|video_region",
       "The Lighthouse Keeper"},
      {"end_to_end/movie.smi", "2\nMPG\n320.5\n480\n\n",
       "320.5|510|320.5|480|0|320.5|30|480|movie.rt|text_region|movie.mpg|video_region",
       "The Lighthouse Keeper"},
      {"clients/realtext.smi", "2\nmov\n640\n360\n2.25\n",
       "640|390|640|360|0|640|30|360|movie.rt|text_region|movie.mov|video_region",
       "RealText check"},
      {"clients/plain.smi", "2\nrm\n\n\n\n",
       "320|270|320|240|0|320|30|240|movie.rt|text_region|movie.rm|video_region", "No style"},
      // SSA scripts: the title comes from the script's header.
      {"ssa/harbour_v4.ssa", "2\n\n\n\n\n",
       "320|270|320|240|0|320|30|240|movie.rt|text_region|movie.avi|video_region",
       "The Harbour at Night"},
      {"ssa/ferry_v4plus.ssa", "2\nmkv\n1280\n720\n-1\n",
       "1280|750|1280|720|0|1280|30|720|movie.rt|text_region|movie.mkv|video_region", "Night Ferry"},
      // A title holding quotes, "<", ">" and "&", as the parser reads it back.
      {"sami/real/long_film.smi", "2\n\n\n\n\n",
       "320|270|320|240|0|320|30|240|movie.rt|text_region|movie.avi|video_region",
       "The Keeper's Long Night: \"Extended\" <Director's Cut> & Commentary"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.layout);
    TempDir dir;
    const std::string input = "movie" + std::filesystem::path(c.fixture).extension().string();
    testing::write_file(dir / input, testing::fixture(c.fixture));
    const testing::RunResult run = testing::run_quillshift(dir.path(), {input}, c.answers);
    ASSERT_EQ(0, run.status) << run.out << run.err;
    const std::string smil = dir / "movie.smil";

    int status = -1;
    const std::string messages = run_command("xmllint --noout '" + smil + "' 2>&1", &status);
    EXPECT_EQ(0, status) << messages;
    EXPECT_EQ("", messages);

    // xmllint ends the string it prints with a line end.
    EXPECT_EQ(c.layout + "\n", run_command("xmllint --xpath \"" + std::string(kQuery) + "\" '" + smil + "'",
                                    &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(c.title + "\n", run_command("xmllint --xpath \"string(/smil/head/meta[@name='title']/@content)\" '" +
                                       smil + "'",
                                   &status));
    EXPECT_EQ(0, status);
  }
}

}  // namespace
}  // namespace qs
