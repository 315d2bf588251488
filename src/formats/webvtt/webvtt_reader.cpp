// The WebVTT reader. A WebVTT file begins with its "WEBVTT" line and a
// header block up to the first blank line; then come blocks, each up to a
// blank line: cues, comments ("NOTE"), style sheets ("STYLE") and regions
// ("REGION"). A cue block is an optional identifier line, a timing line
// ("00:01.500 --> 00:03.000", hours optional, cue settings after the times)
// and the cue's text lines. As browsers read it, a line holding "-->" ends
// the block it stands in and begins the next one, and a block whose timing
// line does not read is skipped whole. Lines before the "WEBVTT" line are
// skipped; a line of blanks counts as blank.
//
// The cue text is HTML-like already, and is handed on in the markup of SAMI
// captions: its lines joined by "<br>", its character references (&amp;,
// &lt;, &nbsp;, ...) as they stand, <i>, <b> and <u> kept (without their
// classes), every other tag removed and its text kept: voices (<v Anna>),
// classes (<c.yellow>), languages, ruby and the timestamps of karaoke
// (<00:00:01.500>). A ">" outside a tag is written "&gt;".
#include "formats/cue_timing.h"
#include "formats/webvtt/webvtt.h"

namespace qs {

namespace {

/// Whether `line` begins with `word`, followed by its end, a blank or a tab.
bool begins_with_word(std::string_view line, std::string_view word) {
  return line.starts_with(word) &&
         (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
}

/// The "WEBVTT" line, in any letter case (as detection finds it).
bool is_signature_line(std::string_view line) {
  return starts_with_lower(line, "webvtt") &&
         (line.size() == 6 || line[6] == ' ' || line[6] == '\t');
}

/// The tag, of the text between "<" and ">", that the SAMI markup keeps:
/// <i>, <b> and <u>, opening or closing; empty for every other.
std::string_view kept_tag(std::string_view tag) {
  const bool closing = tag.starts_with('/');
  if (closing) tag.remove_prefix(1);
  if (tag.empty() || (tag.size() > 1 && tag[1] != '.' && tag[1] != ' ' && tag[1] != '\t')) {
    return {};
  }
  switch (lower_byte(tag[0])) {
    case 'i':
      return closing ? "</i>" : "<i>";
    case 'b':
      return closing ? "</b>" : "<b>";
    case 'u':
      return closing ? "</u>" : "<u>";
    default:
      return {};
  }
}

/// Adds one line of WebVTT cue text to `text`, in SAMI markup. A tag that
/// the line does not close runs to its end, and is removed with it.
template <bool kKept>
void put_webvtt_line(std::string_view line, CueTextGatherer<kKept>& text) {
  text.begin_line();
  const std::size_t size = line.size();
  std::size_t plain = 0;  // the first byte not yet written
  for (std::size_t i = 0; i < size; ++i) {
    const char c = line[i];
    if (c != '<' && c != '>') continue;
    text.put(line.substr(plain, i - plain));
    if (c == '>') {
      text.put("&gt;");
      plain = i + 1;
      continue;
    }
    const std::size_t close = line.find('>', i + 1);
    if (close == std::string_view::npos) {
      plain = size;
      break;
    }
    text.put(kept_tag(line.substr(i + 1, close - i - 1)));
    plain = close + 1;
    i = close;
  }
  text.put(line.substr(plain));
  text.end_line();
}

/// What a pass takes of each cue.
enum class Pass {
  kHeader,  // the times, and the size of the text (which must fit)
  kCues,    // the times and the text
  kTimes,   // the times alone
};

/// Where the reader stands.
enum class Place {
  kBeforeSignature,  // before the "WEBVTT" line
  kHeader,           // in the header block
  kBetween,          // between blocks
  kIdentified,       // after a block's first line, which may be a cue identifier
  kSkipped,          // in a block that is no cue
  kText,             // in a cue's text
};

/// Every cue of the file in order, handed to `handler(times, text)`, which
/// returns false to stop. The text is empty but in the kCues pass; there a
/// cue is handed on once its text is read, in the others at its timing line.
template <Pass kPass, typename Handler>
void read_webvtt(Files& files, Handler&& handler) {
  files.rewind_input();
  LineReader& input = files.input();
  CueTextGatherer<kPass == Pass::kCues> text;
  Place place = Place::kBeforeSignature;
  CueTimes times;
  std::string_view line;
  while (!input.at_end()) {
    input.read_line(line);
    line = without_bom(line);
    if (place == Place::kBeforeSignature) {
      if (is_signature_line(line)) place = Place::kHeader;
      continue;
    }
    const bool blank = is_blank_line(line);
    const bool arrow = !blank && line.find("-->") != std::string_view::npos;
    if (place == Place::kText && (blank || arrow)) {
      if constexpr (kPass == Pass::kCues) {
        if (!handler(times, text.text())) return;
      }
      place = Place::kBetween;
    }
    if (blank) {
      place = Place::kBetween;
      continue;
    }
    if (arrow) {
      // A timing line, or a block that is skipped.
      if (!read_cue_timing(line, TimingStyle::kWebVtt, times)) {
        place = Place::kSkipped;
        continue;
      }
      if constexpr (kPass != Pass::kCues) {
        if (!handler(times, std::string_view())) return;
      }
      text.clear();
      place = Place::kText;
      continue;
    }
    switch (place) {
      case Place::kText:
        if constexpr (kPass != Pass::kTimes) put_webvtt_line(line, text);
        break;
      case Place::kBetween:
        place = begins_with_word(line, "NOTE") || begins_with_word(line, "STYLE") ||
                        begins_with_word(line, "REGION")
                    ? Place::kSkipped
                    : Place::kIdentified;
        break;
      case Place::kIdentified:
        // Two lines without a timing line: no cue.
        place = Place::kSkipped;
        break;
      default:
        break;
    }
  }
  if constexpr (kPass == Pass::kCues) {
    if (place == Place::kText) handler(times, text.text());
  }
}

}  // namespace

bool recognises_webvtt(std::string_view lowered_line) {
  return is_signature_line(without_bom(lowered_line));
}

void read_webvtt_header(Files& files, const ReadingSettings&, ScriptInfo& script) {
  CueSequence sequence;
  read_webvtt<Pass::kHeader>(files, [&sequence](const CueTimes& times, std::string_view) {
    sequence.see(times);
    return true;
  });
  script.last_event_end = sequence.latest_end();
  script.cues_in_sequence = sequence.in_sequence();
}

void read_webvtt_cues(Files& files, const ReadingSettings&, CueSink& sink) {
  read_webvtt<Pass::kCues>(files, CueHandOn(sink));
}

void read_webvtt_cue_times(Files& files, CueSink& sink) {
  read_webvtt<Pass::kTimes>(files, CueHandOn(sink));
}

bool webvtt_shows_text(Files& files, const ReadingSettings&) {
  bool shows = false;
  read_webvtt<Pass::kCues>(files, [&shows](const CueTimes&, std::string_view text) {
    shows = tagged_text_shows(text);
    return !shows;
  });
  return shows;
}

}  // namespace qs
