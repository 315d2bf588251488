// SSA override codes of SSA dialogue rewritten as the HTML-like tags of SAMI
// and RealText captions.
//
// Policy: each known code is one pass of key replacement, in a fixed order,
// over the whole caption; a later pass sees what the earlier ones wrote, so
// line breaks become "<br>" before runs of them collapse into one. A code is
// known only right after "{", and a block that begins with one loses
// everything up to its "}", further codes inside the same braces included;
// a code whose name begins like a known one is taken for it ("{\an8}" and
// "{\alpha..}" go like "{\a"). Font, colour and size tags are followed, at
// the end of the caption, by a tag that sets the default back. Override
// blocks that no pass takes (positions, moves, fades, borders, blurs, ...)
// go in a last pass of their own, trimmed like the others; braces without a
// backslash after the "{" ("{TYPE}") are text and stay.
//
// Before the passes the dialogue is made SAMI's and RealText's text
// (clean_dialogue): a drawing (the vector commands after a block with a \p
// code of 1 or more, up to a block with a \p code that ends it, or the end)
// is no text and goes, and every "&", "<" and ">" of the text is written as
// the character reference that shows it, so that the caption shows what the
// dialogue shows. The override blocks stay as they are for the passes, so
// the tags that the passes write are never escaped.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string_view>

#include "common/failure.h"
#include "common/number.h"
#include "translate/key_replacement.h"
#include "translate/translate.h"

namespace qs {

namespace {

/// The output a caption is translated for: its markup and the style values
/// that the appended tags carry.
struct OverrideTarget {
  TargetMarkup markup;
  const MarkupStyle& style;
};

enum class Inserted {
  kText,      // the pass's fixed text
  kFontFace,  // <font face="name">, the name as written
  kColour,    // <font color=#RRGGBB> from the BBGGRR digits
  kSize,      // <font size=relative size>
};

enum class Appended {
  kNothing,
  kFontFace,    // <font face="font_family">
  kTextColour,  // <font color=text_color>, for RealText output only
  kFontSize,    // <font size=html_font_size>
};

struct OverridePass {
  KeyRule rule;
  Inserted inserted;
  std::string_view text;
  Appended appended;
};

/// A brace code: the block up to and including its "}". A block that never
/// closes reaches to the end of the caption.
constexpr KeyRule brace_code(std::string_view code) { return KeyRule{code, '}', 0, false, true, {}}; }
/// A code of fixed length.
constexpr KeyRule fixed_code(std::string_view code) {
  return KeyRule{code, '\0', code.size(), false, true, {}};
}

constexpr std::array<OverridePass, 13> kPasses = {{
    {brace_code("{\\k"), Inserted::kText, "", Appended::kNothing},
    {brace_code("{\\r"), Inserted::kText, "</font>", Appended::kNothing},
    {brace_code("{\\a"), Inserted::kText, "", Appended::kNothing},
    {brace_code("{\\fe"), Inserted::kText, "", Appended::kNothing},
    {brace_code("{\\fn"), Inserted::kFontFace, "", Appended::kFontFace},
    {brace_code("{\\i1"), Inserted::kText, "<i>", Appended::kNothing},
    {brace_code("{\\i0"), Inserted::kText, "</i>", Appended::kNothing},
    {brace_code("{\\b1"), Inserted::kText, "<b>", Appended::kNothing},
    {brace_code("{\\b0"), Inserted::kText, "</b>", Appended::kNothing},
    // "\n" and "\N" alike.
    {fixed_code("\\n"), Inserted::kText, "<br>", Appended::kNothing},
    {fixed_code("<br><br>"), Inserted::kText, "<br>", Appended::kNothing},
    {brace_code("{\\c&h"), Inserted::kColour, "", Appended::kTextColour},
    {brace_code("{\\fs"), Inserted::kSize, "", Appended::kFontSize},
}};

struct SizeRange {
  float low;
  float high;
  std::string_view relative;
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Tested in this order, a later match replacing an earlier one: "+4" starts
// at 43, inside the range of "+3".
constexpr std::array<SizeRange, 7> kSizeRanges = {{
    {-kInfinity, 12, "-2"},
    {13, 15, "-1"},
    {16, 19, "+0"},
    {20, 23, "+1"},
    {24, 35, "+2"},
    {36, 47, "+3"},
    {43, kInfinity, "+4"},
}};

/// The relative size of an SSA font size; a size between the ranges (such
/// as 12.5) keeps its text as written.
std::string_view relative_size(std::string_view written) {
  const float points = read_number(written);
  std::string_view relative = written;
  for (const SizeRange& range : kSizeRanges) {
    if (points >= range.low && points <= range.high) relative = range.relative;
  }
  return relative;
}

/// Two characters of `digits` from `from`, fewer at its end.
std::string_view digit_pair(std::string_view digits, std::size_t from) {
  return from < digits.size() ? digits.substr(from, 2) : std::string_view{};
}

/// Appends the colour tag of "{\c&H": the six characters after the code,
/// whatever they are (fewer only at the end of the caption), in blue,
/// green, red order, turned round into red, green, blue.
void append_colour_tag(Text& out, const FoundTag& tag, std::size_t code_length) {
  const std::string_view digits = tag.from_key.substr(code_length, 6);
  for (const std::string_view piece :
       {std::string_view("<font color=#"), digit_pair(digits, 4), digit_pair(digits, 2),
        digit_pair(digits, 0), std::string_view(">")}) {
    out.append(piece);
  }
}

/// Appends what the pass puts in place of `tag`.
void append_inserted(Text& out, const OverridePass& pass, const FoundTag& tag) {
  switch (pass.inserted) {
    case Inserted::kFontFace:
      out.append("<font face=\"").append(tag.value).append("\">");
      return;
    case Inserted::kColour:
      append_colour_tag(out, tag, pass.rule.key.size());
      return;
    case Inserted::kSize:
      out.append("<font size=").append(relative_size(tag.value)).append(">");
      return;
    case Inserted::kText:
      break;
  }
  out.append(pass.text);
}

Text inserted_text(const OverridePass& pass, const FoundTag& tag) {
  Text inserted;
  append_inserted(inserted, pass, tag);
  return inserted;
}

/// Whether a pass appends a text at all.
bool appends_text(const OverrideTarget& target, Appended appended) {
  if (appended == Appended::kNothing) return false;
  return appended != Appended::kTextColour || target.markup == TargetMarkup::kRealText;
}

/// Appends what the pass appends to the end of the caption, if anything.
void append_appended(Text& out, const OverrideTarget& target, Appended appended) {
  if (!appends_text(target, appended)) return;
  switch (appended) {
    case Appended::kFontFace:
      out.append("<font face=\"").append(target.style.font_family).append("\">");
      return;
    case Appended::kTextColour:
      out.append("<font color=").append(target.style.text_color).append(">");
      return;
    case Appended::kFontSize:
      out.append("<font size=").append(target.style.html_font_size).append(">");
      return;
    case Appended::kNothing:
      break;
  }
}

Text appended_text(const OverrideTarget& target, Appended appended) {
  Text text;
  append_appended(text, target, appended);
  return text;
}

/// The passes' codes, to find which of them a text holds.
constexpr KeySet<kPasses.size()> kCodes{[] {
  std::array<std::string_view, kPasses.size()> codes{};
  for (std::size_t i = 0; i < kPasses.size(); ++i) codes[i] = kPasses[i].rule.key;
  return codes;
}()};

/// The last pass: an override block that no pass took, "{" and a
/// backslash up to the next "}" (or, unclosed, the end of the caption).
constexpr KeyRule kLeftBlocks = brace_code("{\\");

/// The character reference that SAMI and RealText show as `c`, for the
/// three bytes that their markup reads otherwise; empty for any other byte.
std::string_view character_reference(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return {};
  }
}

bool is_escaped(char c) { return c == '&' || c == '<' || c == '>'; }

/// The place of the first byte of `text` from `from` on that is written as
/// a reference, or npos.
std::size_t find_escaped(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at < text.size(); ++at) {
    if (is_escaped(text[at])) return at;
  }
  return std::string_view::npos;
}

/// The next "&", "<" and ">" of a text from a place on, each found again
/// only once the place has passed it: most dialogue holds none, and then
/// each is looked for once.
class EscapedBytes {
 public:
  explicit EscapedBytes(std::string_view text)
      : text_(text), next_{text.find('&'), text.find('<'), text.find('>')} {}

  /// The place of the first of them at or after `at` (npos for none).
  std::size_t from(std::size_t at) {
    for (std::size_t i = 0; i < 3; ++i) {
      if (next_[i] < at) next_[i] = text_.find(kBytes[i], at);
    }
    return std::min({next_[0], next_[1], next_[2]});
  }

 private:
  static constexpr char kBytes[3] = {'&', '<', '>'};
  std::string_view text_;
  std::size_t next_[3];
};

/// Appends `text` with every "&", "<" and ">" written as its reference.
void append_escaped(Text& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t at = find_escaped(text, 0); at != std::string_view::npos;
       at = find_escaped(text, from)) {
    out.append(text, from, at - from).append(character_reference(text[at]));
    from = at + 1;
  }
  out.append(text, from, text.size() - from);
}

/// What the \p codes of an override block do to drawing mode: the last of
/// them starts it (a value of 1 or more: \p1, \p2, ...) or ends it (\p0,
/// or any value below 1).
/// A \p code is a backslash and "p" (in either case) not followed by a
/// letter: \pos and \pbo are other codes.
enum class DrawingSwitch { kNone, kStarts, kEnds };

DrawingSwitch drawing_switch(std::string_view block) {
  DrawingSwitch found = DrawingSwitch::kNone;
  for (std::size_t at = block.find('\\'); at != std::string_view::npos;
       at = block.find('\\', at + 1)) {
    if (at + 1 >= block.size() || lower_byte(block[at + 1]) != 'p') continue;
    const char after = at + 2 < block.size() ? lower_byte(block[at + 2]) : '}';
    if (after >= 'a' && after <= 'z') continue;
    found = read_number(block.substr(at + 2)) >= 1 ? DrawingSwitch::kStarts : DrawingSwitch::kEnds;
  }
  return found;
}

/// Where the dialogue is made again without its drawings, kept from
/// caption to caption so that it does not allocate.
Text& cleaned_text() {
  static Text text;
  return text;
}

/// Removes the drawings of `text`, SSA dialogue, and with `escape` writes
/// every "&", "<" and ">" of its text as a reference. The text is all but
/// the override blocks: "{" and a backslash up to the first "}" after them
/// or, as the passes take a block that never closes, the end. The blocks
/// stay as they are, in a drawing too. A text that would grow past the
/// longest text fails, as a text operation out of range.
void clean_dialogue(Text& text, bool escape) {
  const std::string_view in = text;
  const std::size_t size = in.size();
  constexpr std::size_t npos = std::string_view::npos;
  Text& out = cleaned_text();
  out.clear();
  bool drawing = false;
  for (std::size_t at = 0; at < size;) {
    const std::size_t block_at = in.find("{\\", at);
    const std::string_view piece = in.substr(at, std::min(block_at, size) - at);
    if (drawing) {
      // a drawing's commands show nothing
    } else if (escape) {
      append_escaped(out, piece);
    } else {
      out.append(piece);
    }
    if (block_at == npos) break;
    const std::size_t closing = in.find('}', block_at);
    const std::string_view block =
        in.substr(block_at, closing == npos ? npos : closing + 1 - block_at);
    out.append(block);
    const DrawingSwitch change = drawing_switch(block);
    if (change != DrawingSwitch::kNone) drawing = change == DrawingSwitch::kStarts;
    at = block_at + block.size();
  }
  if (out.size() > kMaxTextLength) throw Failure{failure::kBadArgument};
  text.swap(out);
}

/// The passes one after the other, as the policy above reads.
void translate_by_passes(Text& caption, const OverrideTarget& target) {
  clean_dialogue(caption, true);
  // A pass whose code the text does not hold changes nothing, so it is
  // skipped; the codes held are looked for again after every pass that
  // replaced something, as what it wrote or appended may hold codes.
  unsigned held = kCodes.held(caption);
  for (std::size_t i = 0; i < kPasses.size(); ++i) {
    if ((held & (1u << i)) == 0) continue;
    const OverridePass& pass = kPasses[i];
    const Text appended = appended_text(target, pass.appended);
    KeyRule rule = pass.rule;
    rule.appended = appended;
    bool replaced = false;
    replace_key(caption, rule, [&pass, &replaced](const FoundTag& tag) {
      replaced = true;
      return inserted_text(pass, tag);
    });
    if (replaced) held = kCodes.held(caption);
  }
  remove_key(caption, kLeftBlocks);
}

constexpr std::size_t kBreakPass = 9;
constexpr std::size_t kBreakPairPass = 10;
static_assert(kPasses[kBreakPass].rule.key == "\\n" && kPasses[kBreakPairPass].rule.key == "<br><br>");

/// True for the bytes that begin a code: "{", a backslash and "<".
bool begins_code(char c) { return c == '{' || c == '\\' || c == '<'; }

/// True when `text` holds none of the bytes that begin a code.
bool holds_no_code_byte(std::string_view text) {
  return std::none_of(text.begin(), text.end(), begins_code);
}

/// The brace pass whose code begins `block` ("{" up to its "}"), or
/// kPasses.size() for none. Every brace code is "{", a backslash and at
/// least one more character, so the third byte turns most codes away.
std::size_t brace_pass(std::string_view block) {
  // For each byte, the brace passes whose code has it third: the passes
  // tried for a block, in pass order as the bits are taken from the lowest.
  static constexpr std::array<std::uint16_t, 256> kPassesByThird = [] {
    std::array<std::uint16_t, 256> passes{};
    for (std::size_t i = 0; i < kPasses.size(); ++i) {
      if (kPasses[i].rule.closing != '}') continue;
      const auto third = static_cast<unsigned char>(kPasses[i].rule.key[2]);
      passes[third] = static_cast<std::uint16_t>(passes[third] | (1u << i));
    }
    return passes;
  }();
  static_assert(kPasses.size() <= 16);

  if (block.size() < 3 || block[1] != '\\') return kPasses.size();
  const auto third = static_cast<unsigned char>(lower_byte(block[2]));
  for (unsigned passes = kPassesByThird[third]; passes != 0; passes &= passes - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(passes));
    if (starts_with_lower(block, kPasses[i].rule.key)) return i;
  }
  return kPasses.size();
}

/// Where the one-pass translation builds its text, kept from caption to
/// caption so that it does not allocate.
Text& one_pass_text() {
  static Text text;
  return text;
}

/// The passes' result made in one forward pass over the caption, for the
/// captions of the usual shape; false, with the caption untouched, for any
/// other, which then takes the passes.
///
/// The usual shape: every "{" begins a block closed by the first "}" after
/// it, holding no "{" or "<", and no backslash but one right after the "{"
/// that is not followed by n or N; every other backslash begins a line
/// break ("\n" or "\N"); a colour block holds its six characters; the style
/// texts in the tags the passes append hold no "{", backslash or "<".
/// The passes then work on the caption as clean_dialogue leaves it, which
/// this makes on the way: in a drawing all but the override blocks is left
/// out, and elsewhere the text (braces without a backslash included) is
/// written with its references. That holds no "<" but in the override
/// blocks.
/// Why the passes then give what this gives:
/// - The codes are exactly the known blocks, the breaks and, for the last
///   pass, the override blocks left, none inside another, and no
///   replacement makes a new one: a new code would need a "{" followed by a
///   backslash, a backslash followed by n, or "<br><br>" where a piece
///   meets a piece, and no piece ends with "{" or a backslash, and the only
///   "<br>" the pieces make are the breaks'. So each pass replaces its own
///   codes, wherever they stand, and nothing else.
/// - "<br><br>" stands where two breaks meet after the passes before it,
///   that is breaks with only blocks removed without trace between them
///   ("{\k", "{\a", "{\fe"); each such run becomes one "<br>". The blocks
///   of the last pass still stand between them then.
/// - A pass's appended texts go to the end in pass order, one per code.
/// - The trims: blanks at the start go at the first replacement after
///   which they stand there, and nothing is put before them later, so the
///   result begins where the whole rewritten text's blanks end. Blanks at
///   the end go at each replacement until the first that appends a text;
///   from then on the text ends with ">". The blanks that end the text
///   before that are those that end the rewritten text without the
///   appended tags and after the last block of the last pass, as every
///   other code still standing then becomes a tag that is not blank; when
///   no replacement appends, the last pass's own replacements take all of
///   them. So they go when any replacement comes before the first that
///   appends.
/// - No text the passes make is longer than the cleaned caption with every
///   code at the longer of its own and its replacement's length, plus all
///   the appended texts: within the longest text a line holds, neither
///   fails, nor does the cleaning.
bool translate_in_one_pass(Text& caption, const OverrideTarget& target) {
  const std::string_view text = caption;
  constexpr std::size_t npos = std::string_view::npos;
  // The next "{", backslash and byte written as a reference from the place
  // reached: the text between is copied as it stands.
  std::size_t next_brace = text.find('{');
  std::size_t next_backslash = text.find('\\');
  EscapedBytes escaped_bytes(text);
  std::size_t next_escaped = escaped_bytes.from(0);
  // A caption without any holds no code and no reference to write: the
  // passes leave it as it is.
  if (next_brace == npos && next_backslash == npos && next_escaped == npos) return true;

  Text& out = one_pass_text();
  out.clear();
  // Bit i set when pass i replaces a code; bit kLastPass for the last pass.
  constexpr std::size_t kLastPass = kPasses.size();
  unsigned replaced_passes = 0;
  // Counts of a small type: the array is cleared for every caption.
  std::uint32_t replaced[kPasses.size()] = {};
  std::size_t longest = 0;  // of any text the passes make, without the appended texts
  bool escaped = false;     // a reference written
  bool drawing = false;
  // The size of the text so far where the last pass's last block stood.
  std::size_t last_block_at = 0;
  // Set while the text so far ends with a break's "<br>" followed only by
  // blocks removed without trace.
  bool after_break = false;
  const std::size_t size = text.size();
  for (std::size_t at = 0; at < size;) {
    if (next_brace < at) next_brace = text.find('{', at);
    if (next_backslash < at) next_backslash = text.find('\\', at);
    if (next_escaped < at) next_escaped = escaped_bytes.from(at);
    const std::size_t code_at = std::min({next_brace, next_backslash, next_escaped});
    if (code_at != at) {
      const std::size_t end = std::min(code_at, size);
      if (!drawing) {
        out.append(text, at, end - at);
        after_break = false;
        longest += end - at;
      }
      at = end;
      continue;
    }
    const char c = text[at];
    if (c != '{' && drawing) {
      ++at;
      continue;
    }
    if (c != '{' && c != '\\') {
      const std::string_view reference = character_reference(c);
      out.append(reference);
      escaped = true;
      after_break = false;
      longest += reference.size();
      ++at;
      continue;
    }
    if (c == '\\') {
      if (at + 1 == size || lower_byte(text[at + 1]) != 'n') return false;
      ++replaced[kBreakPass];
      replaced_passes |= 1u << kBreakPass;
      if (after_break) {
        ++replaced[kBreakPairPass];
        replaced_passes |= 1u << kBreakPairPass;
      } else {
        out.append("<br>");
      }
      after_break = true;
      longest += 4;
      at += 2;
      continue;
    }
    // A block: "{" up to the first "}".
    std::size_t close = at + 1;
    for (; close < size && text[close] != '}'; ++close) {
      const char b = text[close];
      if (b == '{' || b == '<' || (b == '\\' && close != at + 1)) return false;
    }
    if (close == size) return false;
    const std::string_view block = text.substr(at, close + 1 - at);
    at = close + 1;
    if (block[1] != '\\') {
      // Text in braces.
      if (drawing) continue;
      const std::size_t before = out.size();
      append_escaped(out, block);
      escaped = escaped || out.size() != before + block.size();
      after_break = false;
      longest += out.size() - before;
      continue;
    }
    // The one backslash is the block's second byte: a \p code stands there
    // or nowhere.
    const char name = lower_byte(block[2]);
    if (name == 'n') return false;
    if (name == 'p') {
      const DrawingSwitch change = drawing_switch(block);
      if (change != DrawingSwitch::kNone) drawing = change == DrawingSwitch::kStarts;
    }
    const std::size_t pass = brace_pass(block);
    if (pass == kPasses.size()) {
      replaced_passes |= 1u << kLastPass;
      last_block_at = out.size();
      after_break = false;
      longest += block.size();
      continue;
    }
    const OverridePass& code = kPasses[pass];
    const std::size_t value_at = code.rule.key.size();
    if (code.inserted == Inserted::kColour && value_at + 6 > block.size() - 1) return false;
    const std::size_t before = out.size();
    append_inserted(out, code,
                    FoundTag{text.substr(close + 1 - block.size()),
                             block.substr(value_at, block.size() - 1 - value_at)});
    ++replaced[pass];
    replaced_passes |= 1u << pass;
    if (out.size() > before) after_break = false;
    longest += std::max(block.size(), out.size() - before);
  }

  if (replaced_passes == 0) {
    // Only references written: nothing replaced, nothing trimmed.
    if (!escaped) return true;
    if (longest > kMaxTextLength) return false;
    caption.swap(out);
    return true;
  }
  // The first pass that appends a text, and whether a replacement comes
  // before it.
  std::size_t first_appending = kLastPass + 1;
  for (unsigned passes = replaced_passes & ~(1u << kLastPass); passes != 0; passes &= passes - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(passes));
    if (appends_text(target, kPasses[i].appended)) {
      first_appending = i;
      break;
    }
  }
  const bool appends = first_appending < kLastPass;
  const bool replaced_before_appending = (replaced_passes & ((1u << first_appending) - 1)) != 0;
  if (appends &&
      !(holds_no_code_byte(target.style.font_family) && holds_no_code_byte(target.style.text_color) &&
        holds_no_code_byte(target.style.html_font_size))) {
    return false;
  }

  if (replaced_before_appending) {
    const std::size_t keep = appends ? last_block_at : 0;
    while (out.size() > keep && out.back() == ' ') out.pop_back();
  }
  const std::size_t first = out.find_first_not_of(' ');
  out.erase(0, first == Text::npos ? out.size() : first);
  const std::size_t core = out.size();
  for (unsigned passes = replaced_passes & ~(1u << kLastPass); passes != 0; passes &= passes - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(passes));
    for (std::size_t n = 0; n < replaced[i]; ++n) append_appended(out, target, kPasses[i].appended);
  }
  if (longest + (out.size() - core) > kMaxTextLength) return false;
  caption.swap(out);
  return true;
}

}  // namespace

void translate_ssa_overrides(Text& text, TargetMarkup markup, const MarkupStyle& style) {
  if (markup != TargetMarkup::kSami && markup != TargetMarkup::kRealText) return;
  const OverrideTarget target{markup, style};
  if (!translate_in_one_pass(text, target)) translate_by_passes(text, target);
}

void remove_ssa_drawings(Text& text) {
  // Most dialogue holds no \p code at all.
  if (text.find('{') == Text::npos || !contains_lower(text, "\\p")) return;
  clean_dialogue(text, false);
}

}  // namespace qs
