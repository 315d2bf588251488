#include "formats/webvtt/webvtt.h"
#include "formats/output_files.h"

namespace qs {

void write_webvtt_header(const OutputJob& job) { job.files.create_output(channel::kOutput, staged_output_path(job)); }
bool write_webvtt_cue(const OutputJob&, const Cue&) { return false; }
void write_webvtt_trailer(const OutputJob& job) {
  job.files.close_output(channel::kOutput);
  rename_staged_outputs(job, kWebVttOutputFiles);
}

}  // namespace qs
