#pragma once
/// The timeline of an output that shows one caption at a time (SAMI,
/// RealText), for a script whose cues may be on screen together (SSA: a
/// karaoke line beside its translation, a sign beside the dialogue).
///
/// Such an output would let each cue wipe the one before it. Where one cue
/// starts before the end of another that starts before it (or at the same
/// time, earlier in the file), the output is written as a timeline instead:
/// one caption at every distinct start and end, holding the texts of every
/// cue then on screen, in file order, joined by the output's break. A cue
/// whose end, as the output times it, is at or before 0 is left out, and a
/// start below 0 is taken as 0; a cue without length (its end at or before
/// its start) is left out too. Where no cue overlaps another, the output is
/// written cue by cue in file order, as it always is.
///
/// Finding the start order reads the input again rather than holding it: a
/// script in start order, or nearly (each cue at most a few thousand places
/// late), takes one pass over its times and one over its cues; one far out
/// of order takes passes that each bring the next window of cues, in start
/// order, from the whole input. What is held is bounded by those windows
/// and by the cues on screen at once.
#include <cstddef>
#include <optional>

#include "formats/format_table.h"

namespace qs {

/// The most the passes hold at once.
struct TimelineLimits {
  /// The cues a pass holds back to bring a script that is nearly in start
  /// order into it.
  std::size_t reorder = 4096;
  /// The times of cues a pass that looks for an overlap holds, in a script
  /// far out of start order.
  std::size_t times_window = 32768;
  /// The cues, with their texts, a pass brings in start order from a
  /// script far out of it, and the bytes of those texts (a cue longer than
  /// that alone is still brought).
  std::size_t window = 32768;
  std::size_t window_bytes = 2 << 20;
};

/// What the passes over the input found: the cues overlap, and how far out
/// of start order they lie.
struct TimelinePlan {
  /// The cues held back at most that bring them into start order in one
  /// pass; none when they are farther out of order than the limit.
  std::optional<std::size_t> reorder;
};

/// What the stage did, as tests look at it.
struct TimelineCounts {
  std::size_t passes = 0;        // passes over the input
  std::size_t most_held = 0;     // cues held back from one cue to the next
  std::size_t most_bytes = 0;    // bytes of their texts
  std::size_t most_on_screen = 0;
};

/// Whether the cues that `reader` reads overlap, as `writer` times them:
/// the plan of their timeline, or none when no cue overlaps another (the
/// output is then written cue by cue, as usual). Reads the times only, in
/// one pass, or in more for a script far out of start order.
std::optional<TimelinePlan> plan_timeline(const FormatReader& reader, const FormatWriter& writer,
                                          const OutputJob& job, const TimelineLimits& limits = {},
                                          TimelineCounts* counts = nullptr);

/// For an output whose file lists its cues in start order (SubRip, WebVTT),
/// which may show several at once: whether the cues that `reader` reads
/// start in order as `writer` times them. None when they do (the output is
/// written cue by cue, as usual); otherwise the plan of the passes that
/// bring them into it. Reads the times only, in one pass.
std::optional<TimelinePlan> plan_start_order(const FormatReader& reader, const FormatWriter& writer,
                                             const OutputJob& job, const TimelineLimits& limits = {},
                                             TimelineCounts* counts = nullptr);

/// Writes the cues that `reader` reads through `writer`'s write_cue in
/// start order (cues that start together in file order), in the passes of
/// `plan`, each as it was read: the writer shifts and settles its times as
/// it does for any cue. True when a cue gave a line, as write_cue's.
bool write_in_start_order(const FormatReader& reader, const FormatWriter& writer,
                          const OutputJob& job, const TimelinePlan& plan,
                          const TimelineLimits& limits = {}, TimelineCounts* counts = nullptr);

/// Writes the timeline of the cues that `reader` reads through `writer`'s
/// write_timeline_line, between the output's header and trailer. True when
/// a caption of it holds text, as write_cue's: the output got a cue.
bool write_timeline(const FormatReader& reader, const FormatWriter& writer, const OutputJob& job,
                    const TimelinePlan& plan, const TimelineLimits& limits = {},
                    TimelineCounts* counts = nullptr);

}  // namespace qs
