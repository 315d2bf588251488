// The RealText writer: the text stream that the SMIL presentation plays
// under the video. A window line, the font and centering of the whole text,
// then one time line per caption, each clearing the window before its text.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/number.h"
#include "formats/cue_text.h"
#include "formats/output_files.h"
#include "formats/realtext/realtext.h"

namespace qs {

namespace {

/// The number text of `seconds`, which is `ms` / 1000 + `offset_seconds`,
/// written into `room`. Whole milliseconds below 10^7 with no offset, the
/// usual times, are written from their digits: with an offset of 0 the sum
/// is the quotient itself.
std::string_view seconds_text(char* room, float ms, float seconds, float offset_seconds) {
  if (offset_seconds == 0 && ms >= 0 && ms < 1e7f && ms == std::trunc(ms)) {
    return {room, thousandths_text_into(static_cast<std::uint32_t>(ms), room)};
  }
  return {room, number_text_into(seconds, room)};
}

/// The last caption of a SAMI script lasts five seconds.
constexpr float kLastCaptionMs = 5000;

/// The length of the presentation, in seconds: the end of the last event
/// at the script's speed, shifted by the offset; or, where the script gives
/// only the start of its last caption (SAMI), the end of that caption (its
/// start, five seconds later when it shows text), shifted by the offset, so
/// that the window stays open while the last caption shows.
Text duration_text(const OutputJob& job) {
  const ScriptInfo& script = job.script;
  if (script.last_event_end) {
    float duration = *script.last_event_end;
    if (script.timer_factor && *script.timer_factor > 0) {
      duration = std::trunc(duration * *script.timer_factor);
    }
    duration = duration / 1000;
    duration = duration + job.settings.offset_seconds;
    return number_text(duration);
  }
  if (script.last_caption_start) {
    float end = *script.last_caption_start;
    if (script.last_caption_shows_text) end = end + kLastCaptionMs;
    float duration = end / 1000;
    duration = duration + job.settings.offset_seconds;
    return number_text(duration);
  }
  return {};
}

/// `cue`'s start and end (0 where the script gives none) in milliseconds at
/// the script's speed. compat: times are scaled by the script's Timer,
/// truncated to whole milliseconds.
OutputTimes scaled_times(const OutputJob& job, const Cue& cue) {
  OutputTimes times{cue.start, cue.end_given ? cue.end : 0};
  const std::optional<float> timer = job.script.timer_factor;
  if (timer && *timer > 0) {
    times.start = std::trunc(times.start * *timer);
    times.end = std::trunc(times.end * *timer);
  }
  return times;
}

}  // namespace

void write_realtext_header(const OutputJob& job) {
  // Every name is checked before either file is created.
  const OutputFileName& captions = kRealTextOutputFiles[1];
  job.files.check_new_output(staged_output_path(job, kRealTextOutputFiles[0]));
  job.files.check_new_output(staged_output_path(job, captions));
  job.files.check_final_output(final_output_path(job, captions));
  write_smil_presentation(job);

  job.files.create_output(channel::kRealText, staged_output_path(job, captions));
  OutputFile& out = job.files.output(channel::kRealText);
  out.write_line({"<window type=\"generic\" duration=\"", duration_text(job), "\" width=\"",
                  number_text(job.settings.video_width), "\" height=\"",
                  number_text(kTextRegionHeight),
                  "\" bgcolor=\"#000000\" wordwrap=\"true\" />"});
  out.write_line({"<font face=\"", job.script.font_family, "\" color=\"", job.script.text_color,
                  "\" size=\"2\">"});
  out.write_line("<center>");
}

bool write_realtext_cue(const OutputJob& job, const Cue& cue) {
  static Text text;
  translated_cue_text(cue, TargetMarkup::kRealText, job.script, text);
  // A caption that only blanks the window is written as one blank.
  if (cue.markup == Markup::kSamiTags && blanks_the_screen(text, false)) text.assign(1, ' ');

  // A caption that ends where the next starts is written without an end.
  const auto [start_ms, end_ms] = scaled_times(job, cue);

  // From here on the times are seconds, not truncated.
  const float offset = job.settings.offset_seconds;
  float start = start_ms / 1000 + offset;
  float end = 0;
  if (!cue.end_given) {
    if (start < 0) return false;
  } else {
    end = end_ms / 1000 + offset;
    if (!settle_given_times(start, end)) return false;
  }

  // The time tag is made in the output's own buffer.
  OutputFile& out = job.files.output(channel::kRealText);
  char* const room = out.room(2 * kNumberTextRoom + 40);
  char* at = room;
  const auto put = [&at](std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  };
  put("<time begin=\"");
  at += seconds_text(at, start_ms, start, offset).size();
  if (end != 0) {
    put("\" end=\"");
    at += seconds_text(at, end_ms, end, offset).size();
  }
  put("\"><clear/>");
  out.wrote(static_cast<std::size_t>(at - room));
  out.write_line(text);
  return !text.empty();
}

OutputTimes realtext_output_times(const OutputJob& job, const Cue& cue) {
  // The times of write_realtext_cue: an end of 0 is none and stays 0.
  const auto [start_ms, end_ms] = scaled_times(job, cue);
  const float offset = job.settings.offset_seconds;
  return {start_ms / 1000 + offset, end_ms != 0 ? end_ms / 1000 + offset : 0};
}

bool write_realtext_timeline_line(const OutputJob& job, float seconds, std::string_view text) {
  OutputFile& out = job.files.output(channel::kRealText);
  char* const room = out.room(kNumberTextRoom + 40);
  char* at = room;
  const auto put = [&at](std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  };
  put("<time begin=\"");
  // The usual times, whole milliseconds below 10^7, from their digits: the
  // same text as the number's.
  const float ms = seconds * 1000;
  const auto whole = ms >= 0 && ms < 1e7f ? static_cast<std::uint32_t>(std::lround(ms)) : 0U;
  if (ms >= 0 && ms < 1e7f && static_cast<float>(whole) / 1000 == seconds) {
    at += thousandths_text_into(whole, at);
  } else {
    at += number_text_into(seconds, at);
  }
  put("\"><clear/>");
  out.wrote(static_cast<std::size_t>(at - room));
  out.write_line(text);
  return !text.empty();
}

void write_realtext_trailer(const OutputJob& job) {
  OutputFile& out = job.files.output(channel::kRealText);
  out.write_line("</center>");
  out.write_line("</font>");
  out.write_line("</window>");
  job.files.close_output(channel::kRealText);
  rename_staged_outputs(job, kRealTextOutputFiles);
}

bool recognises_realtext(std::string_view lowered_line) {
  return contains(lowered_line, "<time begin=") || contains(lowered_line, "<smil>");
}

}  // namespace qs
