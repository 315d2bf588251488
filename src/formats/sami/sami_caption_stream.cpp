// The SAMI caption stream, which hands each SYNC caption on as one cue, and
// the presentation length, which the header pass finds as it reads.
//
// A caption runs from a line holding "<sync start=" up to (not including)
// the next such line or the line holding "</body>"; its lines are joined
// with nothing between them. SAMI gives no end time: a caption ends where
// the next one starts, and the last, ended by the body end, lasts five
// seconds. The stream so holds one caption back until the line that ends
// it is read. Only that caption is held.
#include "common/failure.h"
#include "common/number.h"
#include "common/text.h"
#include "formats/sami/sami.h"
#include "formats/sami/sami_sync.h"

namespace qs {

namespace {

constexpr LowerKey kParagraphKey{"<p class="};

/// `find_lower(text, "<p class=")`. The key mostly stands first, right
/// after the SYNC tag, so that place is tried the quick way first.
std::size_t find_paragraph(std::string_view text) {
  return starts_with_lower(text, kParagraphKey) ? 1 : find_lower(text, kParagraphKey.text());
}

/// The last caption lasts five seconds.
constexpr float kLastCaptionMs = 5000;

}  // namespace

void SamiLength::see(std::string_view line) {
  if (failure_ != 0) return;
  const SamiLineKeys keys = sami_line_keys(line);
  if (keys.body_end) {
    body_end_ = true;
    start_at_body_end_ = start_;
    if (start_) start_before_body_end_ = last_start_;
  }
  if (keys.sync != 0) {
    try {
      last_start_.assign(sami_sync_tag(line, keys.sync).value_text);
    } catch (const Failure& failure) {
      // A pass of its own would stop here: no later line counts.
      failure_ = failure.number();
      return;
    }
    start_ = true;
  }
}

void SamiLength::finish(ScriptInfo& script) const {
  script.length_failure = failure_;
  if (failure_ == 0 && body_end_ && start_at_body_end_) {
    script.last_caption_start = read_number(start_before_body_end_);
  } else {
    script.last_caption_start.reset();
  }
}

void settle_sami_length(Files&, ScriptInfo& script) {
  if (script.length_failure != 0) throw Failure{script.length_failure};
}

void read_sami_captions(Files& files, CueSink& sink) {
  files.rewind_input();
  LineReader& input = files.input();

  // The first caption; the header and anything before it are skipped.
  std::string_view opening;
  std::size_t sync = 0;
  for (;;) {
    if (input.at_end()) return;
    input.read_line(opening);
    sync = sami_line_keys(opening).sync;
    if (sync != 0) break;
  }
  SamiSyncTag tag = sami_sync_tag(opening, sync);

  Text text;
  text.reserve(kMaxTextLength + 1);
  Cue cue;
  cue.markup = Markup::kSamiTags;
  // A caption's start is the end of the one before.
  cue.start = read_number(tag.value_text);
  for (;;) {
    // The caption is its lines joined, less the leading SYNC tag and the
    // paragraph tag: the bytes up to the first ">" at or after the first
    // "<p class=" after the SYNC tag. The caption's first key is that of
    // its opening line, so the SYNC tag ends at the ">" its value was read
    // up to.
    std::size_t cut = tag.close + 1;  // bytes of the opening line not kept
    // The paragraph tag mostly stands whole on the opening line: it is then
    // dropped before anything is gathered. A "<p class=" found there is the
    // first of the joined text, and a ">" after it there the first after
    // it. Otherwise the joined text is searched once it is gathered.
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
    text.assign(opening.substr(cut));
    std::string_view line;
    SamiLineKeys keys;
    for (;;) {
      input.read_line(line);
      keys = sami_line_keys(line);
      if (keys.body_end || keys.sync != 0) break;
      if (cut + text.size() + line.size() > kMaxTextLength) throw Failure{failure::kBadArgument};
      text.append(line);
    }
    std::string_view caption = text;
    if (!paragraph_cut) {
      if (const std::size_t p = find_paragraph(caption); p != 0) {
        if (const std::size_t close = caption.find('>', p - 1); close != std::string_view::npos) {
          caption.remove_prefix(close + 1);
        }
      }
    }
    cue.text = caption;

    // The line that ends the caption: its SYNC tag (the first on it, even
    // beside the body end) is the caption's end and the next caption's
    // start; the body end alone makes the last caption last five seconds.
    cue.end_failure = 0;
    if (keys.sync != 0) {
      try {
        tag = sami_sync_tag(line, keys.sync);
        cue.end = read_number(tag.value_text);
      } catch (const Failure& failure) {
        // A writer that takes the end fails there; one that does not
        // writes the caption, and the stream fails at the next caption.
        cue.end_failure = failure.number();
      }
    } else {
      cue.end = cue.start + kLastCaptionMs;
    }
    sink.put(cue);
    if (keys.body_end) return;
    if (cue.end_failure != 0) throw Failure{cue.end_failure};
    opening = line;
    cue.start = cue.end;
  }
}

}  // namespace qs
