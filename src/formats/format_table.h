#pragma once
/// The format table: the one list of the script formats the program knows.
/// A row names its format, tells how it is recognised, and holds its reader
/// (a header, then a cue stream), its writer (a header, a cue and a
/// trailer) and the settings its output asks for. Detection, the menu, the
/// prompts, the option form, --help and the messages all read it.
#include <span>
#include <string_view>

#include "common/files.h"
#include "formats/script.h"

namespace qs {

/// The code of a script format. The dialogue prints and reads the number.
enum class FormatCode : int {
  kUnknown = 0,
  kSami = 1,
  kRealText = 2,
  kSsa = 3,
  kJacosub = 4,
  kSrt = 5,
  kWebVtt = 6,
};

/// The answers to the prompts of the outputs, with the defaults that an
/// empty answer (or 0) takes.
struct Settings {
  float offset_seconds = 0;
  Text video_extension = "avi";
  float video_width = 320;
  float video_height = 240;
  float ssa_timer = 100;
  float play_res_y = 240;
  /// False when Play Res Y took its default (an answer of 0 or an empty
  /// one): an SSA script's own PlayResY then stands in for it.
  bool play_res_y_given = false;
  float jacosub_time_res = 100;
  float jacosub_shift = 0;
};

/// What the command line asks of the reading of every input, besides the
/// answers: no prompt asks it.
struct ReadingSettings {
  /// The class whose paragraphs alone are kept (SAMI: the class key of a
  /// paragraph tag, letter case aside); empty keeps every paragraph.
  Text caption_class;
};

/// One prompt of an output, and the option that answers it in the option
/// form.
struct Setting {
  enum class Kind {
    kNumber,     // a number; 0 or an empty answer takes the default
    kExtension,  // a file extension without its period, lower-cased
  };
  std::string_view prompt;
  const char* option;           // the long option, without "--"
  std::string_view value_name;  // as --help shows it: SECONDS, N, EXT
  std::string_view help;
  Kind kind;
  float default_number;
  std::string_view default_text;
  float Settings::*number;
  Text Settings::*text;
  /// Where a number answer other than 0 is noted (null: nowhere).
  bool Settings::*given = nullptr;
};

/// What a writer writes with: the file layer, the script's information,
/// the answers, and the names of its outputs.
struct OutputJob {
  Files& files;
  const ScriptInfo& script;
  const Settings& settings;
  /// The input's name without its extension: outputs are named by it.
  Text stem;
  /// `stem` without its directory part.
  Text base_name;
  /// "-1" when the output has the input's own format, else empty.
  std::string_view copy_suffix;
  /// The final name of the output's first file when the command line names
  /// it (-o); empty for the usual name. `stem` is then this name without its
  /// extension, so that every staging file lies beside it.
  Text named_output = {};
};

struct FormatReader {
  /// The header is read before the prompts (SAMI) or after them (SSA,
  /// whose Timer line replaces the Timer answer).
  bool header_before_prompts;
  void (*read_header)(Files&, const ReadingSettings&, ScriptInfo&);
  /// After the prompts: settles the length of the presentation that the
  /// header pass found (null: nothing to settle).
  void (*settle_length)(Files&, ScriptInfo&);
  /// The cue stream: each cue, in file order.
  void (*read_cues)(Files&, const ReadingSettings&, CueSink&);
  /// Whether the format's cues have classes that `caption_class` can keep.
  bool reads_classes;
  /// The times alone of the same cues, in one lighter pass: each cue of the
  /// stream in file order, without its text. What finds, for an output that
  /// shows one caption at a time, where the cues overlap and in which order
  /// they start (formats/timeline.h). Null for a format whose cues never
  /// overlap (SAMI: a caption shows until the next one starts).
  void (*read_cue_times)(Files&, CueSink&);
  /// Whether the input holds a caption or event that shows text, those
  /// that the cue stream cannot take included, read with the same reading
  /// settings (with a class kept, only that class's paragraphs count). A
  /// pass of its own over the input, made only when the output got no cue
  /// at all.
  bool (*shows_text)(Files&, const ReadingSettings&);
};

/// A cue's times as an output writes them, in the output's own unit.
struct OutputTimes {
  float start;
  float end;
};

/// One file of an output: written under its staging name beside the input,
/// given its final name once complete.
struct OutputFileName {
  std::string_view staging_extension;
  std::string_view final_extension;
  /// The final name carries the copy suffix ("-1") of an output in the
  /// input's own format.
  bool copy_suffix;
};

struct FormatWriter {
  /// The markup the output's cues take.
  TargetMarkup markup;
  void (*write_header)(const OutputJob&);
  /// True when the cue gave a line with its text; false when it gave none
  /// (it starts before 0 once shifted, or the output writes no cue without
  /// text) or one with an empty text (an event whose text was not found).
  bool (*write_cue)(const OutputJob&, const Cue&);
  /// Closes the output and gives it its final name.
  void (*write_trailer)(const OutputJob&);
  /// The files it writes, in the order they are given their final names.
  std::span<const OutputFileName> files;

  /// Whether the format shows several cues at once (SSA, JACOsub, SubRip,
  /// WebVTT). One that shows one caption at a time, each replacing the last
  /// (SAMI, RealText), takes a script whose cues overlap as a timeline
  /// (formats/timeline.h), through the members below; they are null for the
  /// others, but for `output_times` of a format that lists its cues in start
  /// order.
  bool shows_cues_together;
  /// A cue's times as write_cue would write them (the offset, and the speed
  /// where the output applies it): SAMI, SubRip and WebVTT in milliseconds,
  /// RealText in seconds.
  OutputTimes (*output_times)(const OutputJob&, const Cue&);
  /// What joins the texts of cues on screen together into one caption.
  std::string_view timeline_break;
  /// One caption of a timeline: from `time` (in output_times's unit) on,
  /// `text` shows alone, the texts on screen joined; `text` is empty where
  /// nothing shows. True when the caption holds text, as write_cue's.
  bool (*write_timeline_line)(const OutputJob&, float time, std::string_view text);
  /// Whether the format's file lists its cues in the order they start, as
  /// output_times times them (SubRip, WebVTT): the cues of a script out of
  /// that order are written in it (formats/timeline.h).
  bool lists_cues_in_start_order = false;
};

/// Hands each cue it is given to a writer's write_cue, and notes whether a
/// cue gave a line: the reader's cues, in file order, or those the timeline
/// stage brings in start order (formats/timeline.h).
class WritingSink final : public CueSink {
 public:
  WritingSink(const FormatWriter& writer, const OutputJob& job) : writer_(writer), job_(job) {}
  void put(const Cue& cue) override {
    if (writer_.write_cue(job_, cue)) wrote_cue_ = true;
  }
  bool wrote_cue() const { return wrote_cue_; }

 private:
  const FormatWriter& writer_;
  const OutputJob& job_;
  bool wrote_cue_ = false;
};

/// A content test that needs more than one line: the file is of the format
/// when its lines hold every mark the test needs between them. Detection
/// tries it only when no line met any format's content test.
struct FallbackTest {
  /// The marks a line, lower-cased, holds: one bit each.
  unsigned (*marks)(std::string_view lowered_line);
  /// The marks the file needs.
  unsigned needed;
};

struct Format {
  FormatCode code;
  /// In the dialogue's lines: "File Found: x [Microsoft SAMI]".
  std::string_view display_name;
  /// In messages: "no SAMI, ... content".
  std::string_view short_name;
  /// The --to names, the first of them the format's name.
  std::span<const std::string_view> names;
  /// The menu's label ("1 - Microsoft SAMI"); empty for a format offered by
  /// the option form only.
  std::string_view menu_label;
  /// The line of --help's format list, after the names.
  std::string_view help;
  /// The extension tried on a name given without one.
  std::string_view extension;
  /// The content test: true when a line, lower-cased, marks the format.
  bool (*recognises)(std::string_view lowered_line);
  /// Null for a format recognised by its content test alone.
  const FallbackTest* fallback;
  /// Null for a format recognised but not read; `refusal` is then printed
  /// and `refusal_reason` given as the reason.
  const FormatReader* reader;
  std::string_view refusal;
  std::string_view refusal_reason;
  /// Null for a format that is not written.
  const FormatWriter* writer;
  /// A blank line comes before the output's prompts.
  bool blank_before_prompts;
  std::span<const Setting> settings;
};

/// Every format, in the order of their codes.
std::span<const Format> format_table();
/// The row of `code`, or nullptr (kUnknown).
const Format* find_format(FormatCode code);
/// The display name of `code`; "UNKNOWN FORMAT" for none.
std::string_view format_display_name(FormatCode code);
/// The formats the dialogue's menu offers, in menu order (menu number 1
/// first).
std::span<const Format* const> menu_formats();

}  // namespace qs
