// The JACOsub writer: a block of "#" comment lines and the #TIMERES and
// #SHIFT directives, then one event line per caption.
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

/// The event time of `milliseconds` for a "#TIMERES" of `time_res`, written
/// into `room` (kEventTimeRoom bytes).
///
/// Readers take the fraction of a time in #TIMERES units, so with a positive
/// whole resolution other than 100 the fraction is written as the whole
/// number of those units (at least two digits). Hours, minutes and seconds
/// are those of the clock text. A resolution of 100, or one that is negative
/// or has a fraction, keeps the clock text's hundredths.
std::string_view jacosub_time(char* room, float milliseconds, float time_res) {
  const std::string_view clock(room, clock_text_into(milliseconds, room));
  if (time_res == 100 || !(time_res > 0) || !std::isfinite(time_res) ||
      time_res != std::trunc(time_res)) {
    return clock;
  }
  const std::size_t point = clock.rfind('.');
  if (point == std::string_view::npos) return clock;

  // The milliseconds past the whole second that the clock text shows: from
  // 2^23 ms on the time is a whole number, split exactly as the clock text
  // splits it; below, the seconds are those of the 32-bit seconds value.
  double fraction_ms = 0;
  if (std::isfinite(milliseconds) && milliseconds >= 8388608.0f) {
    fraction_ms = std::fmod(static_cast<double>(milliseconds), 1000.0);
  } else if (std::isfinite(milliseconds) && milliseconds > 0) {
    const float whole_seconds = std::trunc(milliseconds / 1000);
    fraction_ms = std::floor(static_cast<double>(milliseconds)) -
                  static_cast<double>(whole_seconds) * 1000.0;
    if (fraction_ms < 0) fraction_ms = 0;
    if (fraction_ms > 999) fraction_ms = 999;
  }
  const double units = std::floor(fraction_ms * static_cast<double>(time_res) / 1000.0);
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

void write_jacosub_cue(const OutputJob& job, const Cue& cue) {
  static Text text;
  float start = 0;
  float end = 0;
  if (!prepare_timed_cue(cue, TargetMarkup::kPlain, job.script, text, start, end)) return;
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
}

void write_jacosub_trailer(const OutputJob& job) {
  job.files.close_output(channel::kOutput);
  rename_staged_output(job, ".js");
}

bool recognises_jacosub(std::string_view lowered_line) {
  return !lowered_line.empty() && lowered_line.front() == '#';
}

}  // namespace qs
