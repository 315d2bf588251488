#pragma once
/// SAMI (Microsoft Synchronized Accessible Media Interchange, ".smi"): its
/// reader and its writer.
#include <memory>
#include <string_view>

#include "formats/format_table.h"

namespace qs {

struct SamiLineKeys;

/// The content test: a line holding "<sami>".
bool recognises_sami(std::string_view lowered_line);

/// Reads the title, author, copyright and the style sheet, and, as it
/// reads every line, `last_caption_start`: the start of the last caption
/// before the body end (of the last kept, with a class kept). With a class
/// kept that no caption has, stops the run (Stop, status 1) naming the
/// classes the captions have.
void read_sami_header(Files& files, const ReadingSettings& reading, ScriptInfo& script);
/// After the prompts: raises the failure that finding the length met (a
/// SYNC tag without its ">"), where a pass of its own would have met it.
void settle_sami_length(Files& files, ScriptInfo& script);
/// The caption stream: hands each SYNC caption on as one cue. With a class
/// kept (`reading.caption_class`), only its paragraphs are: a caption
/// without one is passed over, and the caption before it lasts until the
/// next caption kept.
void read_sami_captions(Files& files, const ReadingSettings& reading, CueSink& sink);

/// The presentation length, found line by line: the start value of the
/// last caption before the last body end, and whether that caption shows
/// text (it then lasts five seconds more). With a class kept, the captions
/// are those the stream keeps, and the classes met are noted.
class SamiLength {
 public:
  /// `kept_class`: as `ReadingSettings::caption_class`.
  explicit SamiLength(std::string_view kept_class = {});
  ~SamiLength();
  SamiLength(const SamiLength&) = delete;
  SamiLength& operator=(const SamiLength&) = delete;

  /// `line` with its keys (`sami_line_keys`).
  void see(std::string_view line, const SamiLineKeys& keys);
  /// Sets `last_caption_start`, `last_caption_shows_text` and
  /// `length_failure`; the style of `script` is read.
  void finish(ScriptInfo& script) const;
  /// With a class kept, and unless finding the length failed: stops the
  /// run (Stop, status 1) when no caption has a paragraph of that class,
  /// naming the classes that the captions have.
  void check_kept_class() const;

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

  // With a class kept: the captions as the stream keeps them, in place of
  // the lines above.
  struct KeptClass;
  void see_kept_class(std::string_view line, const SamiLineKeys& keys);
  std::unique_ptr<KeptClass> kept_class_;
};

/// Whether the input holds a caption that shows text: after a SYNC tag,
/// one the caption stream reads or not, a byte outside the tags before the
/// next body end that is no blank, tab or "&nbsp;". With a class kept
/// (`reading.caption_class`), only the bytes of that class's paragraphs
/// count, as the stream keeps them: from a paragraph tag of the class up to
/// the next paragraph tag with a class or SYNC tag.
bool sami_shows_text(Files& files, const ReadingSettings& reading);

/// SAMI output: one file, staged as "<stem>.sm0".
inline constexpr OutputFileName kSamiOutputFiles[] = {{".sm0", ".smi", true}};

void write_sami_header(const OutputJob& job);
bool write_sami_cue(const OutputJob& job, const Cue& cue);
void write_sami_trailer(const OutputJob& job);
/// The times of a cue as write_sami_cue writes them: milliseconds, shifted
/// by the offset.
OutputTimes sami_output_times(const OutputJob& job, const Cue& cue);
/// A caption of a timeline: its SYNC line, "&nbsp;" where nothing shows.
/// True when `text` is not empty.
bool write_sami_timeline_line(const OutputJob& job, float time, std::string_view text);

}  // namespace qs
