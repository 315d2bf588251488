// The JACOsub writer: a block of "#" comment lines and the #TIMERES and
// #SHIFT directives, then one event line per caption.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/date.h"
#include "common/number.h"
#include "common/program.h"
#include "formats/cue_text.h"
#include "formats/jacosub/jacosub.h"
#include "formats/output_files.h"
#include "translate/translate.h"

namespace qs {

namespace {

/// Room for an event time: a clock text, or a clock text's part up to its
/// point followed by the units "%02.0f" writes (fewer than 400 digits).
constexpr std::size_t kEventTimeRoom = kClockTextRoom + 400;

/// The milliseconds past the whole second of a time today's way: those of
/// the time itself, truncated, past the whole seconds of its 32-bit seconds
/// value (within 0 to 999).
double milliseconds_past_second(float milliseconds) {
  if (!std::isfinite(milliseconds) || milliseconds <= 0) return 0;
  const float whole_seconds = std::trunc(milliseconds / 1000);
  const double past = std::floor(static_cast<double>(milliseconds)) -
                      static_cast<double>(whole_seconds) * 1000.0;
  return std::clamp(past, 0.0, 999.0);
}

/// The fraction of a time that is not a whole number of milliseconds (so
/// below 2^23 ms), in `time_res` units: the fraction that the number text
/// of its seconds shows, as the clock text takes its hundredths from it,
/// truncated to whole units. Where that text has rounded up to the next
/// whole second, the milliseconds of the time itself.
double units_past_second(float milliseconds, float time_res) {
  const float seconds = milliseconds / 1000;
  if (!(seconds > 0)) return 0;
  const float whole_seconds = std::trunc(seconds);
  // The number text's value: `digits` times 10^-places (places from 3 on,
  // since the seconds are below 10^4).
  const SevenDigits shown = seven_digits(seconds);
  const int places = 6 - shown.exponent;
  const auto whole = static_cast<std::uint64_t>(whole_seconds);
  if (places <= 19) {
    std::uint64_t unit = 1;
    for (int i = 0; i < places; ++i) unit *= 10;
    const std::uint64_t past = shown.digits - whole * unit;  // the digits after the point
    if (past >= unit) return std::floor(milliseconds_past_second(milliseconds) * time_res / 1000.0);
    if (time_res <= 4294967295.0f) {
      return static_cast<double>(past * static_cast<std::uint64_t>(time_res) / unit);
    }
    return std::floor(static_cast<double>(past) / static_cast<double>(unit) * time_res);
  }
  // A time of far below a millisecond (the whole seconds are 0).
  return std::floor(static_cast<double>(shown.digits) * std::pow(10.0, -places) * time_res);
}

/// The event time of `milliseconds` for a "#TIMERES" of `time_res`, written
/// into `room` (kEventTimeRoom bytes).
///
/// Readers take the fraction of a time in #TIMERES units, so with a positive
/// whole resolution other than 100 the fraction is written as the whole
/// number of those units (at least two digits). Hours, minutes and seconds
/// are those of the clock text, and so is the fraction: a whole number of
/// milliseconds is split exactly, any other time gives the units of the
/// fraction its seconds' number text shows (units_past_second). A
/// resolution of 100, or one that is negative or has a fraction, keeps the
/// clock text's hundredths.
std::string_view jacosub_time(char* room, float milliseconds, float time_res) {
  const std::string_view clock(room, clock_text_into(milliseconds, room));
  if (time_res == 100 || !(time_res > 0) || !std::isfinite(time_res) ||
      time_res != std::trunc(time_res)) {
    return clock;
  }
  const std::size_t point = clock.rfind('.');
  if (point == std::string_view::npos) return clock;

  double units = 0;
  if (!std::isfinite(milliseconds) || milliseconds <= 0) {
    // written as the start of the clip
  } else if (milliseconds == std::trunc(milliseconds)) {
    units = std::floor(std::fmod(static_cast<double>(milliseconds), 1000.0) *
                       static_cast<double>(time_res) / 1000.0);
  } else {
    units = units_past_second(milliseconds, time_res);
  }
  char* const after_point = room + point + 1;
  if (units < 1e15) {
    // A whole number that a 64-bit integer holds exactly: its digits, at
    // least two, as "%02.0f" writes them.
    const auto whole = static_cast<std::uint64_t>(units);
    char* digits = after_point;
    if (whole < 10) *digits++ = '0';
    const char* const end = std::to_chars(digits, after_point + 20, whole).ptr;
    return {room, static_cast<std::size_t>(end - room)};
  }
  const int written = std::snprintf(after_point, 400, "%02.0f", units);
  return {room, point + 1 + static_cast<std::size_t>(written < 400 ? written : 399)};
}

}  // namespace

void write_jacosub_header(const OutputJob& job) {
  const ScriptInfo& script = job.script;
  const std::string_view author = credited_author(script);
  job.files.create_output(channel::kOutput, staged_output_path(job));
  OutputFile& out = job.files.output(channel::kOutput);

  out.write_line("# JACOsub script file");
  out.write_line({"# Converted by ", kProgramBanner});
  out.write_line({"# Title: ", script.title});
  out.write_line({"# Original Script: ", author});
  out.write_line({"# Timing/Script: ", author});
  out.write_line({"# Editing: ", author});
  out.write_line("");
  out.write_line("# This is a free fan subtitle. You may use this script only in accordance");
  out.write_line("# with U.S. copyright regulations. This means if the title has been licensed");
  out.write_line("# for release in the U.S., you may ONLY use this script for PERSONAL viewing");
  out.write_line("# and MAY NOT distribute material using this script or translation. Neither");
  out.write_line("# Wrenfeather nor the converter that created this file will be held");
  out.write_line("# accountable for anyone's use or abuse of this script. It is intended for");
  out.write_line("# personal private use only and the actions of third parties are their");
  out.write_line("# OWN responsibility.");
  out.write_line("");
  out.write_line({"# Date: ", today_text()});
  out.write_line("");
  out.write_line({"#TIMERES ", number_text(job.settings.jacosub_time_res)});
  out.write_line({"#SHIFT ", number_text(job.settings.jacosub_shift)});
  out.write_line("");
}

bool write_jacosub_cue(const OutputJob& job, const Cue& cue) {
  static Text text;
  float start = 0;
  float end = 0;
  if (!prepare_timed_cue(cue, TargetMarkup::kPlain, job.script, text, start, end)) return false;
  // The shift is a directive for the reader; the times are written unshifted.
  // The two times and the fields between them are made in the output's own
  // buffer.
  const float time_res = job.settings.jacosub_time_res;
  OutputFile& out = job.files.output(channel::kOutput);
  char* const room = out.room(2 * kEventTimeRoom + 8);
  char* at = room + jacosub_time(room, start, time_res).size();
  *at++ = ' ';
  at += jacosub_time(at, end, time_res).size();
  constexpr std::string_view kFields = " D0 {} ";
  std::memcpy(at, kFields.data(), kFields.size());
  out.wrote(static_cast<std::size_t>(at + kFields.size() - room));
  out.write_line(text);
  return true;
}

void write_jacosub_trailer(const OutputJob& job) {
  job.files.close_output(channel::kOutput);
  rename_staged_outputs(job, kJacosubOutputFiles);
}

bool recognises_jacosub(std::string_view lowered_line) {
  return !lowered_line.empty() && lowered_line.front() == '#';
}

}  // namespace qs
