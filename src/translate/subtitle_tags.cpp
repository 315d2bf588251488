// Caption markup rewritten as the tags of SubRip and WebVTT cues.
//
// One pass over the caption, tag by tag: a tag is "<" up to the first ">"
// after it (one that never closes reaches to the end of the caption, as the
// other outputs take it), and the text between the tags has its references
// decoded and its blanks gathered. What is written goes line by line into
// one text, the lines joined by "\n": a cue ends at its first empty line, so
// a break is written only once visible text follows it, and a line never
// begins or ends with a blank.
//
// Tags that open an element (italic, bold, underline, a colour) are noted
// on a small stack, so that an end tag without its start is dropped, a
// font tag without a colour goes together with its end tag, and what is
// still open at the end of the cue is closed there.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/failure.h"
#include "translate/references.h"
#include "translate/translate.h"

namespace qs {

namespace {

/// An element a tag opens, as the stack notes it.
enum class Element : std::uint8_t { kItalic, kBold, kUnderline, kColour, kFontWithoutColour };

/// The WebVTT default text colour classes and their colours.
struct ColourClass {
  std::string_view name;
  int red;
  int green;
  int blue;
};
constexpr std::array<ColourClass, 8> kColourClasses = {{
    {"white", 255, 255, 255},
    {"lime", 0, 255, 0},
    {"cyan", 0, 255, 255},
    {"red", 255, 0, 0},
    {"yellow", 255, 255, 0},
    {"magenta", 255, 0, 255},
    {"blue", 0, 0, 255},
    {"black", 0, 0, 0},
}};

int hex_value(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

/// The class of the default colour nearest to `hex` ("#rrggbb", lower
/// case), by the distance of the red, green and blue values; the first of
/// the list at an equal distance.
std::string_view nearest_colour_class(std::string_view hex) {
  const auto component = [hex](std::size_t at) {
    return hex_value(hex[at]) * 16 + hex_value(hex[at + 1]);
  };
  const int red = component(1);
  const int green = component(3);
  const int blue = component(5);
  std::string_view nearest;
  int least = 0;
  for (const ColourClass& colour : kColourClasses) {
    const int distance = (red - colour.red) * (red - colour.red) +
                         (green - colour.green) * (green - colour.green) +
                         (blue - colour.blue) * (blue - colour.blue);
    if (nearest.empty() || distance < least) {
      nearest = colour.name;
      least = distance;
    }
  }
  return nearest;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/// The bytes that begin SSA codes, breaks, tags or references.
constexpr auto kOpensMarkup = [] {
  std::array<bool, 256> opens{};
  for (const char c : std::string_view("{\\<&")) opens[static_cast<unsigned char>(c)] = true;
  return opens;
}();

/// The bytes that end a run of plain text: the blanks and the characters of
/// the markup ("&", "<", ">").
constexpr auto kEndsPlainRun = [] {
  std::array<bool, 256> ends{};
  for (const char c : std::string_view(" \t\r\n&<>")) ends[static_cast<unsigned char>(c)] = true;
  return ends;
}();
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/// The value of the colour attribute of a font tag's inside (the bytes
/// between "<font" and ">"): after a blank, "color", "=" with blanks about
/// it, and the value, in quotes or up to the next blank; empty when there
/// is none.
std::string_view colour_attribute(std::string_view inside) {
  for (std::size_t at = 0; at + 5 < inside.size(); ++at) {
    if (!is_blank(inside[at]) || !starts_with_lower(inside.substr(at + 1), "color")) continue;
    std::size_t value = at + 6;
    while (value < inside.size() && is_blank(inside[value])) ++value;
    if (value >= inside.size() || inside[value] != '=') continue;
    ++value;
    while (value < inside.size() && is_blank(inside[value])) ++value;
    if (value >= inside.size()) return {};
    const char quote = inside[value];
    if (quote == '"' || quote == '\'') {
      const std::size_t close = inside.find(quote, value + 1);
      return inside.substr(value + 1, close == std::string_view::npos ? std::string_view::npos
                                                                      : close - value - 1);
    }
    std::size_t end = value;
    while (end < inside.size() && !is_blank(inside[end]) && inside[end] != '/') ++end;
    return inside.substr(value, end - value);
  }
  return {};
}

/// What a tag is, from its inside (the bytes between "<" and ">").
struct TagKind {
  enum Kind { kOther, kBreak, kElement } kind = kOther;
  Element element = Element::kItalic;
  bool end_tag = false;
};

TagKind tag_kind(std::string_view inside) {
  TagKind tag;
  std::size_t at = 0;
  if (!inside.empty() && inside[0] == '/') {
    tag.end_tag = true;
    at = 1;
  }
  std::size_t name_end = at;
  while (name_end < inside.size() && is_letter(inside[name_end])) ++name_end;
  // The name ends the tag, or a blank or "/" follows it.
  if (name_end < inside.size() && !is_blank(inside[name_end]) && inside[name_end] != '/') return tag;
  const std::string_view name = inside.substr(at, name_end - at);
  const auto is = [name](std::string_view lowered) {
    return name.size() == lowered.size() && starts_with_lower(name, lowered);
  };
  if (is("br")) {
    tag.kind = TagKind::kBreak;  // "</br>" breaks the line too, as browsers take it
  } else if (is("i")) {
    tag = {TagKind::kElement, Element::kItalic, tag.end_tag};
  } else if (is("b")) {
    tag = {TagKind::kElement, Element::kBold, tag.end_tag};
  } else if (is("u")) {
    tag = {TagKind::kElement, Element::kUnderline, tag.end_tag};
  } else if (is("font")) {
    // An opening font tag is told from its colour by the caller.
    tag = {TagKind::kElement, Element::kColour, tag.end_tag};
  }
  return tag;
}

/// The caption being written: its lines, the blank or break that waits for
/// visible text, and the elements open.
///
/// A waiting blank or break is put, once visible text follows, where it
/// stood among the tags: start tags written after it come after it, end
/// tags before it, so that a line neither ends with a start tag nor begins
/// with an end tag.
class CueWriter {
 public:
  CueWriter(Text& out, TargetMarkup target, bool utf8_text)
      : out_(out), webvtt_(target == TargetMarkup::kWebVtt), utf8_text_(utf8_text) {
    out_.clear();
  }

  /// A run of text, its references decoded.
  void text(std::string_view run) {
    const std::size_t size = run.size();
    for (std::size_t at = 0; at < size;) {
      const char c = run[at];
      // SubRip has no reference for "<": its players take a "<" that a
      // letter or "/" follows for a tag's start, and drop the "tag" up to
      // the next ">". In UTF-8 a zero width space after it keeps it text.
      if (after_lt_ && utf8_text_ && (is_letter(c) || c == '/')) out_.append(kZeroWidthSpace);
      after_lt_ = false;
      if (is_blank(c)) {
        if (shown_ && waiting_ == 0) wait(' ');
        ++at;
        continue;
      }
      if (waiting_ != 0) {
        out_.insert(waiting_at_, 1, waiting_);
        waiting_ = 0;
      }
      shown_ = true;
      if (c == '&' || c == '<' || c == '>') {
        if (webvtt_) {
          out_.append(c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;");
        } else {
          out_.push_back(c);
          after_lt_ = c == '<';
        }
        ++at;
        continue;
      }
      // The bytes up to the next blank or character of the markup, whole,
      // and on past a single blank between two of them, which is written as
      // it stands.
      const auto plain = [&run](std::size_t i) { return !kEndsPlainRun[static_cast<unsigned char>(run[i])]; };
      std::size_t end = at + 1;
      for (;;) {
        while (end < size && plain(end)) ++end;
        if (end + 1 >= size || run[end] != ' ' || !plain(end + 1)) break;
        end += 2;
      }
      out_.append(run.data() + at, end - at);
      at = end;
    }
  }

  /// A line break: written before the next visible text, if any comes. A
  /// run of breaks is one, with the blanks about them, and a break before
  /// the cue's text is none.
  void line_break() {
    if (!shown_) return;
    if (waiting_ == 0) wait('\n');
    waiting_ = '\n';
  }

  /// A start tag of `element`; `colour` is the "#rrggbb" of a colour.
  void open(Element element, std::string_view colour) {
    if (depth_ == open_.size()) return;  // too deep: neither it nor its end is written
    open_[depth_++] = element;
    if (waiting_ != 0) opened_after_wait_ = true;
    switch (element) {
      case Element::kItalic:
        out_.append("<i>");
        return;
      case Element::kBold:
        out_.append("<b>");
        return;
      case Element::kUnderline:
        out_.append("<u>");
        return;
      case Element::kColour:
        if (webvtt_) {
          out_.append("<c.").append(nearest_colour_class(colour)).append(">");
        } else {
          out_.append("<font color=\"").append(colour).append("\">");
        }
        return;
      case Element::kFontWithoutColour:
        return;
    }
  }

  /// An end tag: closes the innermost open element it ends (a font's end
  /// tag ends a font with or without colour); dropped where none is open.
  void close(Element element) {
    for (std::size_t i = depth_; i-- > 0;) {
      const Element open = open_[i];
      const bool font = element == Element::kColour &&
                        (open == Element::kColour || open == Element::kFontWithoutColour);
      if (open != element && !font) continue;
      for (std::size_t j = i + 1; j < depth_; ++j) open_[j - 1] = open_[j];
      --depth_;
      put_end(open);
      return;
    }
  }

  /// Ends the cue: the elements still open are closed; a cue without
  /// visible text is empty.
  void finish() {
    if (!shown_) {
      out_.clear();
      return;
    }
    while (depth_ > 0) put_end(open_[--depth_]);
    if (out_.size() > kMaxTextLength) throw Failure{failure::kBadArgument};
  }

 private:
  void wait(char separator) {
    waiting_ = separator;
    waiting_at_ = out_.size();
    opened_after_wait_ = false;
  }

  void put_end(Element element) {
    std::string_view tag;
    switch (element) {
      case Element::kItalic:
        tag = "</i>";
        break;
      case Element::kBold:
        tag = "</b>";
        break;
      case Element::kUnderline:
        tag = "</u>";
        break;
      case Element::kColour:
        tag = webvtt_ ? "</c>" : "</font>";
        break;
      case Element::kFontWithoutColour:
        return;
    }
    out_.append(tag);
    if (waiting_ != 0 && !opened_after_wait_) waiting_at_ = out_.size();
  }

  static constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";

  Text& out_;
  bool webvtt_;
  bool utf8_text_;
  bool after_lt_ = false;  // the text written last is a "<" (SubRip)
  bool shown_ = false;  // the cue has visible text
  char waiting_ = 0;    // the blank or line break that waits, or 0
  std::size_t waiting_at_ = 0;
  bool opened_after_wait_ = false;
  std::array<Element, 32> open_{};
  std::size_t depth_ = 0;
};

/// Where a caption is rewritten, and where a run of its text is decoded:
/// kept from caption to caption so that nothing is allocated.
Text& written_text() {
  static Text text;
  return text;
}
Text& decoded_run() {
  static Text text;
  return text;
}

/// Hands `run` to `cue` with its references decoded and every "&nbsp;"
/// (in any letter case) a blank.
void put_text(CueWriter& cue, std::string_view run, TargetMarkup target, bool utf8_text) {
  if (run.find('&') == std::string_view::npos) {
    cue.text(run);
    return;
  }
  Text& decoded = decoded_run();
  decoded.clear();
  for (std::size_t at = 0; at < run.size(); ++at) {
    if (run[at] == '&' && starts_with_lower(run.substr(at), "&nbsp;")) {
      decoded.push_back(' ');
      at += 5;
    } else {
      decoded.push_back(run[at]);
    }
  }
  decode_references(decoded, target, utf8_text);
  cue.text(decoded);
}

/// `decode_all`: all the references are decoded, not only the markup's own
/// (translate/references.h); `utf8_text`: the caption is UTF-8.
void translate_tags(Text& caption, TargetMarkup target, bool decode_all, bool utf8_text) {
  const std::string_view text = caption;
  Text& out = written_text();
  CueWriter cue(out, target, utf8_text);
  std::size_t at = 0;  // the text not yet handed on begins here
  std::size_t lt = text.find('<');
  while (lt != std::string_view::npos) {
    // A "<" that begins no tag is text.
    const char next = lt + 1 < text.size() ? text[lt + 1] : ' ';
    if (!is_letter(next) && next != '/' && next != '!') {
      lt = text.find('<', lt + 1);
      continue;
    }
    put_text(cue, text.substr(at, lt - at), target, decode_all);
    const std::size_t gt = text.find('>', lt);
    const std::size_t end = gt == std::string_view::npos ? text.size() : gt;
    const std::string_view inside = text.substr(lt + 1, end - lt - 1);
    // A tag that never closes reaches to the end and is dropped.
    const TagKind tag = gt == std::string_view::npos ? TagKind{} : tag_kind(inside);
    if (tag.kind == TagKind::kBreak) {
      cue.line_break();
    } else if (tag.kind == TagKind::kElement && tag.end_tag) {
      cue.close(tag.element);
    } else if (tag.kind == TagKind::kElement && tag.element != Element::kColour) {
      cue.open(tag.element, {});
    } else if (tag.kind == TagKind::kElement) {
      const Text colour = convert_colour(colour_attribute(inside.substr(4)), ColourForm::kHex);
      cue.open(colour.empty() ? Element::kFontWithoutColour : Element::kColour, colour);
    }
    at = end == text.size() ? end : end + 1;
    lt = text.find('<', at);
  }
  put_text(cue, text.substr(at), target, decode_all);
  cue.finish();
  caption.swap(out);
}

/// Writes every "\h" (SSA's hard space) of `text` as a blank, and every
/// block that begins with the primary colour code "\1c" with the "\c" of
/// the same colour, in place.
void prepare_dialogue(Text& text) {
  std::size_t at = text.find('\\');
  if (at == Text::npos) return;
  std::size_t kept = at;
  while (at < text.size()) {
    const std::string_view rest = std::string_view(text).substr(at);
    if (rest.starts_with("\\h")) {
      text[kept++] = ' ';
      at += 2;
    } else if (rest.starts_with("\\1c") && kept > 0 && text[kept - 1] == '{') {
      text[kept++] = '\\';
      text[kept++] = 'c';
      at += 3;
    } else {
      text[kept++] = text[at++];
    }
  }
  text.resize(kept);
}

}  // namespace

void translate_into_subtitle_tags(Text& text, TargetMarkup target, const MarkupStyle& style) {
  if (target != TargetMarkup::kSrt && target != TargetMarkup::kWebVtt) return;
  translate_tags(text, target, style.text_is_utf8, style.text_is_utf8);
}

void translate_dialogue_into_subtitle_tags(Text& text, TargetMarkup target,
                                           const MarkupStyle& style) {
  if (target != TargetMarkup::kSrt && target != TargetMarkup::kWebVtt) return;
  // Dialogue without codes, breaks, tags or "&" (most lines) is its text
  // as it stands; its ">" is text to both passes alike.
  if (std::any_of(text.begin(), text.end(), [](char c) { return kOpensMarkup[static_cast<unsigned char>(c)]; })) {
    prepare_dialogue(text);
    translate_ssa_overrides(text, TargetMarkup::kSami, style);
  }
  // The dialogue's "&", "<" and ">" are now references, and the rest of its
  // text as it stands: only the markup's own references are decoded.
  translate_tags(text, target, false, style.text_is_utf8);
}

}  // namespace qs
