// The SAMI caption stream: a pre-pass that finds the presentation length,
// and the stream that hands each SYNC caption to the chosen output's writer.
//
// A caption runs from a line holding "<sync start=" up to (not including)
// the next such line or the line holding "</body>"; its lines are joined
// with nothing between them. Only the caption being gathered is held.
#include <vector>

#include "common/failure.h"
#include "common/handoff.h"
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

namespace {

/// A caption as the stream hands it to the writer: its start, its text and
/// the line that ends it, both in the batch's bytes, and the place of the
/// SYNC key on that line (0 for the body end).
struct SamiCue {
  float start;
  std::size_t text_at;
  std::size_t text_size;
  std::size_t line_at;
  std::size_t line_size;
  std::size_t sync;
};

/// Reads the captions of the input, a batch at a time.
class CaptionReader {
 public:
  explicit CaptionReader(LineReader& input) : input_(input) {}

  /// Adds the next captions to `batch` until it is full; false once the
  /// body end is reached.
  bool read(CueBatch<SamiCue>& batch) {
    if (!started_) seek_first_caption();
    while (!body_end_) {
      if (batch.full()) return true;
      read_caption(batch);
    }
    return false;
  }

 private:
  /// Seeks the first caption; the header and anything before it are
  /// skipped.
  void seek_first_caption() {
    started_ = true;
    while (!input_.at_end()) {
      input_.read_line(opening_);
      sync_ = sami_line_keys(opening_).sync;
      if (sync_ != 0) break;
    }
    body_end_ = sync_ == 0;  // no caption at all: just the trailer
  }

  void read_caption(CueBatch<SamiCue>& batch);

  LineReader& input_;
  bool started_ = false;
  bool body_end_ = false;
  // The line that opens the next caption, and the place of the SYNC key on
  // it, found by the look that ended the gathering before, so that it is
  // not sought again.
  std::string_view opening_;
  std::size_t sync_ = 0;
};

void CaptionReader::read_caption(CueBatch<SamiCue>& batch) {
  const SamiSyncTag tag = sami_sync_tag(opening_, sync_);
  SamiCue cue{};
  cue.start = read_number(tag.value_text);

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
  if (const std::size_t p = find_paragraph(opening_.substr(cut)); p != 0) {
    const std::size_t close = opening_.find('>', cut + p - 1);
    if (close != std::string_view::npos) {
      cut = close + 1;
      paragraph_cut = true;
    }
  }

  // Gather. compat: these reads make no end-of-file test, so a body that
  // never reaches "</body>" fails with 62 and its last caption is lost.
  // The joined lines may be no longer than a text, the bytes cut from the
  // front counted.
  Text& bytes = batch.bytes;
  cue.text_at = bytes.size();
  bytes.append(opening_.substr(cut));
  std::string_view line;
  SamiLineKeys keys;
  for (;;) {
    input_.read_line(line);
    keys = sami_line_keys(line);
    if (keys.body_end || keys.sync != 0) break;
    if (cut + (bytes.size() - cue.text_at) + line.size() > kMaxTextLength) {
      throw Failure{failure::kBadArgument};
    }
    bytes.append(line);
  }
  cue.text_size = bytes.size() - cue.text_at;
  if (!paragraph_cut) {
    const std::string_view text = batch.text(cue.text_at, cue.text_size);
    if (const std::size_t p = find_paragraph(text); p != 0) {
      if (const std::size_t close = text.find('>', p - 1); close != std::string_view::npos) {
        cue.text_at += close + 1;
        cue.text_size -= close + 1;
      }
    }
  }

  // The line that ends the caption: the timed writers read its SYNC value
  // for the caption's end, at the place found here. It opens the next
  // caption, unless it is the body end.
  cue.line_at = bytes.size();
  cue.line_size = line.size();
  bytes.append(line);
  cue.sync = keys.sync;
  batch.records.push_back(cue);
  opening_ = line;
  sync_ = keys.sync;
  body_end_ = keys.body_end;
}

}  // namespace

void read_sami_captions(ConversionState& state, const Writer& writer) {
  state.files.rewind_input();
  CaptionReader captions(state.files.input());
  // A large input is read on a thread of its own while the writer writes
  // the captions read before.
  run_cue_stream<SamiCue>(
      state.files.reads_beside_writing(),
      [&](CueBatch<SamiCue>& batch) { return captions.read(batch); },
      [&](const SamiCue& cue, const CueBatch<SamiCue>& batch) {
        state.cue_start = cue.start;
        state.cue_text.assign(batch.text(cue.text_at, cue.text_size));
        state.input_line = batch.text(cue.line_at, cue.line_size);
        state.input_line_sync = cue.sync;
        writer.write_cue(state);
        state.input_line_sync = ConversionState::kSyncNotSought;
        state.input_line = {};
        state.cue_text.clear();
        state.cue_start = 0;
      });
  writer.write_trailer(state);
}

}  // namespace qs
