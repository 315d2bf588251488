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
/// last caption before the last body end, and whether that caption shows
/// text (it then lasts five seconds more).
class SamiLength {
 public:
  /// `line` with its keys (`sami_line_keys`).
  void see(std::string_view line, const SamiLineKeys& keys);
  /// Sets `last_caption_start`, `last_caption_shows_text` and
  /// `length_failure`; the style of `script` is read.
  void finish(ScriptInfo& script) const;

  // The lines of the caption that the last SYNC line opened, up to the
  // body end, kept as they stand, one "\n" after each, and the place where
  // its SYNC tag closes: they are joined into the caption's text for the
  // last caption before the body end only. Empty lines add nothing to a
  // caption and are not kept.
  struct CaptionLines {
    Text lines;
    std::size_t tag_close = 0;
    std::size_t line_bytes = 0;  // the lines' own bytes
    bool too_long = false;       // more than a caption holds
  };

 private:
  bool body_end_ = false;
  bool start_ = false;
  bool start_at_body_end_ = false;
  int failure_ = 0;
  // The start value texts are kept as they stand; a number is read for the
  // last body end only.
  Text last_start_;
  Text start_before_body_end_;
  CaptionLines caption_;
  bool caption_open_ = false;
  CaptionLines caption_before_body_end_;
};

void write_sami_header(const OutputJob& job);
void write_sami_cue(const OutputJob& job, const Cue& cue);
void write_sami_trailer(const OutputJob& job);

}  // namespace qs
