#pragma once
// Scripts and outputs as ffmpeg reads them, for the tests that check our
// outputs with real clients: the cues of `ffmpeg -f srt`, their texts as
// compared, and the copies of scripts that ffmpeg reads its own way.
#include <string>
#include <vector>

namespace qs::testing {

/// A cue as a client reads it.
struct ClientCue {
  long start_ms;
  long end_ms;
  std::string text;  // "\n" where the caption breaks its line
};

/// `ffmpeg <input_options> -i <path> -f srt -`, read back as cues with their
/// texts as ffmpeg wrote them (tags and references included).
std::vector<ClientCue> ffmpeg_srt_as_written(const std::string& path, const std::string& input_options);

/// The text without its tags and brace blocks, blanks and CRs trimmed per line.
std::string visible(const std::string& text);

/// Whether `bytes` are UTF-8 throughout (ASCII included).
bool is_utf8(const std::string& bytes);

/// Which character references a reading decodes.
enum class References {
  kNone,    // SSA and JACOsub, plain text
  kMarkup,  // SAMI and RealText in a legacy code page: the five of the markup
  kAll,     // SAMI and RealText in UTF-8 or UTF-16: numeric and named ones too
};

/// The text with its character references decoded as `references` says
/// ("&nbsp;" never).
std::string decode_references(const std::string& text, References references);

/// The text compared: references decoded, tags and brace blocks removed,
/// blanks and tabs run together, only the lines that show text.
std::string compared_text(const std::string& text, References references);

/// An SSA script without the commands of its drawings, which ffmpeg shows as text.
std::string without_drawings(const std::string& script);

/// The end ffmpeg gives the last caption of a SAMI script that no SYNC
/// follows, less its start.
constexpr long kOpenEnd = 4294967295;

/// The copy of an SSA script that ffmpeg reads as the program does (as "-f ass").
std::string ffmpeg_ssa_layout(const std::string& bytes);

/// Whether two of `cues` are on screen at once (touching ones are not).
bool overlaps(std::vector<ClientCue> cues);

/// The text of a WebVTT cue as ffmpeg reads it, with its hard spaces ("\h",
/// which ffmpeg makes of "&nbsp;") as blanks.
std::string webvtt_blanks(std::string text);

/// The copy of a WebVTT file that ffmpeg reads as a browser does: without
/// its STYLE and REGION blocks, at which ffmpeg's reader stops.
std::string ffmpeg_webvtt_layout(const std::string& bytes);

}  // namespace qs::testing
