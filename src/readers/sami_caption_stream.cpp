// The SAMI caption stream: a pre-pass that finds the presentation length,
// and the stream that hands each SYNC caption to the chosen output's writer.
//
// A caption runs from a line holding "<sync start=" up to (not including)
// the next such line or the line holding "</body>"; its lines are joined
// with nothing between them. Only the caption being gathered is held.
#include <vector>

#include "common/failure.h"
#include "common/number.h"
#include "common/text.h"
#include "readers/readers.h"
#include "readers/sami_line_keys.h"
#include "translate/sync_value.h"

namespace qs {

namespace {

constexpr LowerKey kSyncKey{"<sync start="};
constexpr LowerKey kBodyEnd{"</body>"};

constexpr LowerKey kParagraphKey{"<p class="};

/// `find_lower(text, "<p class=")`. The key mostly stands first, right
/// after the SYNC tag, so that place is tried the quick way first.
std::size_t find_paragraph(std::string_view text) {
  return starts_with_lower(text, kParagraphKey) ? 1 : find_lower(text, kParagraphKey.text());
}

}  // namespace

SamiLineKeys sami_line_keys(std::string_view line) {
  SamiLineKeys keys;
  // The SYNC key: at the line's "<" in order, each tried only where the
  // byte after it can begin the key. Caption lines mostly open with it, so
  // a "<" at the very start is taken without a search.
  static_assert(kSyncKey.text()[0] == '<' && kSyncKey.text()[1] == 's');
  std::size_t at = !line.empty() && line[0] == '<' ? 0 : line.find('<');
  for (; at != std::string_view::npos; at = line.find('<', at + 1)) {
    if (at + 1 < line.size() && lower_byte(line[at + 1]) == 's' &&
        starts_with_lower(line.substr(at), kSyncKey)) {
      keys.sync = at + 1;
      break;
    }
  }
  // The body end: its "/" is sought rather than its "<". A caption line
  // holds a "<" at every tag but a "/" only at closing ones, and as the key
  // holds one "/", every place of the key has its "/" one byte in.
  static_assert(kBodyEnd.text()[1] == '/' && kBodyEnd.text().find('/', 2) == std::string_view::npos);
  for (at = line.find('/', 1); at != std::string_view::npos; at = line.find('/', at + 1)) {
    if (line[at - 1] == '<' && starts_with_lower(line.substr(at - 1), kBodyEnd)) {
      keys.body_end = true;
      break;
    }
  }
  return keys;
}

namespace {

/// What the pre-pass finds in a run of lines: the start value text of its
/// last caption, and at its last body end the start of the latest caption
/// before it there, if any.
struct DurationFindings {
  bool body_end = false;
  bool start_before_body_end = false;  // within these lines
  Text start_at_body_end;
  bool start = false;
  Text last_start;
};

DurationFindings scan_duration_lines(LineReader& input) {
  DurationFindings found;
  std::string_view line;
  while (!input.at_end()) {
    input.read_line(line);
    const SamiLineKeys keys = sami_line_keys(line);
    if (keys.body_end) {
      found.body_end = true;
      found.start_before_body_end = found.start;
      if (found.start) found.start_at_body_end = found.last_start;
    }
    if (keys.sync != 0) {
      found.last_start.assign(sami_sync_tag(line, keys.sync).value_text);
      found.start = true;
    }
  }
  return found;
}

// The pre-pass reads a large input in this many parts side by side at most.
constexpr std::size_t kDurationParts = 4;

}  // namespace

void scan_sami_duration(ConversionState& state) {
  // The start value text of the latest caption is kept as it stands; its
  // number is only read, and its number text made, for the last body end.
  // Reading it is a pure function of that text. Each part of the file is
  // read for what it holds, and the parts are then taken in order: a body
  // end with no caption before it in its part takes the latest start of
  // the parts before.
  std::vector<DurationFindings> parts(kDurationParts);
  const std::size_t count =
      state.files.scan_input_in_parts(kDurationParts, [&](std::size_t part, LineReader& lines) {
        parts[part] = scan_duration_lines(lines);
      });
  const Text* latest = nullptr;
  const Text* at_body_end = nullptr;
  bool body_end = false;
  for (std::size_t i = 0; i < count; ++i) {
    const DurationFindings& part = parts[i];
    if (part.body_end) {
      body_end = true;
      at_body_end = part.start_before_body_end ? &part.start_at_body_end : latest;
    }
    if (part.start) latest = &part.last_start;
  }
  if (body_end) {
    state.duration_text = at_body_end != nullptr ? number_text(read_number(*at_body_end) / 1000) : Text{};
  }
  state.input_line = {};
}

void read_sami_captions(ConversionState& state, const Writer& writer) {
  state.files.rewind_input();
  LineReader& input = state.files.input();
  state.input_line_sync = ConversionState::kSyncNotSought;  // nothing left from a run before
  state.input_line_sync_start.reset();

  // Seek the first caption; the header and anything before it are skipped.
  // The place of the SYNC key on the line that opens the caption, found by
  // the look that ended the gathering before, so that it is not sought again.
  std::size_t sync = 0;
  while (!input.at_end()) {
    input.read_line(state.input_line);
    sync = sami_line_keys(state.input_line).sync;
    if (sync != 0) break;
  }

  bool body_end = sync == 0;  // no caption at all: just the trailer
  while (!body_end) {
    const std::string_view opening = state.input_line;
    const SamiSyncTag tag = sami_sync_tag(opening, sync);
    // The value a timed writer read as the end of the cue before is this
    // caption's start: the same text read the same way.
    state.cue_start = state.input_line_sync_start ? *state.input_line_sync_start
                                                  : read_number(tag.value_text);
    state.input_line_sync_start.reset();

    // The caption is its lines joined, less the leading SYNC tag and the
    // paragraph tag: the bytes up to the first ">" at or after the first
    // "<p class=" after the SYNC tag. The caption begins with its opening
    // line, whose first key is the first of the caption too: a key that
    // began earlier would end within that line. So the SYNC tag ends at the
    // ">" its value was read up to.
    std::size_t cut = tag.close + 1;  // bytes of the opening line not kept
    // The paragraph tag mostly stands whole on the opening line: it is then
    // dropped before anything is gathered. A "<p class=" found there is the
    // first of the joined text (one that began earlier would end earlier,
    // within the line too), and a ">" after it there the first after it.
    // Otherwise the joined text is searched once it is gathered.
    bool paragraph_cut = false;
    if (const std::size_t p = find_paragraph(opening.substr(cut)); p != 0) {
      const std::size_t close = opening.find('>', cut + p - 1);
      if (close != std::string_view::npos) {
        cut = close + 1;
        paragraph_cut = true;
      }
    }

    // Gather. compat: these reads make no end-of-file test, so a body that
    // never reaches "</body>" fails with 62 and its last caption is lost.
    // The joined lines may be no longer than a text, the bytes cut from the
    // front counted.
    state.cue_text.assign(opening.substr(cut));
    for (;;) {
      input.read_line(state.input_line);
      const SamiLineKeys keys = sami_line_keys(state.input_line);
      if (keys.body_end || keys.sync != 0) {
        // The line that ends the caption: the timed writers read its SYNC
        // value for the caption's end, at the place found here.
        state.input_line_sync = keys.sync;
        body_end = keys.body_end;
        sync = keys.sync;
        break;
      }
      if (cut + state.cue_text.size() + state.input_line.size() > kMaxTextLength) {
        throw Failure{failure::kBadArgument};
      }
      state.cue_text.append(state.input_line);
    }
    if (!paragraph_cut) {
      if (const std::size_t p = find_paragraph(state.cue_text); p != 0) {
        if (const std::size_t close = state.cue_text.find('>', p - 1); close != Text::npos) {
          state.cue_text.erase(0, close + 1);
        }
      }
    }

    writer.write_cue(state);
    state.input_line_sync = ConversionState::kSyncNotSought;
    state.cue_text.clear();
    state.cue_start = 0;
  }

  writer.write_trailer(state);
}

}  // namespace qs
