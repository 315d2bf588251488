// The SubRip writer: no header, then for each cue its number (from 1), its
// timing line "HH:MM:SS,mmm --> HH:MM:SS,mmm", its text's lines and a
// blank line.
#include <charconv>
#include <cstdint>

#include "formats/output_files.h"
#include "formats/srt/srt.h"
#include "formats/subtitle_cues.h"

namespace qs {

namespace {

/// The number of the last cue written into the output being written.
std::uint64_t cues_written = 0;

/// Room enough for a cue number.
constexpr std::size_t kNumberRoom = 20;

}  // namespace

void write_srt_header(const OutputJob& job) {
  // Several files are converted one after another in one run: each output
  // counts its own cues.
  cues_written = 0;
  job.files.create_output(channel::kOutput, staged_output_path(job));
}

bool write_srt_cue(const OutputJob& job, const Cue& cue) {
  static Text text;
  CueMilliseconds start = 0;
  CueMilliseconds end = 0;
  if (!prepare_subtitle_cue(job, cue, TargetMarkup::kSrt, text, start, end)) return false;
  OutputFile& out = job.files.output(channel::kOutput);
  char* const room = out.room(kNumberRoom);
  out.wrote(static_cast<std::size_t>(std::to_chars(room, room + kNumberRoom, ++cues_written).ptr - room));
  out.end_line();
  write_subtitle_block(out, start, end, ',', text);
  return true;
}

void write_srt_trailer(const OutputJob& job) {
  job.files.close_output(channel::kOutput);
  rename_staged_outputs(job, kSrtOutputFiles);
}

OutputTimes srt_output_times(const OutputJob& job, const Cue& cue) {
  return subtitle_output_times(job, cue);
}

}  // namespace qs
