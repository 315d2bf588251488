// Caption markup of SAMI captions rewritten for the other outputs.
//
// Policy: RealText keeps the HTML-like tags but normalises colours, resets
// colour and size after a caption that changed them, drops the SAMI
// paragraph, table and sync tags and sets long or many-line captions in a
// smaller font. SSA turns breaks into \N and font, italic and bold tags into
// override codes; every other tag goes. JACOsub keeps the visible text, its
// line breaks between lines of text as "\n" and every "~" as "\~".
//
// Everything is done by replacing a key (translate/key_replacement.h): find
// the key in any letter case, take the tag up to the first ">" after it, put
// the replacement in its place, and search again from the start of the text
// until the key is gone. The keys of a list run one after the other, each to
// completion. Captions of the usual shape, whose tags are all closed and do
// not nest, are translated in one pass over their tags that gives the same
// (below, with the reasons); the others take the key passes.
//
// Every key ends. A key that cuts out a value consumes one ">" per
// replacement (a value never holds ">", nor does any replacement built from
// one) except the RealText colour passes, whose replacement never holds its
// own key at or before the place it was found, so the next match lies
// further right. Keys without a value remove at least one character each
// time.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/failure.h"
#include "common/number.h"
#include "translate/key_replacement.h"
#include "translate/translate.h"

namespace qs {

namespace {

/// A tag that reaches to its ">"; its value is not used. An unclosed one
/// reaches to the end of the text.
constexpr KeyRule tag_key(std::string_view key, bool trim = true) {
  return KeyRule{key, '>', 0, false, trim, {}};
}

/// A tag whose value, the text between the key and the ">", is used.
/// compat: a value cannot be cut from a tag that never closes; the caption
/// fails as a text operation out of range.
constexpr KeyRule value_key(std::string_view key, bool trim = true) {
  return KeyRule{key, '>', 0, true, trim, {}};
}

/// What the visible text tells of the breaks of a caption.
struct VisibleText {
  int line_breaks = 0;
  bool long_line = false;
};

/// Eight bytes of `data` as one number. The machine's byte order does not
/// matter below: every byte is tested on its own, and the byte at the same
/// place of two such numbers is the byte at the same distance from their
/// starts.
std::uint64_t eight_bytes(const char* data) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, data, sizeof bytes);
  return bytes;
}

/// The high bit of each byte set where that byte of `bytes` is no blank, the
/// other bits clear. A byte is a blank exactly when it is 0 after the xor;
/// adding 0x7f to its low seven bits carries into its high bit exactly when
/// one of them is set (and never into the next byte), and the high bit of
/// the byte itself is taken by the "|".
std::uint64_t non_blank_bytes(std::uint64_t bytes) {
  constexpr std::uint64_t kLowBits = 0x7f7f7f7f7f7f7f7f;
  const std::uint64_t differs = bytes ^ 0x2020202020202020;
  return (((differs & kLowBits) + kLowBits) | differs) & ~kLowBits;
}

/// True when a blank pair begins at one of the eight places from `data`
/// (which holds nine bytes): at a place where the byte and the one after it
/// are both blanks, neither number sets the high bit.
bool eight_places_hold_blank_pair(const char* data) {
  return (non_blank_bytes(eight_bytes(data)) | non_blank_bytes(eight_bytes(data + 1))) !=
         ~std::uint64_t{0x7f7f7f7f7f7f7f7f};
}

/// The place of the first blank pair of `text`, or npos.
///
/// Pairs are rare while blanks come at no regular places, so a branch at
/// each blank would mostly guess wrong: the whole text is first looked over
/// eight places at a time without one, the last eight ending at the text's
/// end (they may overlap the ones before), and only a text that holds a pair
/// is looked at again, byte by byte, for the first.
std::size_t find_blank_pair(std::string_view text) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  bool pairs = false;
  if (size > 8) {
    for (std::size_t place = 0; place + 9 < size; place += 8) {
      pairs |= eight_places_hold_blank_pair(data + place);
    }
    pairs |= eight_places_hold_blank_pair(data + size - 9);
  } else {
    for (std::size_t at = 1; at < size; ++at) {
      pairs |= data[at] == ' ' && data[at - 1] == ' ';
    }
  }
  if (!pairs) return std::string_view::npos;
  std::size_t at = 1;
  while (data[at] != ' ' || data[at - 1] != ' ') ++at;  // there is a pair
  return at - 1;
}

/// Leading blanks go, then trailing ones.
void trim_blanks(Text& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == Text::npos) {
    text.clear();
    return;
  }
  text.erase(0, first);
  text.resize(text.find_last_not_of(' ') + 1);
}

/// Removes every blank pair as the key "  " would, in one pass: once the
/// text holds a pair, every run of blanks inside it is left as one blank,
/// and the trim after each removal takes the blanks at both ends.
void remove_blank_pairs(Text& text) {
  const std::size_t pair = find_blank_pair(text);
  if (pair == Text::npos) return;
  std::size_t kept = pair + 1;  // the first blank of the first run stays
  for (std::size_t at = pair + 1; at < text.size(); ++at) {
    if (text[at] == ' ' && text[kept - 1] == ' ') continue;
    text[kept++] = text[at];
  }
  text.resize(kept);
  trim_blanks(text);
}

/// Sets `done` to the text without any tag and without blank pairs; gives
/// the number of "<br>" tags and whether any of them followed more than 49
/// characters. `pair_free`: the caller knows that `text` holds no blank pair.
///
/// Removing the tags is the key "<" up to its ">" (an unclosed one reaches
/// to the end), with the trim after each removal, done in one pass: the key
/// is one character long, so a removal never makes a new one, and the text
/// before a removed tag is final.
///
/// The visible text is pieces of `text` put together and trimmed, so it
/// holds a blank pair only where a piece does or where a piece that begins
/// with a blank is put after one that ends with a blank; when neither
/// happens, looking for pairs is skipped.
VisibleText visible_text(std::string_view text, Text& done, bool pair_free = false) {
  VisibleText visible;
  done.clear();  // before the rest of the text; holds no "<"
  bool may_hold_pair = !pair_free;
  const auto put = [&done, &may_hold_pair](std::string_view piece) {
    if (!piece.empty() && piece.front() == ' ' && !done.empty() && done.back() == ' ') {
      may_hold_pair = true;
    }
    done.append(piece);
  };
  std::size_t at = 0;            // the rest begins here ...
  std::size_t end = text.size();  // ... and ends here, once trimmed
  for (;;) {
    const std::size_t lt = text.substr(0, end).find('<', at);
    if (lt == std::string_view::npos) break;
    const std::string_view from_key = text.substr(lt, end - lt);
    // Only the exact "<br>" counts as a break here, not <br/> or <br >.
    if (starts_with_lower(from_key, "<br>")) {
      ++visible.line_breaks;
      if (done.size() + (lt - at) > 49) visible.long_line = true;
    }
    put(text.substr(at, lt - at));
    // Tags are short: their ">" is looked for byte by byte.
    at = lt + 1;
    while (at < end && text[at] != '>') ++at;
    if (at < end) ++at;

    // The trim: leading blanks, then trailing ones, of the whole text.
    if (done.empty() ? at < end && text[at] == ' ' : done.front() == ' ') {
      const std::size_t first = done.find_first_not_of(' ');
      if (first != Text::npos) {
        done.erase(0, first);
      } else {
        done.clear();
        while (at < end && text[at] == ' ') ++at;
      }
    }
    while (at < end && text[end - 1] == ' ') --end;
    if (at == end) {
      while (!done.empty() && done.back() == ' ') done.pop_back();
    }
  }
  put(text.substr(at, end - at));
  if (may_hold_pair) remove_blank_pairs(done);
  return visible;
}

/// The storage the translators build a new text in; swapped with the
/// caption's, so that caption after caption nothing is allocated.
Text& spare_text() {
  static Text text;
  return text;
}

/// A second one, for a line of a caption while the caption is built in the
/// first.
Text& spare_line() {
  static Text text;
  return text;
}

// ------------------------------------------------ captions of the usual shape
//
// Most captions hold only closed tags that do not nest: every "<" is
// followed by a ">" before the next "<". In such a caption every key (each
// begins with "<", except the blank pair) stands at the "<" of a tag, and
// wholly inside that tag, since no key holds ">". The translators below go
// over such a caption once, tag by tag, where the key passes search it again
// and again; each says why the two agree, and the reference comparison
// tests prove it on captions of this shape.

/// The place of the ">" that closes the tag at `lt`, or npos when the text
/// ends first or another "<" comes first.
std::size_t tag_close(std::string_view text, std::size_t lt) {
  for (std::size_t at = lt + 1; at < text.size(); ++at) {
    if (text[at] == '>') return at;
    if (text[at] == '<') return std::string_view::npos;
  }
  return std::string_view::npos;
}

/// Sets `done` to the visible text of `text`, a caption of the usual shape
/// whose first "<" is at `lt`, in one pass over its tags; false for a
/// caption of any other shape.
///
/// Why this gives what visible_text gives: a removed tag begins and ends
/// with a byte that is no blank, so it lies inside the text's trimmed part
/// and its removal commutes with the trim: one trim after the last removal
/// gives the same as a trim after each. The blank pairs go last in both.
bool visible_text_in_one_pass(std::string_view text, std::size_t lt, Text& done) {
  done.clear();
  std::size_t at = 0;
  do {
    const std::size_t gt = tag_close(text, lt);
    if (gt == std::string_view::npos) return false;
    if (lt > at) done.append(text.substr(at, lt - at));  // tags often follow each other
    at = gt + 1;
    lt = text.find('<', at);
  } while (lt != std::string_view::npos);
  done.append(text.substr(at));
  trim_blanks(done);
  remove_blank_pairs(done);
  return true;
}

/// Sets `text` to its visible text. A text without "<" has no tag to
/// remove, so only its blank pairs go, and that is done in place.
void keep_visible_text(Text& text) {
  const std::size_t lt = text.find('<');
  if (lt == Text::npos) {
    remove_blank_pairs(text);
    return;
  }
  Text& visible = spare_text();
  if (!visible_text_in_one_pass(text, lt, visible)) visible_text(text, visible);
  text.swap(visible);
}

/// The changes of length one key pass makes, tag after tag in the order of
/// the text: their sum so far, and the largest that sum has been. (Captions
/// and their growth are far within an int.) Made with `{}`: it starts at 0.
struct PassLength {
  int total;
  int largest;

  void replace(std::size_t removed, std::size_t added) {
    total += static_cast<int>(added) - static_cast<int>(removed);
    largest = std::max(largest, total);
  }
};

/// Adds the pass to `length`, the length of the text before it; false when
/// the text would grow past the limit on the way (the pass fails there).
bool within_limit(int& length, const PassLength& pass) {
  if (length + pass.largest > static_cast<int>(kMaxTextLength)) return false;
  length += pass.total;
  return true;
}


// ---------------------------------------------------------------- RealText


/// Visible length from which a caption counts as long.
constexpr std::size_t kLongCaption = 95;

/// The keys the RealText steps look for, to find which of them a caption
/// holds in one pass over it.
/// The RealText removal list is the keys from kTableAlign to kParagraphEnd,
/// in that order.
enum RealTextKey : unsigned {
  kFontColour, kColour, kFontSize, kTableAlign, kSyncEnd, kParagraph, kTableEnd, kParagraphEnd,
  kBlanks, kRealTextKeyCount
};
constexpr std::array<std::string_view, kRealTextKeyCount> kRealTextKeyNames = {
    "<font color=", "<color=", "<font size=", "<table align=", "</sync", "<p class=", "</table",
    "</p", "  ",
};
constexpr KeySet<kRealTextKeyCount> kRealTextKeys{kRealTextKeyNames};
static_assert(kRealTextKeyNames[kBlanks] == "  ");

/// Appended after a caption that changed the colour or the size.
constexpr std::string_view kWhiteFontColour = "<font color=white>";
constexpr std::string_view kSmallerFontSize = "<font size=-1>";

/// Sets a long or many-line caption that holds no "<font size=" in a
/// smaller font. The text holds no blank pair here: they went in the step
/// before.
void wrap_long_caption(Text& text) {
  // A caption of exactly 95 visible characters counts as long as well.
  bool wrap = false;
  if (text.find('<') == Text::npos) {
    // No tag and no blank pair: the text is its own visible text.
    wrap = text.size() >= kLongCaption;
  } else {
    Text& shown = spare_text();
    const VisibleText visible = visible_text(text, shown, true);
    wrap = shown.size() >= kLongCaption || visible.long_line || visible.line_breaks >= 2;
  }
  if (wrap) text = join_text({"<font size=-2>", text, kSmallerFontSize});
}

/// The RealText key a tag of a caption of the usual shape begins with, or
/// kRealTextKeyCount for none. No two of the keys begin the same tag.
RealTextKey realtext_key_of(std::string_view tag) {
  const unsigned keys = kRealTextKeys.begun_by(tag);
  return keys == 0 ? kRealTextKeyCount : static_cast<RealTextKey>(std::countr_zero(keys));
}

/// The RealText steps, the wrap included, in one pass over a caption of the
/// usual shape; false, with the caption unchanged, for any other.
///
/// Why the steps give the same on such a caption:
/// - The tags are disjoint, and no colour replacement holds "<" but at its
///   start, nor ">" but at its end (a value holds neither, and a converted
///   colour is a name or a value's part after "#"). So the first colour pass
///   turns each <font color=value> into <color=colour>, which the second
///   pass, finding it as it finds each <color=value>, turns into
///   <font color=colour of colour>; no pass makes or breaks another key.
/// - Afterwards "<font color=" is held exactly when a colour tag was
///   replaced, and "<font size=" exactly when a tag began with it.
/// - A removed tag leaves the text before it, whose last "<" is closed
///   before it, against the text after it: no key but the blank pair can
///   run across. The blank pairs go after the removals in both.
/// - A removed tag begins and ends with a byte that is no blank, so it lies
///   inside the text's trimmed part and its removal commutes with the trim:
///   one trim after the last removal gives the same as a trim after each.
/// - The wrap needs no visible text for a caption shorter than 95 bytes
///   with at most one "<br>" that has at most 49 bytes before it: the
///   visible text is never longer than the caption, the caption's "<br>"
///   tags are the ones copied here, and what stands before one in the
///   visible text stands before it here too.
/// - Each step checks the length after each change: the two colour passes
///   go over the colour tags in the order of the text, the appends follow,
///   and the removals only shorten it. Where any of those lengths is over
///   the limit, the caption takes the steps, which fail there.
bool translate_for_realtext_in_one_pass(Text& caption) {
  const std::string_view text = caption;
  Text& out = spare_text();
  out.clear();
  PassLength font_colour_pass{};  // <font color=value> to <color=first>
  PassLength colour_pass{};       // <color=...> to <font color=...>
  bool colour = false;
  bool size = false;
  bool removed = false;
  int breaks = 0;
  std::size_t first_break = 0;  // the place of the first "<br>" in the text built
  // The text from `copied` on is not in `out` yet: a tag kept as it stands
  // is copied with the text around it, at the next change or at the end.
  std::size_t copied = 0;
  const auto copy_to = [&out, &text, &copied](std::size_t place) {
    if (place > copied) out.append(text.substr(copied, place - copied));
  };
  std::size_t at = 0;
  for (;;) {
    const std::size_t lt = text.find('<', at);
    if (lt == std::string_view::npos) break;
    const std::size_t gt = tag_close(text, lt);
    if (gt == std::string_view::npos) return false;
    const std::string_view tag = text.substr(lt, gt + 1 - lt);
    const RealTextKey key = realtext_key_of(tag);
    const std::string_view value =
        key <= kColour ? tag.substr(kRealTextKeyNames[key].size(),
                                    tag.size() - 1 - kRealTextKeyNames[key].size())
                       : std::string_view{};
    if (key == kFontColour) {
      // <color=first> and then <font color=second>.
      const Text first = convert_colour(value, ColourForm::kName);
      const Text second = convert_colour(first, ColourForm::kName);
      font_colour_pass.replace(tag.size(), first.size() + 8);
      colour_pass.replace(first.size() + 8, second.size() + 13);
      copy_to(lt);
      out.append("<font color=").append(second).append(">");
      copied = gt + 1;
      colour = true;
    } else if (key == kColour) {
      const Text converted = convert_colour(value, ColourForm::kName);
      colour_pass.replace(tag.size(), converted.size() + 13);
      copy_to(lt);
      out.append("<font color=").append(converted).append(">");
      copied = gt + 1;
      colour = true;
    } else if (key >= kTableAlign && key <= kParagraphEnd) {
      copy_to(lt);
      copied = gt + 1;
      removed = true;
    } else {
      if (key == kFontSize) size = true;
      if (tag.size() == 4 && starts_with_lower(tag, "<br>") && breaks++ == 0) {
        first_break = out.size() + (lt - copied);
      }
    }
    at = gt + 1;
  }
  auto length = static_cast<int>(text.size());
  PassLength appends{};
  if (colour) appends.replace(0, kWhiteFontColour.size());
  if (size) appends.replace(0, kSmallerFontSize.size());
  if (!within_limit(length, font_colour_pass) || !within_limit(length, colour_pass) ||
      !within_limit(length, appends)) {
    return false;
  }
  copy_to(text.size());
  if (colour) out.append(kWhiteFontColour);
  if (size) out.append(kSmallerFontSize);
  if (removed) trim_blanks(out);
  remove_blank_pairs(out);
  caption.swap(out);
  const bool surely_short = caption.size() < kLongCaption && breaks < 2 && first_break <= 49;
  if (!size && !surely_short) wrap_long_caption(caption);
  return true;
}

void translate_for_realtext(Text& text) {
  if (translate_for_realtext_in_one_pass(text)) return;
  // A step whose key the caption does not hold changes nothing and is
  // skipped; the keys held are looked for again after every change.
  unsigned held = kRealTextKeys.held(text);
  const auto holds = [&held](RealTextKey key) { return (held & (1u << key)) != 0; };
  const auto changed = [&held, &text] { held = kRealTextKeys.held(text); };

  // Two passes so that a rewritten tag is not found again by its own key.
  if (holds(kFontColour)) {
    replace_key(text, value_key("<font color=", false), [](const FoundTag& tag) {
      return join_text({"<color=", convert_colour(tag.value, ColourForm::kName), ">"});
    });
    changed();
  }
  if (holds(kColour)) {
    replace_key(text, value_key("<color=", false), [](const FoundTag& tag) {
      return join_text({"<font color=", convert_colour(tag.value, ColourForm::kName), ">"});
    });
    changed();
  }

  if (holds(kFontColour)) {
    append_text(text, kWhiteFontColour);
    changed();
  }
  if (holds(kFontSize)) {
    append_text(text, kSmallerFontSize);
    changed();
  }

  // The SAMI paragraph, table and sync tags, in the order of the keys.
  for (unsigned key = kTableAlign; key <= kParagraphEnd; ++key) {
    if (!holds(static_cast<RealTextKey>(key))) continue;
    remove_key(text, tag_key(kRealTextKeyNames[key]));
    changed();
  }
  if (holds(kBlanks)) {
    remove_blank_pairs(text);
    changed();
  }

  if (holds(kFontSize)) return;
  wrap_long_caption(text);
}

// --------------------------------------------------------------------- SSA

enum class SsaRule {
  kBreak,    // "\N"
  kColour,   // prefix + colour in SSA order + "}"
  kSize,     // prefix + size rule + "}"
  kValue,    // prefix + value + "}"
  kBlank,    // nothing
};

struct SsaKey {
  std::string_view key;
  SsaRule rule;
  std::string_view prefix;
  /// kValue: what a tag with an empty value becomes, the prefix closed.
  std::string_view closed_prefix = {};
};

// A key matches the start of a tag, so a longer tag name that begins with
// one is taken as that key: <img ...> goes through "<i" and <big> through
// "<b". "<br" comes first so that breaks never reach "<b".
constexpr std::array<SsaKey, 11> kSsaKeys = {{
    {"<br", SsaRule::kBreak, ""},
    {"<font color=", SsaRule::kColour, "{\\c&H"},
    {"<font size=", SsaRule::kSize, "{\\fs"},
    {"<font face=", SsaRule::kValue, "{\\fn", "{\\fn}"},
    {"<font charset=", SsaRule::kValue, "{\\fe", "{\\fe}"},
    {"  ", SsaRule::kBlank, ""},
    {"<i", SsaRule::kValue, "{\\i1", "{\\i1}"},
    {"</i", SsaRule::kValue, "{\\i0", "{\\i0}"},
    {"<b", SsaRule::kValue, "{\\b1", "{\\b1}"},
    {"</b", SsaRule::kValue, "{\\b0", "{\\b0}"},
    {"</font", SsaRule::kValue, "{\\r", "{\\r}"},
}};

constexpr bool closed_prefixes_close_the_prefixes() {
  for (const SsaKey& key : kSsaKeys) {
    if (key.rule != SsaRule::kValue) continue;
    const std::string_view closed = key.closed_prefix;
    if (closed.size() != key.prefix.size() + 1 || !closed.starts_with(key.prefix) ||
        closed.back() != '}') {
      return false;
    }
  }
  return true;
}
static_assert(closed_prefixes_close_the_prefixes());

struct SizeRow {
  std::string_view pattern;
  float points_added;       // relative sizes: added to font_size
  std::string_view points;  // absolute sizes: written as they stand
};

// The relative rows come first, so "+1" is relative although it holds "1",
// and only the first row whose pattern the value holds applies ("10" is 8).
constexpr std::array<SizeRow, 14> kSizeRows = {{
    {"-2", -2, ""}, {"-1", 0, ""}, {"+0", 2, ""}, {"+1", 4, ""},
    {"+2", 8, ""},  {"+3", 16, ""}, {"+4", 32, ""},
    {"1", 0, "8"},  {"2", 0, "10"}, {"3", 0, "12"}, {"4", 0, "14"},
    {"5", 0, "18"}, {"6", 0, "24"}, {"7", 0, "36"},
}};

/// The patterns are signs and digits, which letter case does not touch: a
/// value holds one in any letter case exactly when it holds it as it is.
constexpr bool size_patterns_are_signs_and_digits() {
  for (const SizeRow& row : kSizeRows) {
    for (char c : row.pattern) {
      if (c != '+' && c != '-' && (c < '0' || c > '9')) return false;
    }
  }
  return true;
}
static_assert(size_patterns_are_signs_and_digits());

Text ssa_font_size(const MarkupStyle& style, std::string_view value) {
  for (const SizeRow& row : kSizeRows) {
    if (value.find(row.pattern) == std::string_view::npos) continue;
    if (!row.points.empty()) return Text(row.points);
    return number_text(style.font_size + row.points_added);
  }
  return Text(value);
}

/// Appends what a tag of `key` with `value` becomes to `out`.
void append_ssa_replacement(const MarkupStyle& style, const SsaKey& key, std::string_view value,
                            Text& out) {
  switch (key.rule) {
    case SsaRule::kBreak:
      out.append("\\N");
      return;
    case SsaRule::kBlank:
      return;
    case SsaRule::kColour:
      // compat: no closing "&" after the digits.
      out.append(key.prefix).append(convert_colour(value, ColourForm::kSsa)).append("}");
      return;
    case SsaRule::kSize:
      out.append(key.prefix).append(ssa_font_size(style, value)).append("}");
      return;
    case SsaRule::kValue:
      // Most tags of these keys have no value: <i>, </b>, </font>.
      if (value.empty()) {
        out.append(key.closed_prefix);
      } else {
        out.append(key.prefix).append(value).append("}");
      }
      return;
  }
}

/// The SSA keys, to find which of them a text holds.
constexpr KeySet<kSsaKeys.size()> kSsaKeySet{[] {
  std::array<std::string_view, kSsaKeys.size()> keys{};
  for (std::size_t i = 0; i < kSsaKeys.size(); ++i) keys[i] = kSsaKeys[i].key;
  return keys;
}()};

constexpr bool ssa_keys_begin_with_lt_or_blank() {
  for (const SsaKey& key : kSsaKeys) {
    if (key.key.front() != '<' && key.key.front() != ' ') return false;
  }
  return true;
}
static_assert(ssa_keys_begin_with_lt_or_blank());

/// The bytes (either letter case) that some SSA key holds after its first.
constexpr std::array<bool, 256> kInsideSsaKeys = [] {
  std::array<bool, 256> inside{};
  for (const SsaKey& key : kSsaKeys) {
    for (char c : key.key.substr(1)) {
      inside[static_cast<unsigned char>(c)] = true;
      if (c >= 'a' && c <= 'z') inside[static_cast<unsigned char>(c - 'a' + 'A')] = true;
    }
  }
  return inside;
}();

/// True when putting `replacement` in place of a tag cannot make a key that
/// the text did not hold: a key begins with "<" or a blank, so a new one
/// would have to begin inside the replacement, or before it and run on
/// through its first byte.
bool keeps_keys_out(std::string_view replacement) {
  if (replacement.empty() || kInsideSsaKeys[static_cast<unsigned char>(replacement.front())]) {
    return false;
  }
  for (char c : replacement) {
    if (c == '<' || c == ' ') return false;
  }
  return true;
}

/// The first SSA key that `tag` begins with, or nullptr.
const SsaKey* ssa_key_of(std::string_view tag) {
  const unsigned keys = kSsaKeySet.begun_by(tag);
  return keys == 0 ? nullptr : &kSsaKeys[static_cast<std::size_t>(std::countr_zero(keys))];
}

/// The SSA passes and then the visible text, in one pass over a caption of
/// the usual shape that holds no blank pair and neither begins nor ends with
/// a blank; false, with the caption unchanged, for any other.
///
/// Why the passes give the same on such a caption:
/// - The tags are disjoint and a replacement holds no "<" (a value holds
///   none), so no pass makes a key or changes another key's tag: the tag at
///   each "<" becomes what the first key of the list that it begins with
///   makes of it (the earlier key's pass takes it first), and tags no key
///   takes are left for the visible text.
/// - No replacement begins or ends with a blank or is empty, and none but
///   a colour can hold a blank pair (a caption whose colour does takes the
///   passes), so the text never holds a pair (the blank pass has nothing to
///   do) nor a blank at either end (the trims take nothing).
/// - Each pass checks the length after each replacement, going over its
///   tags in the order of the text, one pass after the other. Where any of
///   those lengths is over the limit, the caption takes the passes, which
///   fail there.
/// - The visible text then removes every tag left, each followed by the
///   trim. A tag begins and ends with a byte that is no blank, so it lies
///   inside the text's trimmed part, and removing it commutes with the trim:
///   one trim after the last removal gives the same. The blank pairs go last
///   in both.
bool translate_for_ssa_in_one_pass(Text& caption, const MarkupStyle& style) {
  const std::string_view text = caption;
  if (text.empty()) return true;
  const bool blank_at_an_end = text.front() == ' ' || text.back() == ' ';
  if (blank_at_an_end || find_blank_pair(text) != std::string_view::npos) return false;
  Text& out = spare_text();
  out.clear();
  // The passes of the keys in `replaced`, each set up at its first tag, and
  // every growth: the passes need no closer look while within the limit.
  std::array<PassLength, kSsaKeys.size()> passes;
  unsigned replaced = 0;
  std::size_t grown = 0;
  bool removed = false;
  // Only a piece of the caption put after one that ends with a blank can
  // make a blank pair: no replacement begins or ends with one.
  bool may_hold_pair = false;
  const auto put = [&out, &may_hold_pair](std::string_view piece) {
    if (piece.empty()) return;  // tags often follow each other
    if (piece.front() == ' ' && !out.empty() && out.back() == ' ') may_hold_pair = true;
    out.append(piece);
  };
  std::size_t at = 0;
  for (;;) {
    const std::size_t lt = text.find('<', at);
    if (lt == std::string_view::npos) break;
    const std::size_t gt = tag_close(text, lt);
    if (gt == std::string_view::npos) return false;
    put(text.substr(at, lt - at));
    const std::string_view tag = text.substr(lt, gt + 1 - lt);
    if (const SsaKey* key = ssa_key_of(tag)) {
      const std::size_t before = out.size();
      const std::size_t value_size = tag.size() - 1 - key->key.size();
      append_ssa_replacement(style, *key, tag.substr(key->key.size(), value_size), out);
      // A colour is the one replacement that can hold a blank pair: the
      // conversion pads a short value with blanks ("# " gives "  "). The
      // blank pass, which comes after the colour pass, takes such a pair
      // and trims after it, so such a caption takes the passes.
      if (key->rule == SsaRule::kColour &&
          find_blank_pair(std::string_view(out).substr(before)) != std::string_view::npos) {
        return false;
      }
      const std::size_t added = out.size() - before;
      const auto index = static_cast<std::size_t>(key - kSsaKeys.data());
      if ((replaced & (1u << index)) == 0) {
        replaced |= 1u << index;
        passes[index] = PassLength{};  // the array is left unset: most keys have no tag
      }
      passes[index].replace(tag.size(), added);
      if (added > tag.size()) grown += added - tag.size();
    } else {
      removed = true;
    }
    at = gt + 1;
  }
  if (text.size() + grown > kMaxTextLength) {
    auto length = static_cast<int>(text.size());
    for (unsigned keys = replaced; keys != 0; keys &= keys - 1) {
      const auto index = static_cast<std::size_t>(std::countr_zero(keys));
      if (!within_limit(length, passes[index])) return false;
    }
  }
  put(text.substr(at));
  if (removed) trim_blanks(out);
  if (may_hold_pair) remove_blank_pairs(out);
  caption.swap(out);
  return true;
}

void translate_for_ssa(Text& text, const MarkupStyle& style) {
  if (translate_for_ssa_in_one_pass(text, style)) return;
  // The passes of keys the text does not hold change nothing, so they are
  // skipped; the keys held are looked for again only after a replacement
  // that may have made a new one.
  unsigned held = kSsaKeySet.held(text);
  for (std::size_t i = 0; i < kSsaKeys.size(); ++i) {
    if ((held & (1u << i)) == 0) continue;
    const SsaKey& key = kSsaKeys[i];
    if (key.rule == SsaRule::kBlank) {
      remove_blank_pairs(text);
      held = kSsaKeySet.held(text);
      continue;
    }
    const KeyRule rule = key.rule == SsaRule::kBreak ? tag_key(key.key) : value_key(key.key);
    bool new_keys = false;
    Text replacement;
    replace_key(text, rule, [&style, &key, &new_keys, &replacement](const FoundTag& tag) {
      replacement.clear();
      append_ssa_replacement(style, key, tag.value, replacement);
      if (!keeps_keys_out(replacement)) new_keys = true;
      return std::string_view(replacement);
    });
    if (new_keys) held = kSsaKeySet.held(text);
  }
  keep_visible_text(text);
}

// -------------------------------------------------------------- plain text
//
// JACOsub reads "\n" as a line break and "~" as a hard space; "\~" is the
// tilde itself.

/// True when `text` holds "<br" in any letter case at or after `lt`: only
/// then can the caption hold a break tag.
bool may_hold_break(std::string_view text, std::size_t lt) {
  return contains_lower(text.substr(lt), "<br");
}

/// Appends `line`, a line's text with its tags removed, to `out` with every
/// run of blanks left as one blank and none at its ends.
void append_collapsed(std::string_view line, Text& out) {
  const std::size_t first = line.find_first_not_of(' ');
  const std::size_t last = line.find_last_not_of(' ');
  for (std::size_t at = first; at <= last; ++at) {
    if (line[at] == ' ' && line[at - 1] == ' ') continue;  // never at `first`
    out.push_back(line[at]);
  }
}

/// Sets `done` to the plain text of `text`, whose first "<" is at `lt`,
/// when a tag of it is a break (begins with "<br" in any letter case); false
/// when none is. The tags are taken from the left, each "<" up to the first
/// ">" after it (an unclosed one to the end), as the visible text takes
/// them.
///
/// The break tags cut the caption into lines, each its visible text without
/// blanks at its ends: with a tag removed, the visible text is the bytes
/// between the tags with every run of blanks left as one and none at the
/// ends. The lines without text before the first line with text and after
/// the last go (a break at either end goes with its tag, as before), and the
/// others are joined by "\n". With one line left this is the caption's own
/// visible text.
bool plain_lines(std::string_view text, std::size_t lt, Text& done) {
  done.clear();
  Text& line = spare_line();
  line.clear();
  bool breaks = false;
  bool shown = false;            // a line with text is in `done`
  std::size_t empty_lines = 0;   // lines without text since then
  const auto end_line = [&] {
    if (line.find_first_not_of(' ') == Text::npos) {
      if (shown) ++empty_lines;
    } else {
      // One "\n" for each break since the last line with text.
      for (std::size_t i = 0; shown && i <= empty_lines; ++i) done.append("\\n");
      append_collapsed(line, done);
      shown = true;
      empty_lines = 0;
    }
    line.clear();
  };
  std::size_t at = 0;
  while (lt != std::string_view::npos) {
    line.append(text.substr(at, lt - at));
    std::size_t gt = lt + 1;
    while (gt < text.size() && text[gt] != '>') ++gt;
    at = gt < text.size() ? gt + 1 : gt;
    if (starts_with_lower(text.substr(lt, at - lt), "<br")) {
      breaks = true;
      end_line();
    }
    lt = text.find('<', at);
  }
  if (!breaks) return false;
  line.append(text.substr(at));
  end_line();
  return true;
}

/// Writes every "~" of `text` as "\~". A text that would grow past the
/// longest text fails, as a text operation out of range.
void escape_tildes(Text& text) {
  const auto tildes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '~'));
  if (tildes == 0) return;
  if (text.size() + tildes > kMaxTextLength) throw Failure{failure::kBadArgument};
  // From the end, in place: each byte moves right by the tildes before it.
  std::size_t from = text.size();
  text.resize(text.size() + tildes);
  std::size_t to = text.size();
  while (from > 0) {
    const char c = text[--from];
    text[--to] = c;
    if (c == '~') text[--to] = '\\';
  }
}

/// Sets `text` to its plain text for JACOsub: the visible text, with a line
/// break between lines of text written "\n", and every "~" written "\~".
void keep_plain_text(Text& text) {
  const std::size_t lt = text.find('<');
  if (lt != Text::npos && may_hold_break(text, lt)) {
    Text& plain = spare_text();
    if (plain_lines(text, lt, plain)) {
      text.swap(plain);
      escape_tildes(text);
      return;
    }
  }
  keep_visible_text(text);
  escape_tildes(text);
}

/// Walks SSA dialogue piece by piece: a line break (a backslash and "N",
/// or "n", which the override translation takes for one too), an override
/// block ("{" up to its "}", which JACOsub reads as a comment; a "{" without
/// one is text) or a byte of text.
class DialogueWalk {
 public:
  enum Piece { kText, kBreak, kBlock };

  explicit DialogueWalk(std::string_view text) : text_(text) {}

  /// The piece at `at`; sets `end` to the place after it.
  Piece piece(std::size_t at, std::size_t& end) {
    if (text_[at] == '\\' && at + 1 < text_.size() && lower_byte(text_[at + 1]) == 'n') {
      end = at + 2;
      return kBreak;
    }
    if (text_[at] == '{' && at < unclosed_from_) {
      const std::size_t close = text_.find('}', at);
      if (close != std::string_view::npos) {
        end = close + 1;
        return kBlock;
      }
      unclosed_from_ = at;  // no "}" from here on: a later "{" is text too
    }
    end = at + 1;
    return kText;
  }

 private:
  std::string_view text_;
  std::size_t unclosed_from_ = std::string_view::npos;
};

/// Writes the SSA line breaks of `text` that have visible text (neither a
/// blank, a break nor an override block) on both sides as JACOsub's "\n".
/// A break at either end stays as it is (JACOsub does not read "\N" as a
/// line break).
void write_dialogue_breaks(Text& text) {
  // Only "\N" is rewritten; most dialogue holds none.
  if (text.find("\\N") == Text::npos) return;
  DialogueWalk walk(text);
  std::size_t first_shown = Text::npos;
  std::size_t last_shown = 0;
  for (std::size_t at = 0, end = 0; at < text.size(); at = end) {
    if (walk.piece(at, end) == DialogueWalk::kText && text[at] != ' ') {
      if (first_shown == Text::npos) first_shown = at;
      last_shown = at;
    }
  }
  if (first_shown == Text::npos) return;
  // The same walk between the first and the last byte shown: the breaks
  // there are those with text on both sides.
  for (std::size_t at = first_shown, end = 0; at < last_shown; at = end) {
    if (walk.piece(at, end) == DialogueWalk::kBreak) text[at + 1] = 'n';
  }
}

}  // namespace

void translate_caption_markup(Text& text, TargetMarkup target, const MarkupStyle& style) {
  switch (target) {
    case TargetMarkup::kRealText:
      translate_for_realtext(text);
      return;
    case TargetMarkup::kSsa:
      translate_for_ssa(text, style);
      return;
    case TargetMarkup::kPlain:
      keep_plain_text(text);
      return;
    case TargetMarkup::kSrt:
    case TargetMarkup::kWebVtt:
      translate_into_subtitle_tags(text, target, style);
      return;
    case TargetMarkup::kSami:
      return;
  }
}

void translate_dialogue_to_plain(Text& text, const MarkupStyle& style) {
  remove_ssa_drawings(text);
  translate_caption_markup(text, TargetMarkup::kPlain, style);
  write_dialogue_breaks(text);
}

}  // namespace qs
