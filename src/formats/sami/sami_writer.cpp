// SAMI output: a header with a style sheet built from the script's style,
// one SYNC line per caption (and, when the caption has an end time, a
// second SYNC line that blanks it), and the closing tags.
#include <cmath>
#include <cstring>

#include "common/number.h"
#include "formats/cue_text.h"
#include "formats/output_files.h"
#include "formats/sami/sami.h"

namespace qs {

namespace {

/// compat: shifted times are truncated to whole milliseconds, in 32-bit
/// float arithmetic, in this order.
float shift_milliseconds(float ms, float offset_seconds) {
  return std::trunc((ms / 1000 + offset_seconds) * 1000);
}

/// The text of a SYNC time: its number text, or, where that would take the
/// exponent form that no reader takes ("1.003292E+07"), its whole
/// milliseconds in plain digits. That is every time from 10,000,000 ms on,
/// where a float is a whole number, and fractions below 1 ms with more
/// digits than the plain form keeps, which become 0.
std::size_t sync_time_into(float ms, char* out) {
  const float magnitude = std::fabs(ms);
  if (magnitude < 1e7f) {
    const std::size_t size = number_text_into(ms, out);
    if (magnitude >= 1 || std::memchr(out, 'E', size) == nullptr) return size;
  }
  return whole_digits_into(ms, out);
}

void write_sync_line(const OutputJob& job, float start, std::string_view text) {
  OutputFile& out = job.files.output(channel::kOutput);
  out.write("<SYNC Start=");
  out.wrote(sync_time_into(start, out.room(kWholeDigitsRoom)));
  out.write("><P Class=");
  out.write(job.script.caption_class);
  out.write(">");
  out.write_line(text);
}

}  // namespace

void write_sami_header(const OutputJob& job) {
  job.files.create_output(channel::kOutput, staged_output_path(job));
  OutputFile& out = job.files.output(channel::kOutput);
  const ScriptInfo& script = job.script;
  out.write_line("<SAMI>");
  out.write_line("<HEAD>");
  out.write("<Title>");
  out.write(script.title);
  out.write_line("</Title>");
  out.write_line("<STYLE TYPE=\"text/css\">");
  // compat: one hyphen opens and closes the comment, as the style reader
  // expects.
  out.write_line("<!-");
  out.write("P {margin-left:" + number_text(script.margin_left) + "pt; ");
  out.write("margin-right:" + number_text(script.margin_right) + "pt; ");
  out.write("margin-bottom:" + number_text(script.margin_bottom) + "pt; ");
  out.write_line("margin-top:" + number_text(script.margin_top) + "pt;");
  out.write("   text-align:");
  out.write(script.text_align);
  out.write("; font-size:" + number_text(script.font_size) + "pt; font-family:");
  out.write(script.font_family);
  out.write_line(";");
  out.write("   font-weight:");
  out.write(script.font_weight);
  out.write("; color:");
  out.write(script.text_color);
  out.write_line(";}");
  out.write(".");
  out.write(script.caption_class);
  out.write(" {Name:");
  out.write(script.language_name);
  out.write("; lang:");
  out.write(script.language_code);
  out.write("; SAMIType:");
  out.write(script.sami_type);
  out.write_line(";}");
  out.write_line("#STDPrn {Name:Standard Print; font-size:" +
                 number_text(script.standard_print_size) + ";}");
  out.write_line("#LargePrn {Name:Large Print; font-size:" + number_text(script.large_print_size) +
                 ";}");
  out.write_line("#SmallPrn {Name:Small Print; font-size:" + number_text(script.small_print_size) +
                 ";}");
  out.write_line("->");
  out.write_line("</Style>");
  out.write_line("</HEAD>");
  out.write_line("<BODY>");
}

bool write_sami_cue(const OutputJob& job, const Cue& cue) {
  // The times are written at the script's own speed: its Timer is not
  // applied.
  static Text text;
  translated_cue_text(cue, TargetMarkup::kSami, job.script, text);
  // A caption that only blanks the screen is written as "&nbsp;" alone.
  if (cue.markup == Markup::kSamiTags && (text.empty() || blanks_the_screen(text, false))) {
    text = "&nbsp;";
  }
  const float offset = job.settings.offset_seconds;
  float start = cue.start;
  if (offset != 0) start = shift_milliseconds(start, offset);
  if (!cue.end_given) {
    // A caption that ends where the next starts needs no line of its own
    // to end it; one shifted before 0 is not written.
    if (start < 0) return false;
    write_sync_line(job, start, text);
    return !text.empty();
  }
  float end = cue.end;
  if (offset != 0) end = shift_milliseconds(end, offset);
  if (!settle_given_times(start, end)) return false;
  write_sync_line(job, start, text);
  if (text != "&nbsp;") write_sync_line(job, end, "&nbsp;");
  return !text.empty();
}

OutputTimes sami_output_times(const OutputJob& job, const Cue& cue) {
  // The times of write_sami_cue: an end of 0 is none and stays 0.
  const float offset = job.settings.offset_seconds;
  OutputTimes times{cue.start, cue.end_given ? cue.end : 0};
  if (offset != 0) {
    times.start = shift_milliseconds(times.start, offset);
    if (times.end != 0) times.end = shift_milliseconds(times.end, offset);
  }
  return times;
}

bool write_sami_timeline_line(const OutputJob& job, float time, std::string_view text) {
  write_sync_line(job, time, text.empty() ? std::string_view("&nbsp;") : text);
  return !text.empty();
}

void write_sami_trailer(const OutputJob& job) {
  OutputFile& out = job.files.output(channel::kOutput);
  out.write_line("</BODY>");
  out.write_line("</SAMI>");
  job.files.close_output(channel::kOutput);
  rename_staged_outputs(job, kSamiOutputFiles);
}

}  // namespace qs
