// The format table. A new format is one row here, its reader and its
// writer in a folder of its own, and its tests.
#include "formats/format_table.h"

#include <array>

#include "formats/jacosub/jacosub.h"
#include "formats/realtext/realtext.h"
#include "formats/sami/sami.h"
#include "formats/srt/srt.h"
#include "formats/ssa/ssa.h"
#include "formats/webvtt/webvtt.h"

namespace qs {

namespace {

using Kind = Setting::Kind;

// The two pointers at the end name the Settings field that takes the answer, a number's first and
// a text's second. ask_output_settings follows the one the kind selects without testing it, so a
// kNumber row must fill the first and a kExtension row the second. The default stands in the
// prompt, as a number and as text, and the three have to change together.
constexpr Setting kOffset{"Offset in SECONDS (default is 0): ", "offset", "SECONDS",
                          "shift every cue time", Kind::kNumber, 0, "0",
                          &Settings::offset_seconds, nullptr};

constexpr Setting kOffsetOnly[] = {kOffset};
// Prompts come in this order. An empty or 0 width becomes 320, while an empty extension takes its
// default from the text "avi", the 0 beside it being unused for that kind.
constexpr Setting kRealTextSettings[] = {
    {"Video Format (rm/avi/mpg/mov) (default is AVI): ", "video-ext", "EXT",
     "extension of the video, without the period", Kind::kExtension, 0, "avi", nullptr,
     &Settings::video_extension},
    {"Video Width (default is 320): ", "video-width", "N", "video width", Kind::kNumber, 320, "320",
     &Settings::video_width, nullptr},
    {"Video Height (default is 240): ", "video-height", "N", "video height", Kind::kNumber, 240,
     "240", &Settings::video_height, nullptr},
    kOffset,
};
// Play Res Y alone fills the last member, a flag set from the raw answer before the default
// replaces it: typing 240 gives 240 and true, an empty answer gives 240 and false.
constexpr Setting kSsaSettings[] = {
    {"Timer (default is 100): ", "timer", "N", "Timer of the script", Kind::kNumber, 100, "100",
     &Settings::ssa_timer, nullptr},
    {"Play Res Y (default is 240): ", "play-res-y", "N", "Play Res Y of the script", Kind::kNumber,
     240, "240", &Settings::play_res_y, nullptr, &Settings::play_res_y_given},
};
constexpr Setting kJacosubSettings[] = {
    {"TimeRes (default is 100): ", "time-res", "N", "TimeRes of the script", Kind::kNumber, 100,
     "100", &Settings::jacosub_time_res, nullptr},
    {"Shift (default is 0): ", "shift", "N", "Shift of the script", Kind::kNumber, 0, "0",
     &Settings::jacosub_shift, nullptr},
};

constexpr std::string_view kSamiNames[] = {"sami", "smi"};
constexpr std::string_view kRealTextNames[] = {"realtext", "rt"};
constexpr std::string_view kSsaNames[] = {"ssa"};
constexpr std::string_view kJacosubNames[] = {"jacosub", "js"};
constexpr std::string_view kSrtNames[] = {"srt", "subrip"};
constexpr std::string_view kWebVttNames[] = {"vtt", "webvtt"};

// Of the four readers, this one alone has a settling step and alone leaves the place of the
// cue-times function null, so code that uses either pointer must test it first.
constexpr FormatReader kSamiReader{true, read_sami_header, settle_sami_length, read_sami_captions,
                                   true, nullptr, sami_shows_text};
// SSA events have no classes: no reading setting applies to them.
constexpr FormatReader kSsaReader{
    false, [](Files& files, const ReadingSettings&, ScriptInfo& script) { read_ssa_header(files, script); },
    nullptr, [](Files& files, const ReadingSettings&, CueSink& sink) { read_ssa_events(files, sink); },
    false, read_ssa_event_times,
    [](Files& files, const ReadingSettings&) { return ssa_shows_text(files); }};

// SubRip and WebVTT cues have no classes either.
constexpr FormatReader kSrtReader{
    true, read_srt_header, nullptr,
    read_srt_cues, false, read_srt_cue_times, srt_shows_text};
constexpr FormatReader kWebVttReader{
    true, read_webvtt_header, nullptr,
    read_webvtt_cues, false, read_webvtt_cue_times, webvtt_shows_text};

// Only this writer and the RealText one give a line break text and a timeline line function; the
// other four leave both empty.
constexpr FormatWriter kSamiWriter{TargetMarkup::kSami, write_sami_header, write_sami_cue,
                                   write_sami_trailer, kSamiOutputFiles, false, sami_output_times,
                                   "<br>", write_sami_timeline_line};
constexpr FormatWriter kRealTextWriter{TargetMarkup::kRealText, write_realtext_header,
                                       write_realtext_cue, write_realtext_trailer,
                                       kRealTextOutputFiles, false, realtext_output_times, "<br/>",
                                       write_realtext_timeline_line};
// The null after the flag is the place of the output-times function, which SSA and JACOsub do
// without.
constexpr FormatWriter kSsaWriter{TargetMarkup::kSsa, write_ssa_header, write_ssa_cue,
                                  write_ssa_trailer, kSsaOutputFiles, true, nullptr, {}, nullptr};
// Cues are asked for as kPlain, the same target shows_timed_text tries when it tests whether a cue
// has text to write.
constexpr FormatWriter kJacosubWriter{TargetMarkup::kPlain, write_jacosub_header,
                                      write_jacosub_cue, write_jacosub_trailer,
                                      kJacosubOutputFiles, true, nullptr, {}, nullptr};

// SubRip and WebVTT show cues together, and list them in start order.
constexpr FormatWriter kSrtWriter{TargetMarkup::kSrt, write_srt_header, write_srt_cue,
                                  write_srt_trailer, kSrtOutputFiles, true, srt_output_times,
                                  {}, nullptr, true};
constexpr FormatWriter kWebVttWriter{TargetMarkup::kWebVtt, write_webvtt_header,
                                     write_webvtt_cue, write_webvtt_trailer,
                                     kWebVttOutputFiles, true, webvtt_output_times,
                                     {}, nullptr, true};

// The other rows hold null in this place, so the pointer needs a test before use.
constexpr FallbackTest kSsaFallback{ssa_fallback_marks, kSsaFallbackNeeds};

// Row order is also menu order, and each code must stand in one row only, since find_format stops
// at the first match. A row without a reader carries the two refusal messages instead; a row with
// one leaves them empty. An empty fifth member, the menu label, keeps a row out of the menu.
constexpr Format kFormats[] = {
    {FormatCode::kSami, "Microsoft SAMI", "SAMI", kSamiNames, "Microsoft SAMI",
     "Microsoft SAMI (.smi)", ".smi", recognises_sami, nullptr, &kSamiReader, {}, {}, &kSamiWriter,
     false, kOffsetOnly},
    {FormatCode::kRealText, "RealNetworks SMIL/RT", "RealText/SMIL", kRealTextNames,
     "Real Networks SMIL/RT", "RealText with a SMIL presentation (.rt and .smil)", ".rt",
     recognises_realtext, nullptr, nullptr, "RT/SMIL Input Not Supported Yet",
     "RealText/SMIL input is not supported yet; nothing was written.", &kRealTextWriter, true,
     kRealTextSettings},
    {FormatCode::kSsa, "SubStation Alpha Script", "SSA", kSsaNames, "Substation Alpha Script",
     "Sub Station Alpha v4 (.ssa)", ".ssa", recognises_ssa, &kSsaFallback, &kSsaReader, {}, {},
     &kSsaWriter, false, kSsaSettings},
    {FormatCode::kJacosub, "JACOSub Script", "JACOsub", kJacosubNames, "JACOsub",
     "JACOsub (.js)", ".js", recognises_jacosub, nullptr, nullptr, "JS Input Not Supported Yet",
     "JACOsub input is not supported yet; nothing was written.", &kJacosubWriter, true,
     kJacosubSettings},
    // Offered by the option form alone: the dialogue's menu keeps its four.
    {FormatCode::kSrt, "SubRip", "SubRip", kSrtNames, {}, "SubRip (.srt)", ".srt", recognises_srt,
     nullptr, &kSrtReader, {}, {}, &kSrtWriter, false, kOffsetOnly},
    {FormatCode::kWebVtt, "WebVTT", "WebVTT", kWebVttNames, {}, "WebVTT (.vtt), in UTF-8", ".vtt",
     recognises_webvtt, nullptr, &kWebVttReader, {}, {}, &kWebVttWriter, false, kOffsetOnly},
};

/// The rows the menu offers, in table order.
constexpr auto kMenu = [] {
  // An array's size must be a constant, so the labelled rows are counted in a pass of their own:
  // six rows, two without a label, give 4.
  constexpr std::size_t count = [] {
    std::size_t n = 0;
    for (const Format& format : kFormats) n += format.menu_label.empty() ? 0U : 1U;
    return n;
  }();
  std::array<const Format*, count> menu{};
  std::size_t i = 0;
  for (const Format& format : kFormats) {
    // This test has to match the counting one above: a looser test would run past the array, a
    // stricter one would leave null entries at its end.
    if (!format.menu_label.empty()) menu[i++] = &format;
  }
  return menu;
}();

}  // namespace

std::span<const Format> format_table() { return kFormats; }

// Null when no row has the code, so callers must test the result.
const Format* find_format(FormatCode code) {
  for (const Format& format : kFormats) {
    if (format.code == code) return &format;
  }
  return nullptr;
}

// Unlike find_format, this gives printable text for an unlisted code too.
std::string_view format_display_name(FormatCode code) {
  const Format* format = find_format(code);
  return format != nullptr ? format->display_name : "UNKNOWN FORMAT";
}

// The entries point into kFormats itself, so they stay valid for the whole run and are not to be
// freed.
std::span<const Format* const> menu_formats() { return kMenu; }

}  // namespace qs
