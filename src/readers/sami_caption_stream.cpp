// The SAMI caption stream: a pre-pass that finds the presentation length,
// and the stream that hands each SYNC caption to the chosen output's writer.
//
// A caption runs from a line holding "<sync start=" up to (not including)
// the next such line or the line holding "</body>"; its lines are joined
// with nothing between them. Only the caption being gathered is held.
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "common/failure.h"
#include "common/handoff.h"
#include "common/number.h"
#include "common/text.h"
#include "readers/readers.h"
#include "readers/sami_line_keys.h"
#include "readers/translation_ahead.h"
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

/// Marks of a chunk's reading.
enum ChunkMarks : unsigned {
  // The body end was reached: nothing after it is read.
  kEndsStream = 1,
  // The first line of the chunk holding a key holds the body end: it ends
  // the stream where a caption began before the chunk, and is passed over
  // as any line before the first caption where none did.
  kBodyEndFirst = 2,
};

/// Reads captions, each from its opening line to the line that ends it,
/// each translated as it is read where `ahead` has a translation.
class CaptionReader {
 public:
  CaptionReader(LineReader& input, TranslationAhead& ahead) : input_(input), ahead_(ahead) {}

  /// The captions that open in `chunk`: those whose SYNC line begins there.
  /// With `captions_before` (a caption began in a chunk before, as the
  /// reading of any chunk but the first takes it), from the first line there
  /// that holds a key: the lines before it end that caption, read on past
  /// its chunk's end for them. Otherwise from the first SYNC line, all
  /// before it passed over. Returns marks.
  unsigned read_chunk(const InputChunk& chunk, CueBatch<SamiCue>& batch, bool captions_before) {
    if (!captions_before) {
      if (!seek_first_caption(chunk.end)) return 0;
    } else {
      for (;;) {
        if (input_.at_end()) return 0;
        input_.read_line(opening_);
        if (input_.place_of(opening_) >= chunk.end) return 0;
        const SamiLineKeys keys = sami_line_keys(opening_);
        if (keys.body_end) return kEndsStream | kBodyEndFirst;
        sync_ = keys.sync;
        if (sync_ != 0) break;
      }
    }
    for (;;) {
      read_caption(batch);
      if (body_end_) return kEndsStream;
      if (opening_place_ >= chunk.end) return 0;
    }
  }

 private:
  /// Seeks the first caption; the header and anything before it are
  /// skipped. Lines that begin at `end` or after are not looked at. False
  /// when no caption begins before `end`.
  bool seek_first_caption(std::uint64_t end) {
    while (!input_.at_end()) {
      input_.read_line(opening_);
      if (input_.place_of(opening_) >= end) return false;
      sync_ = sami_line_keys(opening_).sync;
      if (sync_ != 0) return true;
    }
    return false;
  }

  /// Gathers the caption `opening_` opens into `batch`; the line that ends
  /// it becomes `opening_`.
  void read_caption(CueBatch<SamiCue>& batch);

  LineReader& input_;
  TranslationAhead& ahead_;
  bool body_end_ = false;
  // The line that opens the next caption, its place in the file (readers by
  // place) and the place of the SYNC key on it, found by the look that
  // ended the gathering before, so that it is not sought again.
  std::string_view opening_;
  std::uint64_t opening_place_ = 0;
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
  const std::size_t gathered_at = cue.text_at;
  if (!paragraph_cut) {
    const std::string_view text = batch.text(cue.text_at, cue.text_size);
    if (const std::size_t p = find_paragraph(text); p != 0) {
      if (const std::size_t close = text.find('>', p - 1); close != std::string_view::npos) {
        cue.text_at += close + 1;
        cue.text_size -= close + 1;
      }
    }
  }
  if (ahead_.translates()) {
    // The text translated takes the place of the lines gathered.
    const std::string_view translated = ahead_.translated(batch.text(cue.text_at, cue.text_size));
    bytes.resize(gathered_at);
    bytes.append(translated);
    cue.text_at = gathered_at;
    cue.text_size = translated.size();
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
  opening_place_ = input_.place_of(line);
  sync_ = keys.sync;
  body_end_ = keys.body_end;
}

}  // namespace

void read_sami_captions(ConversionState& state, const Writer& writer) {
  const auto write = [&](const SamiCue& cue, const CueBatch<SamiCue>& batch) {
    state.cue_start = cue.start;
    state.cue_text.assign(batch.text(cue.text_at, cue.text_size));
    state.cue_text_translated = writer.translate_cue != nullptr;
    state.input_line = batch.text(cue.line_at, cue.line_size);
    state.input_line_sync = cue.sync;
    writer.write_cue(state);
    state.cue_text_translated = false;
    state.input_line_sync = ConversionState::kSyncNotSought;
    state.input_line = {};
    state.cue_text.clear();
    state.cue_start = 0;
  };

  // The input is read in chunks, a large one on threads of its own while
  // the captions read before are written. Every chunk but the first is
  // read as though a caption began before it.
  bool captions_before = false;
  std::unique_ptr<LineReader> again;  // for a chunk read again, once needed
  std::optional<TranslationAhead> again_ahead;
  run_chunked_stream<SamiCue>(
      state.files, state.files.reading_threads(),
      [&] { return TranslationAhead(state, writer.translate_cue); },
      [](const InputChunk& chunk, LineReader& lines, ChunkOutput<SamiCue>& output,
         TranslationAhead& ahead) {
        output.marks = CaptionReader(lines, ahead).read_chunk(chunk, output.batch, chunk.index > 0);
      },
      [&](ChunkOutput<SamiCue>& output) {
        if ((output.marks & kBodyEndFirst) != 0 && !captions_before) {
          // No caption began before this chunk after all: its body end is
          // passed over as any line before the first caption. The chunk is
          // read again so, here, as rare as such a body end is.
          if (!again) {
            again = state.files.input_reader_by_place();
            again_ahead.emplace(state, writer.translate_cue);
          }
          again->read_from(output.chunk.begin, output.chunk.end);
          output.batch.clear();
          output.failure = nullptr;
          try {
            output.marks = CaptionReader(*again, *again_ahead).read_chunk(output.chunk, output.batch, false);
          } catch (...) {
            output.failure = std::current_exception();
          }
        }
        for (const SamiCue& cue : output.batch.records) write(cue, output.batch);
        captions_before = captions_before || !output.batch.records.empty();
        if (output.failure) std::rethrow_exception(output.failure);
        return (output.marks & kEndsStream) == 0;
      });
  writer.write_trailer(state);
}

}  // namespace qs
