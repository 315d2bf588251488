// The SSA output as libass, the renderer behind most video players, reads it.
#include <ass/ass.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/testing.h"

namespace qs {
namespace {

using testing::TempDir;

// Converts the SAMI fixture `name` to SSA with the built program, answering
// menu choice 3 and the default Timer and Play Res Y; returns the output's path.
std::string convert_to_ssa(const TempDir& dir, const std::string& name) {
  testing::write_file(dir / "movie.smi", testing::fixture("clients/" + name));
  const testing::RunResult run = testing::run_quillshift(dir.path(), {"movie.smi"}, "3\n\n\n");
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_NE(std::string::npos, run.out.find("CONVERSION COMPLETE")) << run.out;
  return dir / "movie.ssa";
}

// A script as libass parsed it.
class LibassTrack {
 public:
  explicit LibassTrack(const std::string& path) : library_(ass_library_init()) {
    ass_set_message_cb(library_, &LibassTrack::collect, &messages_);
    std::string name = path;
    track_ = ass_read_file(library_, name.data(), nullptr);
  }
  ~LibassTrack() {
    if (renderer_ != nullptr) ass_renderer_done(renderer_);
    if (track_ != nullptr) ass_free_track(track_);
    ass_library_done(library_);
  }
  LibassTrack(const LibassTrack&) = delete;
  LibassTrack& operator=(const LibassTrack&) = delete;

  const ASS_Track* track() const { return track_; }
  const std::string& messages() const { return messages_; }

  // The style named `name` (the last of that name, as libass looks it up).
  const ASS_Style* style(const std::string& name) const {
    const ASS_Style* found = nullptr;
    for (int i = 0; i < track_->n_styles; ++i) {
      if (track_->styles[i].Name != nullptr && name == track_->styles[i].Name) {
        found = &track_->styles[i];
      }
    }
    return found;
  }

  // The box around the glyphs (their fill, not their outlines or shadows)
  // that libass draws at `ms` into a frame of `width` x `height`, as the
  // pixels of a quarter's coverage or more; empty when none is drawn.
  struct Box {
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;  // past the last column
    int bottom = INT_MIN;
    bool empty() const { return left > right; }
  };
  Box glyph_box(long long ms, int width, int height) {
    if (renderer_ == nullptr) {
      renderer_ = ass_renderer_init(library_);
      ass_set_fonts(renderer_, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
    }
    ass_set_frame_size(renderer_, width, height);
    ass_set_storage_size(renderer_, width, height);
    Box box;
    for (const ASS_Image* image = ass_render_frame(renderer_, track_, ms, nullptr); image != nullptr;
         image = image->next) {
      if (image->type != ASS_Image::IMAGE_TYPE_CHARACTER) continue;
      for (int y = 0; y < image->h; ++y) {
        for (int x = 0; x < image->w; ++x) {
          if (image->bitmap[y * image->stride + x] < 64) continue;
          box.left = std::min(box.left, image->dst_x + x);
          box.top = std::min(box.top, image->dst_y + y);
          box.right = std::max(box.right, image->dst_x + x + 1);
          box.bottom = std::max(box.bottom, image->dst_y + y + 1);
        }
      }
    }
    return box;
  }

 private:
  static void collect(int level, const char* format, va_list args, void* data) {
    if (level > 2) return;  // warnings and errors only
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    *static_cast<std::string*>(data) += std::string(text) + "\n";
  }

  ASS_Library* library_;
  ASS_Track* track_ = nullptr;
  ASS_Renderer* renderer_ = nullptr;
  std::string messages_;
};

struct Event {
  long long start_ms;
  long long duration_ms;
  std::string text;
};

void expect_events(const LibassTrack& parsed, const std::vector<Event>& expected) {
  const ASS_Track* track = parsed.track();
  ASSERT_EQ(static_cast<int>(expected.size()), track->n_events);
  for (int i = 0; i < track->n_events; ++i) {
    SCOPED_TRACE("event " + std::to_string(i + 1));
    const ASS_Event& event = track->events[i];
    const Event& want = expected[static_cast<std::size_t>(i)];
    EXPECT_EQ(want.start_ms, event.Start);
    EXPECT_EQ(want.duration_ms, event.Duration);
    EXPECT_EQ(want.text, event.Text);
    ASSERT_GE(event.Style, 0);
    ASSERT_LT(event.Style, track->n_styles);
    EXPECT_STREQ("Default", track->styles[event.Style].Name);
  }
}

TEST(LibassClient, ReadsMarkupAsOverrideCodes) {
  TempDir dir;
  const LibassTrack parsed(convert_to_ssa(dir, "markup.smi"));
  ASSERT_NE(nullptr, parsed.track()) << parsed.messages();
  EXPECT_EQ("", parsed.messages());
  EXPECT_EQ(240, parsed.track()->PlayResY);

  // The blank caption at 4000 ms and the empty one at 9010 ms are dropped;
  // each caption ends where the next SYNC begins, the last after 5 seconds.
  expect_events(parsed, {
      {1000, 1500, "{\\i1}Italic{\\i0} and {\\b1}bold{\\b0}"},
      {2500, 1500, "{\\c&H0000FF}Red{\\r} and {\\c&H00FF00}green{\\r}"},
      {5250, 1750, "{\\fs16}Big{\\r} {\\fs10}small{\\r}"},
      {7000, 2010, "First line\\Nsecond line\\Nthird line"},
      {9500, 2840, "Words spaced {\\c&HFF0000}blue{\\r}"},
      {12340, 5000, "The end"},
  });

  // font-family:Verdana, Arial and color:yellow; libass keeps colours as
  // 0xRRGGBBAA, with alpha 0 for opaque.
  const ASS_Style* style = parsed.style("Default");
  ASSERT_NE(nullptr, style);
  EXPECT_STREQ("Verdana", style->FontName);
  EXPECT_EQ(12, style->FontSize);
  EXPECT_EQ(0xFFFF0000u, style->PrimaryColour);
  EXPECT_NE(0, style->Bold);
  EXPECT_EQ(0, style->Italic);
  EXPECT_EQ(8, style->MarginV);
}

TEST(LibassClient, ReadsTheDefaultStyle) {
  TempDir dir;
  const LibassTrack parsed(convert_to_ssa(dir, "plain.smi"));
  ASSERT_NE(nullptr, parsed.track()) << parsed.messages();
  EXPECT_EQ("", parsed.messages());
  expect_events(parsed, {
      {500, 60500, "Plain words, with commas"},
      {61000, 5000, "Last one"},
  });
  const ASS_Style* style = parsed.style("Default");
  ASSERT_NE(nullptr, style);
  EXPECT_STREQ("arial", style->FontName);
  EXPECT_EQ(12, style->FontSize);
  EXPECT_EQ(0xFFFFFF00u, style->PrimaryColour);  // white
}

// An SSA script converted to SSA: libass finds one event per Dialogue line
// of the script, with its start, duration and text, and the Default style
// in font arial.
TEST(LibassClient, ReadsTheSsaCopyOfAnSsaScript) {
  for (const std::string script : {"harbour_v4", "ferry_v4plus", "cr_only"}) {
    SCOPED_TRACE(script);
    TempDir dir;
    std::string bytes = testing::fixture("ssa/" + script + ".ssa");
    testing::write_file(dir / "movie.ssa", bytes);
    const testing::RunResult run = testing::run_quillshift(dir.path(), {"movie.ssa"}, "3\n\n\n");
    ASSERT_EQ(0, run.status) << run.out << run.err;

    // libass ends lines at LF only: it reads a CR-only script as a copy with LF.
    std::string reference = dir / "movie.ssa";
    if (bytes.find('\n') == std::string::npos) {
      std::replace(bytes.begin(), bytes.end(), '\r', '\n');
      reference = dir / "reference.ass";
      testing::write_file(reference, bytes);
    }
    const LibassTrack input(reference);
    const LibassTrack copy(dir / "movie-1.ssa");
    ASSERT_NE(nullptr, input.track());
    ASSERT_NE(nullptr, copy.track()) << copy.messages();
    EXPECT_EQ("", copy.messages());
    std::vector<Event> events;
    for (int i = 0; i < input.track()->n_events; ++i) {
      const ASS_Event& event = input.track()->events[i];
      events.push_back({event.Start, event.Duration, event.Text});
    }
    EXPECT_FALSE(events.empty());
    expect_events(copy, events);

    const ASS_Style* style = copy.style("Default");
    ASSERT_NE(nullptr, style);
    EXPECT_STREQ("arial", style->FontName);
    EXPECT_EQ(12, style->FontSize);
    EXPECT_EQ(0xFFFFFF00u, style->PrimaryColour);  // white
  }
}

// ASS scripts made for a 1920x1080 and a 640x480 picture: libass draws
// every positioned line of their SSA copies inside the picture, where it
// draws the line of the script itself. The copy's text is smaller (its one
// style has the font size 12), so the two are compared at the point that
// \pos places: the middle of the text across, and its bottom edge (the
// style's bottom-centre alignment) or, with \an8, its top edge. Within a
// few pixels, and as much more as a quarter of the difference of the font
// sizes, the room between a font's line and its letters.
TEST(LibassClient, DrawsThePositionedLinesOfAnAssScriptWhereTheScriptDoes) {
  for (const std::string script : {"playres_harbour_1080p", "playres_lighthouse_480p"}) {
    SCOPED_TRACE(script);
    TempDir dir;
    testing::write_file(dir / (script + ".ass"), testing::fixture("ssa/real/" + script + ".ass"));
    const testing::RunResult run =
        testing::run_quillshift(dir.path(), {script + ".ass"}, "3\n\n\n");
    ASSERT_EQ(0, run.status) << run.out << run.err;
    LibassTrack input(dir / (script + ".ass"));
    LibassTrack copy(dir / (script + "-1.ssa"));
    ASSERT_NE(nullptr, input.track());
    ASSERT_NE(nullptr, copy.track()) << copy.messages();
    EXPECT_EQ("", copy.messages());
    ASSERT_EQ(input.track()->n_events, copy.track()->n_events);
    // The picture the script was made for.
    const int width = input.track()->PlayResX;
    const int height = input.track()->PlayResY;
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);

    int positioned = 0;
    for (int i = 0; i < input.track()->n_events; ++i) {
      const ASS_Event& event = input.track()->events[i];
      const std::string text = event.Text;
      if (text.find("\\pos(") == std::string::npos) continue;
      ++positioned;
      SCOPED_TRACE(text);
      const ASS_Style& style = input.track()->styles[event.Style];
      const ASS_Style& copy_style = copy.track()->styles[copy.track()->events[i].Style];
      ASSERT_EQ(2, style.Alignment);
      ASSERT_EQ(2, copy_style.Alignment);
      const long long at = event.Start + event.Duration / 2;
      const LibassTrack::Box want = input.glyph_box(at, width, height);
      const LibassTrack::Box got = copy.glyph_box(at, width, height);
      ASSERT_FALSE(want.empty());
      ASSERT_FALSE(got.empty()) << "nothing drawn";
      EXPECT_GE(got.left, 0);
      EXPECT_GE(got.top, 0);
      EXPECT_LE(got.right, width);
      EXPECT_LE(got.bottom, height);

      constexpr double kFewPixels = 4;
      const double gap = kFewPixels + std::abs(style.FontSize - copy_style.FontSize) / 4;
      EXPECT_NEAR((want.left + want.right) / 2.0, (got.left + got.right) / 2.0, kFewPixels);
      if (text.find("\\an8") != std::string::npos) {
        EXPECT_NEAR(want.top, got.top, gap);
      } else {
        EXPECT_NEAR(want.bottom, got.bottom, gap);
      }
    }
    EXPECT_EQ(input.track()->n_events - 1, positioned);
  }
}

}  // namespace
}  // namespace qs
