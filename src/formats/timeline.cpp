// The timeline of an output that shows one caption at a time: the survey of
// the cues' times, the passes that bring the cues in start order, and the
// sweep that writes a caption at each start and end.
#include "formats/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "formats/cue_text.h"

namespace qs {

namespace {

constexpr float kNever = std::numeric_limits<float>::infinity();

/// The texts a pass holds lie within 32-bit places.
constexpr std::size_t kMostWindowBytes = std::size_t{1} << 30;

/// A cue as the timeline takes it: its times as the output writes them (a
/// start below 0 taken as 0), its place in file order, and its times as
/// read (for an output that writes the cues themselves in start order).
struct Placed {
  float start;
  float end;
  std::uint64_t index;
  float cue_start;
  float cue_end;
};

/// Start order: by start, then by place in file order.
bool starts_before(const Placed& a, const Placed& b) {
  return a.start < b.start || (a.start == b.start && a.index < b.index);
}
bool starts_after(const Placed& a, const Placed& b) { return starts_before(b, a); }

/// Places the cue at `index` as `writer` times it. False for a cue that
/// takes no part in the timeline: one whose end is at or before 0, which
/// never shows.
bool place(const FormatWriter& writer, const OutputJob& job, const Cue& cue, std::uint64_t index,
           Placed& placed) {
  const OutputTimes times = writer.output_times(job, cue);
  if (!(times.end > 0) || std::isnan(times.start)) return false;
  placed = {times.start < 0 ? 0.0f : times.start, times.end, index, cue.start, cue.end};
  return true;
}

/// Takes cues in start order and tells whether one starts before the end
/// of a cue before it.
class OverlapTest {
 public:
  void see(const Placed& cue) {
    if (cue.start < latest_end_) found_ = true;
    latest_end_ = std::max(latest_end_, cue.end);
  }
  bool found() const { return found_; }

 private:
  float latest_end_ = -kNever;
  bool found_ = false;
};

/// The next window of cue times in start order: the first `capacity` of
/// those after a given cue, found over one pass.
class TimesWindow {
 public:
  explicit TimesWindow(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {
    held_.reserve(std::min<std::size_t>(capacity_, 4096));
  }

  /// A new pass, for the cues that start after `after` (all, when none).
  void start(const std::optional<Placed>& after) {
    after_ = after;
    held_.clear();
    complete_ = true;
  }

  void see(const Placed& cue) {
    if (after_ && !starts_after(cue, *after_)) return;
    if (held_.size() < capacity_) {
      held_.push_back(cue);
      std::push_heap(held_.begin(), held_.end(), starts_before);
      return;
    }
    // A cue is left for a later pass: this one or the latest held.
    complete_ = false;
    if (!starts_before(cue, held_.front())) return;
    std::pop_heap(held_.begin(), held_.end(), starts_before);
    held_.back() = cue;
    std::push_heap(held_.begin(), held_.end(), starts_before);
  }

  /// Hands the window's cues to `test` in start order; `last` becomes the
  /// latest of them.
  void release(OverlapTest& test, std::optional<Placed>& last) {
    std::sort_heap(held_.begin(), held_.end(), starts_before);
    for (const Placed& cue : held_) test.see(cue);
    if (!held_.empty()) last = held_.back();
  }

  /// No cue after the window was left for a later pass.
  bool complete() const { return complete_; }

 private:
  std::size_t capacity_;
  std::optional<Placed> after_;
  std::vector<Placed> held_;  // a heap, latest first
  bool complete_ = true;
};

/// The pass over the cues' times that finds whether they overlap. It holds
/// back up to `reorder` cues, releasing the first of them in start order as
/// each further cue comes: where the released cues come in start order, so
/// do all the cues, each at most that many places late, and the overlap
/// test has seen them in that order. Beside that it finds the first window
/// of times in start order, for a script farther out of it.
class TimesPass final : public CueSink {
 public:
  TimesPass(const FormatWriter& writer, const OutputJob& job, const TimelineLimits& limits,
            TimesWindow& window, bool with_reorder)
      : writer_(writer), job_(job), window_(window), reorder_(limits.reorder),
        in_reach_(with_reorder) {}

  void put(const Cue& cue) override {
    Placed placed{};
    if (!place(writer_, job_, cue, index_++, placed)) return;
    window_.see(placed);
    if (!in_reach_) return;
    held_.push_back({placed, placed_++});
    std::push_heap(held_.begin(), held_.end(), later);
    if (held_.size() > reorder_) release();
  }

  void finish() {
    while (in_reach_ && !held_.empty()) release();
  }

  /// Whether every cue is at most `reorder` places late in start order.
  bool in_reach() const { return in_reach_; }
  /// Whether a cue starts before one that comes before it in file order.
  bool out_of_order() const { return !in_reach_ || most_late_ > 0; }
  bool overlap() const { return test_.found(); }
  /// The most places a cue is late, when in reach.
  std::size_t most_late() const { return most_late_; }

 private:
  struct Held {
    Placed cue;
    std::uint64_t place;  // among the cues placed
  };
  static bool later(const Held& a, const Held& b) { return starts_before(b.cue, a.cue); }

  void release() {
    std::pop_heap(held_.begin(), held_.end(), later);
    const Held first = held_.back();
    held_.pop_back();
    if (released_ != 0 && starts_before(first.cue, last_)) {
      // A cue comes after a later one: out of reach.
      in_reach_ = false;
      held_.clear();
      held_.shrink_to_fit();
      return;
    }
    if (first.place > released_) {
      most_late_ = std::max(most_late_, static_cast<std::size_t>(first.place - released_));
    }
    ++released_;
    last_ = first.cue;
    test_.see(first.cue);
  }

  const FormatWriter& writer_;
  const OutputJob& job_;
  TimesWindow& window_;
  std::size_t reorder_;
  bool in_reach_;
  std::uint64_t index_ = 0;
  std::uint64_t placed_ = 0;
  std::vector<Held> held_;  // a heap, first in start order first
  std::uint64_t released_ = 0;
  Placed last_{};
  std::size_t most_late_ = 0;
  OverlapTest test_;
};

/// Where the passes over the cues hand them, in start order.
class StartOrderSink {
 public:
  /// The next cue in start order, with its text as its reader handed it.
  virtual void add(const Placed& cue, std::string_view text, Markup markup) = 0;

 protected:
  ~StartOrderSink() = default;
};

/// Writes the captions of the timeline from cues taken in start order: one
/// at every distinct start and end, holding the texts on screen.
class Sweep final : public StartOrderSink {
 public:
  Sweep(const FormatWriter& writer, const OutputJob& job, TimelineCounts* counts)
      : writer_(writer), job_(job), counts_(counts) {}

  void add(const Placed& cue, std::string_view text, Markup markup) override {
    // A cue without length shows nothing.
    if (!(cue.end > cue.start)) return;
    // Every cue that starts at the same time joins the same caption.
    if (pending_ && cue.start > pending_time_) {
      caption_at(pending_time_);
      pending_ = false;
    }
    if (!pending_) end_before(cue.start);

    std::size_t slot = 0;
    if (free_.empty()) {
      slot = shown_.size();
      shown_.emplace_back();
    } else {
      slot = free_.back();
      free_.pop_back();
    }
    Shown& shown = shown_[slot];
    shown.index = cue.index;
    Cue read;
    read.text = text;
    read.markup = markup;
    translated_cue_text(read, writer_.markup, job_.script, shown.text);
    ends_.emplace_back(cue.end, slot);
    std::push_heap(ends_.begin(), ends_.end(), std::greater<>());
    if (!shown.text.empty()) visible_.insert(visible_place(cue.index), slot);
    pending_ = true;
    pending_time_ = cue.start;
    if (counts_ != nullptr) counts_->most_on_screen = std::max(counts_->most_on_screen, ends_.size());
  }

  /// After the last cue: the captions of the ends still to come.
  void finish() {
    if (pending_) caption_at(pending_time_);
    pending_ = false;
    end_before(kNever);
  }

  /// Whether a caption written holds text.
  bool wrote_text() const { return wrote_text_; }

 private:
  struct Shown {
    std::uint64_t index = 0;
    Text text;  // in the output's markup
  };

  /// Where the slot of the cue at `index` stands, or would, among the
  /// visible ones.
  std::vector<std::size_t>::iterator visible_place(std::uint64_t index) {
    return std::lower_bound(visible_.begin(), visible_.end(), index,
                            [this](std::size_t slot, std::uint64_t at) { return shown_[slot].index < at; });
  }

  /// The captions of the ends before `time`.
  void end_before(float time) {
    while (!ends_.empty() && ends_.front().first < time) caption_at(ends_.front().first);
  }

  /// Takes off the cues that end at or before `time`, and writes the
  /// caption that shows from then on.
  void caption_at(float time) {
    while (!ends_.empty() && ends_.front().first <= time) {
      std::pop_heap(ends_.begin(), ends_.end(), std::greater<>());
      const std::size_t slot = ends_.back().second;
      ends_.pop_back();
      if (!shown_[slot].text.empty()) visible_.erase(visible_place(shown_[slot].index));
      free_.push_back(slot);
    }
    caption_.clear();
    for (const std::size_t slot : visible_) {
      if (!caption_.empty()) caption_.append(writer_.timeline_break);
      caption_.append(shown_[slot].text);
    }
    if (writer_.write_timeline_line(job_, time, caption_)) wrote_text_ = true;
  }

  const FormatWriter& writer_;
  const OutputJob& job_;
  TimelineCounts* counts_;
  std::vector<Shown> shown_;  // slots, reused
  std::vector<std::size_t> free_;
  std::vector<std::pair<float, std::size_t>> ends_;  // a heap, earliest end first
  std::vector<std::size_t> visible_;  // the slots with a text, in file order
  bool pending_ = false;  // a caption at pending_time_ is still to be written
  float pending_time_ = 0;
  Text caption_;
  bool wrote_text_ = false;
};

/// Writes each cue taken in start order as the output writes any cue.
class CueWriter final : public StartOrderSink {
 public:
  CueWriter(const FormatWriter& writer, const OutputJob& job) : sink_(writer, job) {}

  void add(const Placed& placed, std::string_view text, Markup markup) override {
    Cue cue;
    cue.start = placed.cue_start;
    cue.end = placed.cue_end;
    cue.end_given = true;
    cue.text = text;
    cue.markup = markup;
    sink_.put(cue);
  }
  bool wrote_cue() const { return sink_.wrote_cue(); }

 private:
  WritingSink sink_;
};

/// The cues a pass holds, with their texts: kept from pass to pass, so that
/// their room is taken once.
struct HeldCues {
  struct Held {
    Placed cue;
    std::uint32_t at;  // the text, in `texts`
    std::uint32_t size;
    Markup markup;
  };
  std::vector<Held> cues;
  /// The texts, one after another; gaps are left by the cues no longer held
  /// until the texts still held are moved together.
  Text texts;
  std::size_t bytes = 0;  // of the texts held
};

/// One pass over the cues that hands the sink, in start order, those after
/// a given cue: all of them, where the script is within reach of its start
/// order (`reorder`, the first pass only), or as many as the limits let it
/// hold. A cue that a pass cannot hold is left, with every later one in
/// start order, for the next pass.
class CuePass final : public CueSink {
 public:
  CuePass(const FormatWriter& writer, const OutputJob& job, const TimelineLimits& limits,
          StartOrderSink& sweep, HeldCues& held, const std::optional<Placed>& after,
          const std::optional<std::size_t>& reorder, TimelineCounts* counts)
      : writer_(writer), job_(job), sweep_(sweep), held_(held.cues), store_(held), after_(after),
        reorder_(reorder), window_(std::max<std::size_t>(limits.window, 1)),
        window_bytes_(std::min<std::size_t>(limits.window_bytes, kMostWindowBytes)),
        counts_(counts) {
    held_.clear();
    if (held_.capacity() <= window_) held_.reserve(window_ + 1);
    store_.texts.clear();
    store_.bytes = 0;
  }

  void put(const Cue& cue) override {
    Placed placed{};
    if (!place(writer_, job_, cue, index_++, placed)) return;
    if (after_ && !starts_after(placed, *after_)) return;
    if (bound_ && !starts_before(placed, *bound_)) {
      ++left_;
      return;
    }
    // A cue that would be released as soon as held goes straight on.
    if (reorder_ && held_.empty() && 1 + left_ > *reorder_) {
      release(placed, cue.text, cue.markup);
      return;
    }
    hold(placed, cue);
    for (;;) {
      if (reorder_ && !held_.empty() && held_.size() + left_ > *reorder_) {
        release_first();
      } else if (held_.size() > 1 && (held_.size() > window_ || store_.bytes > window_bytes_)) {
        leave_latest();
      } else {
        break;
      }
    }
    if (counts_ != nullptr) {
      counts_->most_held = std::max(counts_->most_held, held_.size());
      counts_->most_bytes = std::max(counts_->most_bytes, store_.bytes);
    }
  }

  /// Releases the cues still held, in start order. True when no cue was
  /// left for another pass; `last` becomes the latest cue released.
  bool finish(std::optional<Placed>& last) {
    std::sort(held_.begin(), held_.end(),
              [](const Held& a, const Held& b) { return starts_before(a.cue, b.cue); });
    for (const Held& held : held_) release(held.cue, text_of(held), held.markup);
    held_.clear();
    last = last_;
    return !bound_;
  }

 private:
  using Held = HeldCues::Held;

  /// The heap order: with reorder, the first in start order on top (it is
  /// released as cues come); without, the latest (it is left when the pass
  /// holds too many).
  auto heap_less() const {
    return [reorder = reorder_.has_value()](const Held& a, const Held& b) {
      return reorder ? starts_before(b.cue, a.cue) : starts_before(a.cue, b.cue);
    };
  }

  std::string_view text_of(const Held& held) const {
    return std::string_view(store_.texts).substr(held.at, held.size);
  }

  void hold(const Placed& placed, const Cue& cue) {
    // Room for the texts held (at most the limit, or one text beyond it)
    // and as many again: when it is full, the texts still held are moved
    // together, in the order they lie.
    Text& texts = store_.texts;
    const std::size_t room = 2 * window_bytes_ + 2 * kMaxTextLength;
    if (texts.capacity() < room) texts.reserve(room);
    if (texts.size() + cue.text.size() > room) {
      std::sort(held_.begin(), held_.end(), [](const Held& a, const Held& b) { return a.at < b.at; });
      std::size_t to = 0;
      for (Held& held : held_) {
        Text::traits_type::move(texts.data() + to, texts.data() + held.at, held.size);
        held.at = static_cast<std::uint32_t>(to);
        to += held.size;
      }
      texts.resize(to);
      std::make_heap(held_.begin(), held_.end(), heap_less());
    }
    held_.push_back({placed, static_cast<std::uint32_t>(texts.size()),
                     static_cast<std::uint32_t>(cue.text.size()), cue.markup});
    texts.append(cue.text);
    store_.bytes += cue.text.size();
    std::push_heap(held_.begin(), held_.end(), heap_less());
  }

  void release_first() {
    std::pop_heap(held_.begin(), held_.end(), heap_less());
    const Held first = held_.back();
    held_.pop_back();
    store_.bytes -= first.size;
    release(first.cue, text_of(first), first.markup);
  }

  /// Leaves the latest cue held, and every cue after it, for another pass.
  void leave_latest() {
    if (reorder_) {
      // The heap has the first on top: the latest is sought (this happens
      // only where the texts held outgrow the limit).
      const auto latest = std::max_element(
          held_.begin(), held_.end(),
          [](const Held& a, const Held& b) { return starts_before(a.cue, b.cue); });
      std::iter_swap(latest, held_.end() - 1);
    } else {
      std::pop_heap(held_.begin(), held_.end(), heap_less());
    }
    const Held latest = held_.back();
    held_.pop_back();
    if (reorder_) std::make_heap(held_.begin(), held_.end(), heap_less());
    store_.bytes -= latest.size;
    bound_ = latest.cue;
    ++left_;
  }

  void release(const Placed& cue, std::string_view text, Markup markup) {
    sweep_.add(cue, text, markup);
    last_ = cue;
  }

  const FormatWriter& writer_;
  const OutputJob& job_;
  StartOrderSink& sweep_;
  std::vector<Held>& held_;  // a heap (heap_less)
  HeldCues& store_;
  std::optional<Placed> after_;
  std::optional<std::size_t> reorder_;
  std::size_t window_;
  std::size_t window_bytes_;
  TimelineCounts* counts_;
  std::uint64_t index_ = 0;
  // The first cue left for another pass: every cue from it on is left too.
  std::optional<Placed> bound_;
  std::uint64_t left_ = 0;  // cues seen and left
  std::optional<Placed> last_;
};

void count_pass(TimelineCounts* counts) {
  if (counts != nullptr) ++counts->passes;
}

}  // namespace

std::optional<TimelinePlan> plan_start_order(const FormatReader& reader, const FormatWriter& writer,
                                             const OutputJob& job, const TimelineLimits& limits,
                                             TimelineCounts* counts) {
  // The times window is not needed: a script out of reach is out of order.
  TimesWindow window(1);
  window.start(std::nullopt);
  TimesPass survey(writer, job, limits, window, true);
  reader.read_cue_times(job.files, survey);
  count_pass(counts);
  survey.finish();
  if (!survey.out_of_order()) return std::nullopt;
  return TimelinePlan{survey.in_reach() ? std::optional<std::size_t>(survey.most_late()) : std::nullopt};
}

std::optional<TimelinePlan> plan_timeline(const FormatReader& reader, const FormatWriter& writer,
                                          const OutputJob& job, const TimelineLimits& limits,
                                          TimelineCounts* counts) {
  TimesWindow window(limits.times_window);
  window.start(std::nullopt);
  TimesPass survey(writer, job, limits, window, true);
  reader.read_cue_times(job.files, survey);
  count_pass(counts);
  survey.finish();
  if (survey.in_reach()) {
    if (!survey.overlap()) return std::nullopt;
    return TimelinePlan{survey.most_late()};
  }
  // Far out of start order: the windows of times, one after another, until
  // an overlap shows or the last window is seen.
  OverlapTest test;
  std::optional<Placed> last;
  for (;;) {
    window.release(test, last);
    if (test.found() || window.complete()) break;
    window.start(last);
    TimesPass pass(writer, job, limits, window, false);
    reader.read_cue_times(job.files, pass);
    count_pass(counts);
  }
  if (!test.found()) return std::nullopt;
  return TimelinePlan{std::nullopt};
}

namespace {

/// Hands `sink` every cue of `reader` in start order, in the passes `plan`
/// needs.
void pass_in_start_order(const FormatReader& reader, const FormatWriter& writer,
                         const OutputJob& job, const TimelinePlan& plan,
                         const TimelineLimits& limits, TimelineCounts* counts,
                         StartOrderSink& sweep) {
  HeldCues held;
  std::optional<Placed> after;
  std::optional<std::size_t> reorder = plan.reorder;
  for (;;) {
    CuePass pass(writer, job, limits, sweep, held, after, reorder, counts);
    // Only cues with times of their own (SSA events) are laid out on a
    // timeline; no reading setting applies to them.
    reader.read_cues(job.files, ReadingSettings{}, pass);
    count_pass(counts);
    if (pass.finish(after)) break;
    reorder.reset();
  }
}

}  // namespace

bool write_timeline(const FormatReader& reader, const FormatWriter& writer, const OutputJob& job,
                    const TimelinePlan& plan, const TimelineLimits& limits,
                    TimelineCounts* counts) {
  Sweep sweep(writer, job, counts);
  pass_in_start_order(reader, writer, job, plan, limits, counts, sweep);
  sweep.finish();
  return sweep.wrote_text();
}

bool write_in_start_order(const FormatReader& reader, const FormatWriter& writer,
                          const OutputJob& job, const TimelinePlan& plan,
                          const TimelineLimits& limits, TimelineCounts* counts) {
  CueWriter cues(writer, job);
  pass_in_start_order(reader, writer, job, plan, limits, counts, cues);
  return cues.wrote_cue();
}

}  // namespace qs
