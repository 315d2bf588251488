// The WebVTT writer: the "WEBVTT" line and a blank line, then for each cue
// its timing line "HH:MM:SS.mmm --> HH:MM:SS.mmm", its text's lines and a
// blank line. Always UTF-8, written without a byte-order mark.
#include "common/stop.h"
#include "formats/output_files.h"
#include "formats/subtitle_cues.h"
#include "formats/webvtt/webvtt.h"

namespace qs {

void write_webvtt_header(const OutputJob& job) {
  // A script in an 8-bit character set, read without --from-charset, has
  // bytes that are no UTF-8: stopped before anything is written.
  if (!job.script.text_is_utf8) {
    throw Stop{1, "the script is not UTF-8, and WebVTT is UTF-8 only: "
                  "name its character set with --from-charset"};
  }
  job.files.create_output(channel::kOutput, staged_output_path(job));
  OutputFile& out = job.files.output(channel::kOutput);
  out.write_line("WEBVTT");
  out.end_line();
}

bool write_webvtt_cue(const OutputJob& job, const Cue& cue) {
  static Text text;
  CueMilliseconds start = 0;
  CueMilliseconds end = 0;
  if (!prepare_subtitle_cue(job, cue, TargetMarkup::kWebVtt, text, start, end)) return false;
  write_subtitle_block(job.files.output(channel::kOutput), start, end, '.', text);
  return true;
}

void write_webvtt_trailer(const OutputJob& job) {
  job.files.close_output(channel::kOutput);
  rename_staged_outputs(job, kWebVttOutputFiles);
}

OutputTimes webvtt_output_times(const OutputJob& job, const Cue& cue) {
  return subtitle_output_times(job, cue);
}

}  // namespace qs
