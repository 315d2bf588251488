// The timeline stage between a reader whose cues may overlap and an output
// that shows one caption at a time: a reader of cues from a table or from a
// generator, and a writer that keeps the captions it is given, timed as the
// SAMI writer times them.
#include "formats/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/number.h"
#include "formats/sami/sami.h"

namespace qs {
namespace {

/// The cues the reader hands on: the `count` cues in file order, each made
/// by `make` (its start, its end and its text, SSA dialogue).
struct Source {
  std::uint64_t count = 0;
  std::function<void(std::uint64_t index, float& start, float& end, std::string& text)> make;
};

const Source* g_source = nullptr;
std::vector<std::string>* g_captions = nullptr;

void hand_on(CueSink& sink, bool with_text) {
  std::string text;
  Cue cue;
  cue.end_given = true;
  cue.markup = Markup::kSsaOverrides;
  for (std::uint64_t i = 0; i < g_source->count; ++i) {
    g_source->make(i, cue.start, cue.end, text);
    cue.text = with_text ? std::string_view(text) : std::string_view();
    sink.put(cue);
  }
}
void read_cues(Files&, const ReadingSettings&, CueSink& sink) { hand_on(sink, true); }
void read_times(Files&, CueSink& sink) { hand_on(sink, false); }
bool keep_caption(const OutputJob&, float time, std::string_view text) {
  g_captions->push_back(number_text(time) + " " + std::string(text));
  return !text.empty();
}

constexpr FormatReader kReader{false, nullptr, nullptr, read_cues, false, read_times, nullptr};
constexpr FormatWriter kWriter{TargetMarkup::kSami, nullptr, nullptr, nullptr, {}, false,
                               sami_output_times, "<br>", keep_caption};

/// The job of an output named "movie", its cue times shifted by `offset`
/// seconds.
struct MovieJob {
  explicit MovieJob(float offset) { settings.offset_seconds = offset; }
  Files files;
  ScriptInfo script;
  Settings settings;
  const OutputJob job{files, script, settings, "movie", "movie", ""};
};

/// What the stage makes of `source`: the captions of its timeline ("time
/// text"), or none when its cues are written as usual.
struct Outcome {
  std::optional<std::vector<std::string>> captions;
  TimelineCounts counts;
  /// What write_timeline tells: a caption held text.
  bool wrote_text = false;
};

Outcome run_stage(const Source& source, float offset = 0, const TimelineLimits& limits = {}) {
  MovieJob movie(offset);
  const OutputJob& job = movie.job;
  g_source = &source;
  Outcome outcome;
  const std::optional<TimelinePlan> plan = plan_timeline(kReader, kWriter, job, limits, &outcome.counts);
  if (plan) {
    outcome.captions.emplace();
    g_captions = &*outcome.captions;
    outcome.wrote_text = write_timeline(kReader, kWriter, job, *plan, limits, &outcome.counts);
  }
  return outcome;
}

struct Event {
  float start;
  float end;
  std::string text;
};

Source table_source(const std::vector<Event>& events) {
  return {events.size(), [&events](std::uint64_t i, float& start, float& end, std::string& text) {
            start = events[i].start;
            end = events[i].end;
            text = events[i].text;
          }};
}

TEST(timeline, cases) {
  using Captions = std::vector<std::string>;
  const struct Case {
    const char* name;
    float offset;
    std::vector<Event> events;
    std::optional<Captions> captions;  // none: written as usual
  } cases[] = {
      {"two overlapping", 0, {{1000, 4000, "A"}, {2000, 5000, "B"}},
       Captions{"1000 A", "2000 A<br>B", "4000 B", "5000 "}},
      {"touching, not overlapping", 0, {{1000, 2000, "A"}, {2000, 3000, "B"}}, std::nullopt},
      {"three at once", 0, {{1000, 6000, "A"}, {2000, 4000, "B"}, {3000, 5000, "C"}},
       Captions{"1000 A", "2000 A<br>B", "3000 A<br>B<br>C", "4000 A<br>C", "5000 A", "6000 "}},
      {"out of order, apart", 0, {{3000, 4000, "B"}, {1000, 2000, "A"}}, std::nullopt},
      // Texts join in file order, whatever the order of the starts.
      {"out of order, overlapping", 0, {{5000, 7000, "C"}, {1000, 3000, "A"}, {2000, 6000, "B"}},
       Captions{"1000 A", "2000 A<br>B", "3000 B", "5000 C<br>B", "6000 C", "7000 "}},
      // Shifted 2 s back: the first ends before 0 and is left out, the
      // second starts at 0; the one without length overlaps it and is left
      // out too.
      {"zero length and negative", -2, {{1000, 1500, "gone"}, {1500, 3000, "B"}, {2500, 2500, "Z"}},
       Captions{"0 B", "1000 "}},
      {"overlaps among cues left out", -5, {{1000, 2000, "A"}, {1500, 3000, "B"}, {6000, 7000, "C"}},
       std::nullopt},
      {"equal starts", 0, {{1000, 3000, "A"}, {1000, 2000, "B"}},
       Captions{"1000 A<br>B", "2000 A", "3000 "}},
      // The second starts at the end of the first, which has no length.
      {"equal starts, the first without length", 0, {{1000, 1000, "Z"}, {1000, 3000, "A"}},
       std::nullopt},
      {"empty texts", 0, {{1000, 3000, ""}, {2000, 4000, "B"}},
       Captions{"1000 ", "2000 B", "3000 B", "4000 "}},
      // Texts that SAMI shows as nothing: the timeline wrote no cue.
      {"texts that show nothing", 0, {{1000, 3000, ""}, {2000, 4000, "{\\pos(1,2)}{\\p1}m 0 0 l 9 9"}},
       Captions{"1000 ", "2000 ", "3000 ", "4000 "}},
      {"texts translated one by one", 0, {{1000, 3000, "{\\i1}Hi{\\i0}"}, {2000, 3000, "{\\k20} Ka{\\k30}ra"}},
       Captions{"1000 <i>Hi</i>", "2000 <i>Hi</i><br>Kara", "3000 "}},
      {"the output's times", 2.5f, {{1000, 4000, "A"}, {2000, 5000, "B"}},
       Captions{"3500 A", "4500 A<br>B", "6500 B", "7500 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run_stage(table_source(c.events), c.offset);
    EXPECT_EQ(c.captions, outcome.captions);
    // The timeline wrote a cue when one of its captions holds text.
    if (c.captions) {
      const bool text = std::any_of(c.captions->begin(), c.captions->end(),
                                    [](const std::string& caption) { return !caption.ends_with(' '); });
      EXPECT_EQ(text, outcome.wrote_text);
    }
  }
}

/// The timeline of `source` found the plain way, holding every cue: the
/// cues sorted by start and place, and a caption at each start and end.
std::vector<std::string> plain_timeline(const Source& source) {
  std::vector<Event> cues;
  std::vector<float> times;
  std::string text;
  for (std::uint64_t i = 0; i < source.count; ++i) {
    Event event{};
    source.make(i, event.start, event.end, text);
    event.text = text;
    if (event.end > 0 && event.end > event.start) {
      event.start = std::max(event.start, 0.0f);
      times.push_back(event.start);
      times.push_back(event.end);
    }
    cues.push_back(event);
  }
  std::vector<std::uint64_t> order(cues.size());
  for (std::uint64_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint64_t a, std::uint64_t b) { return cues[a].start < cues[b].start; });
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  std::vector<std::string> captions;
  std::map<std::uint64_t, const Event*> shown;  // by place in file order
  std::multimap<float, std::uint64_t> ends;
  std::size_t next = 0;
  for (const float time : times) {
    while (!ends.empty() && ends.begin()->first <= time) {
      shown.erase(ends.begin()->second);
      ends.erase(ends.begin());
    }
    for (; next < order.size() && cues[order[next]].start <= time; ++next) {
      const Event& cue = cues[order[next]];
      if (!(cue.end > 0 && cue.end > cue.start)) continue;
      shown[order[next]] = &cue;
      ends.emplace(cue.end, order[next]);
    }
    std::string caption;
    for (const auto& [place, cue] : shown) {
      if (cue->text.empty()) continue;
      caption += (caption.empty() ? "" : "<br>") + cue->text;
    }
    captions.push_back(number_text(time) + " " + caption);
  }
  return captions;
}

/// `count` cues of 250 ms, their starts 100 ms apart in start order (three
/// on screen at once), in the file order that `slot` gives: the cue at
/// place i starts in slot slot(i).
Source spread_source(std::uint64_t count, std::function<std::uint64_t(std::uint64_t)> slot) {
  return {count, [slot](std::uint64_t i, float& start, float& end, std::string& text) {
            start = static_cast<float>(slot(i) * 100);
            end = start + 250;
            text = "E" + std::to_string(i);
          }};
}

// A script far out of start order, larger than any window the passes hold:
// its cues come in start order all the same, over several passes, and the
// passes hold no more than their limits let them.
TEST(timeline, start_order_of_a_script_far_out_of_it) {
  constexpr std::uint64_t kCount = 100000;
  const TimelineLimits limits;
  ASSERT_GT(kCount, limits.window);
  ASSERT_GT(kCount, limits.times_window);
  // Each cue 7,919 slots on from the one before it in the file.
  const Source source = spread_source(kCount, [](std::uint64_t i) { return i * 7919 % kCount; });
  const Outcome outcome = run_stage(source, 0, limits);
  ASSERT_TRUE(outcome.captions);
  EXPECT_EQ(plain_timeline(source), *outcome.captions);
  EXPECT_GT(outcome.counts.passes, kCount / limits.window);
  EXPECT_LE(outcome.counts.passes, kCount / limits.window + 3);
  EXPECT_LE(outcome.counts.most_held, limits.window);
  EXPECT_LE(outcome.counts.most_bytes, limits.window_bytes);
  EXPECT_EQ(3u, outcome.counts.most_on_screen);

  // Limits far smaller than the script: the texts outgrow the bytes a pass
  // may hold first, and the texts held are moved together over and over.
  const TimelineLimits small{3, 7, 5, 16};
  const Source shuffled = spread_source(3000, [](std::uint64_t i) { return i * 1237 % 3000; });
  const Outcome small_outcome = run_stage(shuffled, 0, small);
  ASSERT_TRUE(small_outcome.captions);
  EXPECT_EQ(plain_timeline(shuffled), *small_outcome.captions);
  EXPECT_LE(small_outcome.counts.most_held, small.window);
  EXPECT_LE(small_outcome.counts.most_bytes, small.window_bytes);
}

// A script nearly in start order (each cue at most 40 places from its own)
// takes one pass over its times and one over its cues, holding back only
// what its order needs; with a smaller reorder limit it takes the windows.
TEST(timeline, start_order_of_a_script_nearly_in_it) {
  // Blocks of 41 cues, each written last cue first.
  const auto slot = [](std::uint64_t i) { return i / 41 * 41 + 40 - i % 41; };
  const Source source = spread_source(20000, slot);
  const std::vector<std::string> expected = plain_timeline(source);

  const Outcome outcome = run_stage(source);
  ASSERT_TRUE(outcome.captions);
  EXPECT_EQ(expected, *outcome.captions);
  EXPECT_EQ(2u, outcome.counts.passes);
  EXPECT_EQ(40u, outcome.counts.most_held);

  TimelineLimits limits;
  limits.reorder = 20;
  limits.window = 1000;
  const Outcome windows = run_stage(source, 0, limits);
  ASSERT_TRUE(windows.captions);
  EXPECT_EQ(expected, *windows.captions);
  EXPECT_GT(windows.counts.passes, 20u);

  // In start order: nothing is held back.
  const Source in_order = spread_source(20000, [](std::uint64_t i) { return i; });
  const Outcome straight = run_stage(in_order);
  ASSERT_TRUE(straight.captions);
  EXPECT_EQ(plain_timeline(in_order), *straight.captions);
  EXPECT_EQ(2u, straight.counts.passes);
  EXPECT_EQ(0u, straight.counts.most_held);
}

// What is held stays within the windows and the cues on screen, however
// long the script: 300,000 cues of two runs, each over the whole film, two
// cues on screen at once.
TEST(timeline, memory_stays_bounded) {
  constexpr std::uint64_t kCount = 300000;
  constexpr std::uint64_t kHalf = kCount / 2;
  const Source source{kCount, [](std::uint64_t i, float& start, float& end, std::string& text) {
                        start = static_cast<float>((i % kHalf) * 30 + (i < kHalf ? 0 : 10));
                        end = start + (i < kHalf ? 20 : 25);
                        text = i < kHalf ? "dialogue" : "sign";
                      }};
  const TimelineLimits limits;
  const Outcome outcome = run_stage(source, 0, limits);
  ASSERT_TRUE(outcome.captions);
  EXPECT_EQ(4 * kHalf, outcome.captions->size());
  EXPECT_EQ("10 dialogue<br>sign", (*outcome.captions)[1]);
  EXPECT_EQ("35 dialogue", (*outcome.captions)[4]);
  EXPECT_LE(outcome.counts.most_held, limits.window);
  EXPECT_LE(outcome.counts.most_bytes, limits.window_bytes);
  EXPECT_EQ(2u, outcome.counts.most_on_screen);
}

// An output that lists its cues in start order and shows them together
// (SubRip, WebVTT) takes each cue as read, sorted by its start as the
// output times it; a script in start order, overlapping or not, is written
// as usual.
std::vector<std::string>* g_cues = nullptr;
bool keep_cue(const OutputJob&, const Cue& cue) {
  g_cues->push_back(number_text(cue.start) + "-" + number_text(cue.end) + " " + std::string(cue.text));
  return true;
}
constexpr FormatWriter kListingWriter{TargetMarkup::kSsa, nullptr, keep_cue, nullptr, {}, true,
                                      sami_output_times, {}, nullptr, true};

std::optional<std::vector<std::string>> in_start_order(const Source& source, float offset,
                                                       const TimelineLimits& limits,
                                                       TimelineCounts* counts = nullptr) {
  MovieJob movie(offset);
  const OutputJob& job = movie.job;
  g_source = &source;
  const std::optional<TimelinePlan> plan = plan_start_order(kReader, kListingWriter, job, limits, counts);
  if (!plan) return std::nullopt;
  std::vector<std::string> cues;
  g_cues = &cues;
  EXPECT_TRUE(write_in_start_order(kReader, kListingWriter, job, *plan, limits, counts));
  return cues;
}

TEST(timeline, cues_listed_in_start_order) {
  using Cues = std::vector<std::string>;
  TimelineLimits small;
  small.reorder = 2;
  small.window = 2;
  const struct Case {
    const char* name;
    float offset;
    TimelineLimits limits;
    std::vector<Event> events;
    std::optional<Cues> cues;  // none: written as usual
  } cases[] = {
      {"in order, overlapping", 0, {}, {{1000, 4000, "A"}, {2000, 5000, "B"}}, std::nullopt},
      {"same start, in file order", 0, {}, {{1000, 4000, "A"}, {1000, 2000, "B"}}, std::nullopt},
      {"one late", 0, {}, {{3000, 4000, "C"}, {1000, 2000, "A"}, {2000, 5000, "B"}},
       Cues{"1000-2000 A", "2000-5000 B", "3000-4000 C"}},
      {"far out of order, in windows", 0, small,
       {{5000, 6000, "E"}, {4000, 4500, "D"}, {3000, 3500, "C"}, {2000, 2500, "B"},
        {1000, 1500, "A"}},
       Cues{"1000-1500 A", "2000-2500 B", "3000-3500 C", "4000-4500 D", "5000-6000 E"}},
      // Times are handed on as read: the writer shifts them. A cue that ends
      // before the video's start never shows; those that start before it
      // all start there, in file order.
      {"shifted", -2.5f, {}, {{3000, 4000, "C"}, {2000, 3000, "B"}, {1000, 2000, "A"}, {500, 6000, "Z"}},
       Cues{"2000-3000 B", "500-6000 Z", "3000-4000 C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Source source = table_source(c.events);
    TimelineCounts counts;
    EXPECT_EQ(c.cues, in_start_order(source, c.offset, c.limits, &counts));
    if (c.cues) {
      EXPECT_LE(counts.most_held, c.limits.window);
    }
  }
}

}  // namespace
}  // namespace qs
