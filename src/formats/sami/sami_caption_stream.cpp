// The SAMI caption stream, which hands each SYNC caption on as one cue, and
// the presentation length, which the header pass finds as it reads.
//
// A caption runs from a line holding a SYNC key ("<sync start=", also with
// blanks around "=") up to (not including) the next such line or the line
// holding "</body>"; its lines are joined as the screen shows them (see
// `joint`). SAMI gives no end time: a caption ends where the next one
// starts, and the last, ended by the body end, lasts five seconds. The
// stream so holds one caption back until the line that ends it is read.
// Only that caption is held. Lines are read as `SamiLines` splits them, so
// a body written on one line is a line for each caption.
#include <utility>

#include "common/failure.h"
#include "common/number.h"
#include "common/stop.h"
#include "common/text.h"
#include "formats/cue_text.h"
#include "formats/sami/sami.h"
#include "formats/sami/sami_caption.h"
#include "formats/sami/sami_lines.h"
#include "formats/sami/sami_sync.h"

namespace qs {

namespace {

// The class key as nearly every file writes it, one blank and no other.
constexpr LowerKey kParagraphKey{"<p class="};

bool begins_with_class_key(std::string_view text) {
  return starts_with_lower(text, kParagraphKey) || sami_class_key(text) != 0;
}

/// `find_paragraph` for a text that does not begin with "<p class=". Kept
/// out of line, so that the usual caption pays for its quick look only.
[[gnu::noinline]] std::size_t find_later_paragraph(std::string_view text) {
  if (sami_class_key(text) != 0) return 1;
  for (std::size_t at = text.find('<', 1); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (at + 1 < text.size() && lower_byte(text[at + 1]) == 'p' && begins_with_class_key(text.substr(at))) {
      return at + 1;
    }
  }
  return 0;
}

/// 1-based place of the first class key in `text`, 0 when there is none.
/// The key mostly stands first, right after the SYNC tag, so that place is
/// tried the quick way first.
std::size_t find_paragraph(std::string_view text) {
  return starts_with_lower(text, kParagraphKey) ? 1 : find_later_paragraph(text);
}

/// A byte that shows on screen as it stands: no tag bracket and no blank.
bool is_visible_byte(char c) { return c != '<' && c != '>' && c != ' ' && c != '\t'; }

/// Whether `line` opens a paragraph: after leading blanks, "<p" followed by
/// a blank, a tab or ">" (letter case aside).
bool opens_paragraph(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && line[at] == ' ') ++at;
  return at + 2 < line.size() && line[at] == '<' && lower_byte(line[at + 1]) == 'p' &&
         (line[at + 2] == ' ' || line[at + 2] == '\t' || line[at + 2] == '>');
}

/// What goes between a caption's text so far and its next line. Real files
/// break a caption's lines where the screen shows a blank between words
/// ("받습니다." and "그러니까" on two lines), and give each language's
/// paragraph of a shared SYNC its own line: a line that opens a further
/// paragraph after text that shows starts a new line on screen, and two
/// visible bytes that meet at the join get a blank between them. Lines that
/// meet at a tag or a blank join as written.
std::string_view joint(std::string_view text, std::string_view line, ShownText& shown) {
  if (text.empty() || line.empty()) return {};
  // A line that opens a paragraph begins with no visible byte.
  if (is_visible_byte(line.front())) return is_visible_byte(text.back()) ? " " : "";
  return opens_paragraph(line) && shown.in(text) ? "<br>" : "";
}

/// The last caption lasts five seconds.
constexpr float kLastCaptionMs = 5000;

}  // namespace

void SamiCaption::open(std::string_view opening, std::size_t tag_close) {
  // The caption is its lines joined, less the leading SYNC tag and the
  // paragraph tag: the bytes up to the first ">" at or after the first
  // class key after the SYNC tag. The caption's first key is that of its
  // opening line, so the SYNC tag ends at the ">" its value was read up to.
  cut_ = tag_close + 1;
  // The paragraph tag mostly stands whole on the opening line: it is then
  // dropped before anything is gathered. A class key found there is the
  // first of the joined text, and a ">" after it there the first after it.
  // Otherwise the joined text is searched once it is gathered.
  paragraph_cut_ = false;
  if (const std::size_t p = find_paragraph(opening.substr(cut_)); p != 0) {
    const std::size_t close = opening.find('>', cut_ + p - 1);
    if (close != std::string_view::npos) {
      cut_ = close + 1;
      paragraph_cut_ = true;
    }
  }
  text_.assign(opening.substr(cut_));
  shown_ = ShownText{};
}

bool SamiCaption::add(std::string_view line) {
  const std::string_view between = joint(text_, line, shown_);
  if (cut_ + text_.size() + between.size() + line.size() > kMaxTextLength) return false;
  text_.append(between);
  text_.append(line);
  return true;
}

std::string_view SamiCaption::text() const {
  std::string_view caption = text_;
  if (!paragraph_cut_) {
    if (const std::size_t p = find_paragraph(caption); p != 0) {
      if (const std::size_t close = caption.find('>', p - 1); close != std::string_view::npos) {
        caption.remove_prefix(close + 1);
      }
    }
  }
  return caption;
}

void SamiClassNames::note(std::string_view name, bool kept) {
  kept_found = kept_found || kept;
  if (kept_found || more || name.empty()) return;
  const std::string_view shown = name.substr(0, kLongestNamed);
  for (const Text& known : names) {
    if (known.size() == shown.size() && lower_case(known) == lower_case(shown)) return;
  }
  if (names.size() == kMostNamed) {
    more = true;
    return;
  }
  names.emplace_back(shown);
}

Text SamiClassNames::list() const {
  Text text;
  for (const Text& name : names) text.append(text.empty() ? "" : ", ").append(name);
  if (more) text.append(" and more");
  return text;
}

std::string_view sami_class_name(std::string_view after_key) {
  if (!after_key.empty() && (after_key.front() == '"' || after_key.front() == '\'')) {
    after_key.remove_prefix(1);
  }
  return after_key.substr(0, after_key.find_first_of("> \t\"'"));
}

void SamiClassCaption::open(std::string_view opening, std::size_t tag_close) {
  text_.clear();
  shown_ = ShownText{};
  paragraph_start_ = 0;
  in_kept_ = in_tag_ = kept_ = false;
  line_bytes_ = opening.size();
  // The opening line is no longer than a text, nor is what is kept of it.
  take(opening.substr(tag_close + 1));
}

bool SamiClassCaption::add(std::string_view line) {
  line_bytes_ += line.size();
  if (line_bytes_ > kMaxTextLength) return false;
  if (line.empty()) return true;
  if (in_kept_ && !in_tag_) {
    // The joint of SamiCaption, within the paragraph; a line that opens a
    // paragraph of a class begins a paragraph of its own.
    std::string_view between;
    if (is_visible_byte(line.front())) {
      if (text_.size() > paragraph_start_ && is_visible_byte(text_.back())) between = " ";
    } else if (opens_paragraph(line) &&
               sami_class_key(line.substr(line.find_first_not_of(' '))) == 0 &&
               shown_.in(text_)) {
      between = "<br>";
    }
    if (!keep(between)) return false;
  }
  return take(line);
}

bool SamiClassCaption::take(std::string_view part) {
  std::size_t from = 0;
  if (in_tag_) {
    const std::size_t close = part.find('>');
    if (close == std::string_view::npos) return true;
    in_tag_ = false;
    from = close + 1;
  }
  for (std::size_t at = part.find('<', from); at != std::string_view::npos; at = part.find('<', at + 1)) {
    const std::size_t key = sami_class_key(part.substr(at));
    if (key == 0) continue;
    if (!keep(part.substr(from, at - from)) || !begin_paragraph(sami_class_name(part.substr(at + key)))) {
      return false;
    }
    const std::size_t close = part.find('>', at + key);
    if (close == std::string_view::npos) {
      in_tag_ = true;
      return true;
    }
    from = close + 1;
    at = close;
  }
  return keep(part.substr(from));
}

bool SamiClassCaption::keep(std::string_view piece) {
  if (!in_kept_ || piece.empty()) return true;
  if (text_.size() + piece.size() > kMaxTextLength) return false;
  text_.append(piece);
  return true;
}

bool SamiClassCaption::begin_paragraph(std::string_view name) {
  in_kept_ = name.size() == kept_class_.size() && starts_with_lower(name, kept_class_);
  if (names_ != nullptr) names_->note(name, in_kept_);
  if (!in_kept_) return true;
  if (shown_.in(text_)) {
    constexpr std::string_view kBreak = "<br>";
    if (text_.size() + kBreak.size() > kMaxTextLength) return false;
    text_.append(kBreak);
  }
  kept_ = true;
  paragraph_start_ = text_.size();
  return true;
}

// With a class kept, the captions that the stream keeps: the one open, and
// the last kept before it and before the body end.
struct SamiLength::KeptClass {
  explicit KeptClass(std::string_view kept) : kept_class(lower_case(kept)), given(kept) {}

  /// The open caption ends: it is the last kept when it is kept.
  void close_caption() {
    if (open && caption.kept()) {
      std::swap(caption, last_kept);
      std::swap(start, last_kept_start);
      last_kept_too_long = too_long;
      have_last_kept = true;
    }
    open = false;
  }

  Text kept_class;  // lower-cased
  Text given;       // as given, for the message
  SamiClassNames names;
  SamiClassCaption caption{kept_class, &names};
  Text start;  // the open caption's start value text
  bool open = false;
  bool too_long = false;
  SamiClassCaption last_kept{kept_class, &names};  // swapped with `caption`
  Text last_kept_start;
  bool last_kept_too_long = false;
  bool have_last_kept = false;
  // That caption at the last body end.
  Text text_before_body_end;
  bool too_long_before_body_end = false;
};

SamiLength::SamiLength(std::string_view kept_class) {
  if (!kept_class.empty()) kept_class_ = std::make_unique<KeptClass>(kept_class);
}

SamiLength::~SamiLength() = default;

void SamiLength::see_kept_class(std::string_view line, const SamiLineKeys& keys) {
  KeptClass& kept = *kept_class_;
  if (keys.body_end) {
    body_end_ = true;
    kept.close_caption();
    start_at_body_end_ = kept.have_last_kept;
    if (kept.have_last_kept) {
      start_before_body_end_ = kept.last_kept_start;
      kept.text_before_body_end.assign(kept.last_kept.text());
      kept.too_long_before_body_end = kept.last_kept_too_long;
    }
  }
  if (keys.sync != 0) {
    SamiSyncTag tag{};
    try {
      tag = sami_sync_tag(line, keys);
    } catch (const Failure& failure) {
      failure_ = failure.number();
      return;
    }
    kept.close_caption();
    kept.start.assign(tag.value_text);
    kept.caption.open(line, tag.close);
    kept.open = true;
    kept.too_long = false;
  } else if (kept.open && !kept.too_long) {
    // A caption too long fails the stream there; its text is not looked at.
    kept.too_long = !kept.caption.add(line);
  }
}

void SamiLength::check_kept_class() const {
  if (!kept_class_ || failure_ != 0 || kept_class_->names.kept_found) return;
  const SamiClassNames& names = kept_class_->names;
  throw Stop{1, "no paragraph of class " + kept_class_->given +
                    (names.names.empty() ? "; the file's paragraphs have no class"
                                         : "; the file has " + names.list())};
}

void SamiLength::see(std::string_view line, const SamiLineKeys& keys) {
  if (failure_ != 0) return;
  if (kept_class_) {
    see_kept_class(line, keys);
    return;
  }
  if (keys.body_end) {
    body_end_ = true;
    start_at_body_end_ = start_;
    if (start_) start_before_body_end_ = last_start_;
    // The caption stream ends its last caption here.
    if (caption_open_) {
      std::swap(caption_before_body_end_, caption_);
      caption_open_ = false;
    }
  }
  if (keys.sync != 0) {
    try {
      const SamiSyncTag tag = sami_sync_tag(line, keys);
      last_start_.assign(tag.value_text);
      caption_.tag_close = tag.close;
    } catch (const Failure& failure) {
      // A pass of its own would stop here: no later line counts.
      failure_ = failure.number();
      return;
    }
    start_ = true;
    caption_open_ = true;
    caption_.lines.assign(line);
    caption_.lines.push_back('\n');
    caption_.line_bytes = line.size();
    caption_.too_long = false;
  } else if (caption_open_ && !caption_.too_long && !line.empty()) {
    // The joined lines are at least as long as the lines: a caption whose
    // lines are longer than a text fails the stream there, and its text
    // is not looked at.
    caption_.line_bytes += line.size();
    caption_.too_long = caption_.line_bytes > kMaxTextLength;
    if (!caption_.too_long) {
      caption_.lines.append(line);
      caption_.lines.push_back('\n');
    }
  }
}

namespace {

/// Joins to `caption` (SamiCaption or SamiClassCaption) the lines after its
/// opening one, up to the line that ends it, which is left in `line` with
/// its keys: one holding a SYNC key or the body end. A caption that would
/// grow longer than a text is failure 5.
template <typename Caption>
[[gnu::always_inline]] inline void gather_caption(SamiLines& input, Caption& caption,
                                                 std::string_view& line, SamiLineKeys& keys) {
  for (;;) {
    input.read_line(line, keys);
    if (keys.body_end || keys.sync != 0) return;
    if (!caption.add(line)) throw Failure{failure::kBadArgument};
  }
}

/// Whether the caption of `kept` shows text, as the timed writers see it.
bool shows_text(const SamiLength::CaptionLines& kept, const ScriptInfo& script) {
  if (kept.too_long) return true;
  std::string_view lines = kept.lines;
  SamiCaption caption;
  bool opening = true;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end + 1);
    if (opening) {
      caption.open(line, kept.tag_close);
      opening = false;
    } else if (!caption.add(line)) {
      return true;
    }
  }
  Cue last;
  last.text = caption.text();
  last.markup = Markup::kSamiTags;
  return shows_timed_text(last, script);
}

}  // namespace

void SamiLength::finish(ScriptInfo& script) const {
  script.length_failure = failure_;
  script.last_caption_shows_text = false;
  if (failure_ == 0 && body_end_ && start_at_body_end_) {
    script.last_caption_start = read_number(start_before_body_end_);
    if (kept_class_) {
      Cue last;
      last.text = kept_class_->text_before_body_end;
      last.markup = Markup::kSamiTags;
      script.last_caption_shows_text =
          kept_class_->too_long_before_body_end || shows_timed_text(last, script);
    } else {
      script.last_caption_shows_text = shows_text(caption_before_body_end_, script);
    }
  } else {
    script.last_caption_start.reset();
  }
}

void settle_sami_length(Files&, ScriptInfo& script) {
  if (script.length_failure != 0) throw Failure{script.length_failure};
}

namespace {

/// The caption stream from its first caption on, with a class kept: a
/// caption without a paragraph of that class is passed over, so that the
/// kept caption before it lasts until the next kept caption starts; the
/// last kept caption lasts five seconds, as the last caption does. A SYNC
/// tag beside the body end begins no caption that could be kept.
[[gnu::noinline]] void read_kept_class(SamiLines& input, std::string_view opening,
                                       const SamiLineKeys& opening_keys, std::string_view kept_class,
                                       CueSink& sink) {
  const Text kept = lower_case(kept_class);
  SamiClassCaption caption(kept);
  Text held;  // the text of the kept caption that waits for its end
  Cue cue;
  cue.markup = Markup::kSamiTags;
  bool holding = false;
  SamiSyncTag tag = sami_sync_tag(opening, opening_keys);
  for (;;) {
    // compat: as in the stream of every caption, these reads make no
    // end-of-file test.
    const float start = read_number(tag.value_text);
    caption.open(opening, tag.close);
    std::string_view line;
    SamiLineKeys keys;
    gather_caption(input, caption, line, keys);
    if (caption.kept()) {
      if (holding) {
        cue.end = start;
        sink.put(cue);
      }
      held.assign(caption.text());
      cue.text = held;
      cue.start = start;
      holding = true;
    }
    if (keys.body_end) break;
    tag = sami_sync_tag(line, keys);
    opening = line;
  }
  if (holding) {
    cue.end = cue.start + kLastCaptionMs;
    sink.put(cue);
  }
}

}  // namespace

void read_sami_captions(Files& files, const ReadingSettings& reading, CueSink& sink) {
  files.rewind_input();
  SamiLines input(files.input());

  // The first caption; the header and anything before it are skipped.
  std::string_view opening;
  SamiLineKeys opening_keys;
  for (;;) {
    if (input.at_end()) return;
    input.read_line(opening, opening_keys);
    if (opening_keys.sync != 0) break;
  }
  if (!reading.caption_class.empty()) {
    read_kept_class(input, opening, opening_keys, reading.caption_class, sink);
    return;
  }
  SamiSyncTag tag = sami_sync_tag(opening, opening_keys);

  SamiCaption caption;
  Cue cue;
  cue.markup = Markup::kSamiTags;
  // A caption's start is the end of the one before.
  cue.start = read_number(tag.value_text);
  for (;;) {
    // compat: these reads make no end-of-file test, so a body that never
    // reaches "</body>" fails with 62 and its last caption is lost.
    caption.open(opening, tag.close);
    std::string_view line;
    SamiLineKeys keys;
    gather_caption(input, caption, line, keys);
    cue.text = caption.text();

    // The line that ends the caption: its SYNC tag (the first on it, even
    // beside the body end) is the caption's end and the next caption's
    // start; the body end alone makes the last caption last five seconds.
    cue.end_failure = 0;
    if (keys.sync != 0) {
      try {
        tag = sami_sync_tag(line, keys);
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
