// The SubRip reader. A SubRip file is a run of cues, each a number line, a
// timing line ("00:00:01,500 --> 00:00:03,000") and its text lines, with a
// blank line after it. Files in the wild bend every part of that, and
// players read them anyway; so does this reader:
//
// - the timing line alone makes a cue: every line that reads as one starts
//   the next cue, whatever comes before it (a blank line or not);
// - the text of a cue is every line after its timing line up to the next
//   timing line; blank lines (lines of blanks too) are no text, wherever
//   they stand;
// - a line of digits alone right before a timing line (blank lines between
//   aside) is that cue's number, not text; anywhere else it is text. A cue
//   without its number, or with a wrong one, is read as any other;
// - lines before the first timing line are skipped, and so is a block
//   whose timing line does not read (it has no cue to belong to).
//
// The text is handed on in the HTML-like markup of SAMI captions, which
// SubRip's tags (<i>, <b>, <u>, <font color=...>) already are: its lines
// joined by "<br>", its tags kept as they stand, its "&" written "&amp;"
// (a SubRip player shows "&" as it stands, "&amp;" too), a "<" or ">" that
// begins or ends no tag written "&lt;" or "&gt;", and the override blocks
// of SSA that some SubRip files carry ("{\an8}") removed.
#include <array>

#include "formats/cue_timing.h"
#include "formats/srt/srt.h"

namespace qs {

namespace {

bool is_letter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }

/// Whether the "<" at `at` begins a tag: a letter follows it, or "/" and a
/// letter, and a ">" closes it on the line.
bool opens_tag(std::string_view line, std::size_t at) {
  std::size_t name = at + 1;
  if (name < line.size() && line[name] == '/') ++name;
  return name < line.size() && is_letter(line[name]) &&
         line.find('>', name) != std::string_view::npos;
}

/// The bytes that a line of text may need rewritten at.
constexpr std::array<bool, 256> kMarked = [] {
  std::array<bool, 256> marked{};
  for (const char c : {'&', '<', '>', '{'}) marked[static_cast<unsigned char>(c)] = true;
  return marked;
}();

/// Adds one line of SubRip text to `text`, in SAMI markup.
template <bool kKept>
void put_srt_line(std::string_view line, CueTextGatherer<kKept>& text) {
  text.begin_line();
  const std::size_t size = line.size();
  std::size_t plain = 0;  // the first byte not yet written
  for (std::size_t i = 0; i < size; ++i) {
    const char c = line[i];
    if (!kMarked[static_cast<unsigned char>(c)]) continue;
    std::string_view written;
    std::size_t next = i + 1;
    if (c == '&') {
      written = "&amp;";
    } else if (c == '<') {
      if (opens_tag(line, i)) {
        // Kept as it stands, up to its ">".
        i = line.find('>', i + 1);
        continue;
      }
      written = "&lt;";
    } else if (c == '>') {
      written = "&gt;";
    } else if (i + 1 < size && line[i + 1] == '\\') {
      // An override block: up to its "}", or the end of the line.
      const std::size_t close = line.find('}', i + 2);
      next = close == std::string_view::npos ? size : close + 1;
    } else {
      continue;
    }
    text.put(line.substr(plain, i - plain));
    text.put(written);
    plain = next;
    i = next - 1;
  }
  text.put(line.substr(plain));
  text.end_line();
}

/// A line of digits alone, blanks and tabs around them allowed.
bool is_number_line(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  const std::size_t digits = at;
  while (at < line.size() && static_cast<unsigned char>(line[at] - '0') <= 9) ++at;
  if (at == digits) return false;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return at == line.size();
}

/// What a pass takes of each cue.
enum class Pass {
  kHeader,  // the times, and the size of the text (which must fit)
  kCues,    // the times and the text
  kTimes,   // the times alone
};

/// Every cue of the file in order, handed to `handler(times, text)`, which
/// returns false to stop. The text is empty but in the kCues pass; there a
/// cue is handed on once its text is read, in the others at its timing line.
template <Pass kPass, typename Handler>
void read_srt(Files& files, Handler&& handler) {
  constexpr bool kWithText = kPass != Pass::kTimes;
  files.rewind_input();
  LineReader& input = files.input();
  CueTextGatherer<kPass == Pass::kCues> text;
  // A number line after text: the next cue's number when a timing line
  // comes next, else a line of this cue's text.
  Text held;
  bool holding = false;
  bool in_cue = false;
  CueTimes times;
  std::string_view line;
  while (!input.at_end()) {
    input.read_line(line);
    line = without_bom(line);
    CueTimes next;
    if (read_cue_timing(line, TimingStyle::kSrt, next)) {
      if constexpr (kPass == Pass::kCues) {
        if (in_cue && !handler(times, text.text())) return;
      } else {
        if (!handler(next, std::string_view())) return;
      }
      in_cue = true;
      times = next;
      holding = false;
      text.clear();
      continue;
    }
    if (!kWithText || !in_cue || is_blank_line(line)) continue;
    if (holding) {
      put_srt_line(held, text);
      holding = false;
    }
    if (is_number_line(line)) {
      held.assign(line);
      holding = true;
      continue;
    }
    put_srt_line(line, text);
  }
  if (!kWithText || !in_cue) return;
  // A number line at the end of the file, with no cue after it, is text.
  if (holding) put_srt_line(held, text);
  if constexpr (kPass == Pass::kCues) handler(times, text.text());
}

}  // namespace

bool recognises_srt(std::string_view lowered_line) {
  CueTimes times;
  return read_cue_timing(without_bom(lowered_line), TimingStyle::kSrt, times);
}

void read_srt_header(Files& files, const ReadingSettings&, ScriptInfo& script) {
  CueSequence sequence;
  read_srt<Pass::kHeader>(files, [&sequence](const CueTimes& times, std::string_view) {
    sequence.see(times);
    return true;
  });
  script.last_event_end = sequence.latest_end();
  script.cues_in_sequence = sequence.in_sequence();
}

void read_srt_cues(Files& files, const ReadingSettings&, CueSink& sink) {
  read_srt<Pass::kCues>(files, CueHandOn(sink));
}

void read_srt_cue_times(Files& files, CueSink& sink) {
  read_srt<Pass::kTimes>(files, CueHandOn(sink));
}

bool srt_shows_text(Files& files, const ReadingSettings&) {
  bool shows = false;
  read_srt<Pass::kCues>(files, [&shows](const CueTimes&, std::string_view text) {
    shows = tagged_text_shows(text);
    return !shows;
  });
  return shows;
}

}  // namespace qs
