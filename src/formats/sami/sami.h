#pragma once
/// SAMI (Microsoft Synchronized Accessible Media Interchange, ".smi"): its
/// reader and its writer.
#include <string_view>

#include "formats/format_table.h"

namespace qs {

struct SamiLineKeys;

/// The content test: a line holding "<sami>".
bool recognises_sami(std::string_view lowered_line);

/// Reads the title, author, copyright and the style sheet, and, as it
/// reads every line, `last_caption_start`: the start of the last caption
/// before the body end.
void read_sami_header(Files& files, ScriptInfo& script);
/// After the prompts: raises the failure that finding the length met (a
/// SYNC tag without its ">"), where a pass of its own would have met it.
void settle_sami_length(Files& files, ScriptInfo& script);
/// The caption stream: hands each SYNC caption on as one cue.
void read_sami_captions(Files& files, CueSink& sink);

/// The presentation length, found line by line: the start value of the
/// last caption before the last body end.
class SamiLength {
 public:
  /// `line` with its keys (`sami_line_keys`).
  void see(std::string_view line, const SamiLineKeys& keys);
  /// Sets `last_caption_start` and `length_failure`.
  void finish(ScriptInfo& script) const;

 private:
  bool body_end_ = false;
  bool start_ = false;
  bool start_at_body_end_ = false;
  int failure_ = 0;
  // The start value texts are kept as they stand; a number is read for the
  // last body end only.
  Text last_start_;
  Text start_before_body_end_;
};

void write_sami_header(const OutputJob& job);
void write_sami_cue(const OutputJob& job, const Cue& cue);
void write_sami_trailer(const OutputJob& job);
/// The times of a cue as write_sami_cue writes them: milliseconds, shifted
/// by the offset.
OutputTimes sami_output_times(const OutputJob& job, const Cue& cue);
/// A caption of a timeline: its SYNC line, "&nbsp;" where nothing shows.
void write_sami_timeline_line(const OutputJob& job, float time, std::string_view text);

}  // namespace qs
