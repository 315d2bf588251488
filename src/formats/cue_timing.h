#pragma once
/// What the SubRip and WebVTT readers share: the timing line of a cue
/// ("00:00:01,500 --> 00:00:03,000"), the blank line that ends a block, and
/// the text of a cue gathered line by line, its size held within a text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "common/failure.h"
#include "common/text.h"
#include "formats/script.h"

namespace qs {

/// A cue's times in whole milliseconds, exactly as its timing line gives
/// them.
struct CueTimes {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

/// The two ways of writing a time. SubRip: "H:MM:SS,mmm", the hours of one
/// or more digits, "." for "," as well. WebVTT: "[HH:]MM:SS.mmm", the hours
/// optional, "." alone. In both, minutes and seconds have one or two digits
/// and the fraction one or more: fewer than three are a decimal fraction
/// (",5" is 500 ms), digits past the third are dropped.
enum class TimingStyle { kSrt, kWebVtt };

/// Reads a timing line: blanks and tabs, a time, "-->" (blanks and tabs
/// around it allowed), a time, then anything (coordinates, cue settings).
/// False, `times` unchanged, for any other line.
bool read_cue_timing(std::string_view line, TimingStyle style, CueTimes& times);

/// Hands a reader's cues on to `sink`, as given cues (each with its own
/// end) in the markup of SAMI captions: `(times, text)`, true to go on.
class CueHandOn {
 public:
  explicit CueHandOn(CueSink& sink) : sink_(sink) {
    cue_.end_given = true;
    cue_.markup = Markup::kSamiTags;
  }
  bool operator()(const CueTimes& times, std::string_view text) {
    // Whole milliseconds, made a float once.
    cue_.start = static_cast<float>(times.start);
    cue_.end = static_cast<float>(times.end);
    cue_.text = text;
    sink_.put(cue_);
    return true;
  }

 private:
  CueSink& sink_;
  Cue cue_;
};

/// What the header pass finds of the cues' times, cue by cue: the latest
/// end, and whether every cue starts at or after the start and the end of
/// each one before it. Both in the milliseconds the cues carry (floats),
/// as the outputs compare them.
class CueSequence {
 public:
  void see(const CueTimes& times) {
    const float start = static_cast<float>(times.start);
    const float end = static_cast<float>(times.end);
    if (start < latest_) in_sequence_ = false;
    latest_ = std::max({latest_, start, end});
    latest_end_ = any_ ? std::max(latest_end_, end) : end;
    any_ = true;
  }
  bool in_sequence() const { return in_sequence_; }
  /// The latest end of any cue; 0 without a cue.
  float latest_end() const { return latest_end_; }

 private:
  bool in_sequence_ = true;
  bool any_ = false;
  float latest_ = -std::numeric_limits<float>::infinity();
  float latest_end_ = 0;
};

/// `line` without the UTF-8 byte-order mark it begins with, if it does: a
/// file's first line holds it, and so does a line where two files were
/// joined into one.
inline std::string_view without_bom(std::string_view line) {
  if (line.size() >= 3 && line[0] == '\xEF' && line[1] == '\xBB' && line[2] == '\xBF') {
    line.remove_prefix(3);
  }
  return line;
}

/// True for a line of blanks and tabs alone, or an empty one.
inline bool is_blank_line(std::string_view line) {
  for (const char c : line) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

/// Whether `text`, a cue text in the HTML-like markup of SAMI captions,
/// shows anything: a byte outside its tags that is no blank, no tab and no
/// "&nbsp" (with or without its ";").
bool tagged_text_shows(std::string_view text);

/// A cue's text as a reader gathers it: its lines joined by "<br>", each
/// line written in pieces. A line that adds nothing is left out, "<br>"
/// and all. A text longer than a text can hold is failure 5, as an input
/// line of that length is.
///
/// `kKept`: the text itself is kept in `text()`; otherwise its size alone
/// is counted, for a pass that only needs to know it fits.
template <bool kKept>
class CueTextGatherer {
 public:
  void clear() {
    size_ = 0;
    if constexpr (kKept) text_.clear();
  }
  std::string_view text() const { return text_; }
  std::size_t size() const { return size_; }

  /// Begins a line: the "<br>" before it, when a line stands before it.
  void begin_line() {
    line_start_ = size_;
    if (size_ != 0) put("<br>");
    line_body_ = size_;
  }
  void put(std::string_view piece) {
    size_ += piece.size();
    if constexpr (kKept) text_.append(piece);
  }
  /// Ends a line: an empty one is taken back.
  void end_line() {
    if (size_ == line_body_) {
      size_ = line_start_;
      if constexpr (kKept) text_.resize(size_);
    }
    if (size_ > kMaxTextLength) throw Failure{failure::kBadArgument};
  }

 private:
  Text text_;
  std::size_t size_ = 0;
  std::size_t line_start_ = 0;
  std::size_t line_body_ = 0;
};

}  // namespace qs
