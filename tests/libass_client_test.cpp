// The SSA output as libass, the renderer behind most video players, reads it.
#include <ass/ass.h>

#include <algorithm>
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

 private:
  static void collect(int level, const char* format, va_list args, void* data) {
    if (level > 2) return;  // warnings and errors only
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    *static_cast<std::string*>(data) += std::string(text) + "\n";
  }

  ASS_Library* library_;
  ASS_Track* track_ = nullptr;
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

}  // namespace
}  // namespace qs
