// SSA override codes of SSA dialogue rewritten as the HTML-like tags of SAMI
// and RealText captions.
//
// Policy: each known code is one pass of key replacement, in a fixed order,
// over the whole caption; a later pass sees what the earlier ones wrote, so
// line breaks become "<br>" before runs of them collapse into one. A code is
// known only right after "{", and a block that begins with one loses
// everything up to its "}", further codes inside the same braces included;
// a code whose name begins like a known one is taken for it ("{\an8}" and
// "{\alpha..}" go like "{\a"). Codes the table does not know (positions,
// borders, shadows, underline, ...) stay in the text as they are. Font,
// colour and size tags are followed, at the end of the caption, by a tag
// that sets the default back.
#include <array>
#include <limits>
#include <string_view>

#include "common/number.h"
#include "translate/key_replacement.h"
#include "translate/translate.h"

namespace qs {

namespace {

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

/// The colour tag of "{\c&H": the six characters after the code, whatever
/// they are (fewer only at the end of the caption), in blue, green, red
/// order, turned round into red, green, blue.
Text colour_tag(const FoundTag& tag, std::size_t code_length) {
  const std::string_view digits = tag.from_key.substr(code_length, 6);
  return join_text(
      {"<font color=#", digit_pair(digits, 4), digit_pair(digits, 2), digit_pair(digits, 0), ">"});
}

Text inserted_text(const OverridePass& pass, const FoundTag& tag) {
  switch (pass.inserted) {
    case Inserted::kFontFace:
      return join_text({"<font face=\"", tag.value, "\">"});
    case Inserted::kColour:
      return colour_tag(tag, pass.rule.key.size());
    case Inserted::kSize:
      return join_text({"<font size=", relative_size(tag.value), ">"});
    case Inserted::kText:
      break;
  }
  return Text(pass.text);
}

Text appended_text(const ConversionState& state, Appended appended) {
  switch (appended) {
    case Appended::kFontFace:
      return join_text({"<font face=\"", state.font_family, "\">"});
    case Appended::kTextColour:
      if (state.output_format != format::kRealText) return Text{};
      return join_text({"<font color=", state.text_color, ">"});
    case Appended::kFontSize:
      return join_text({"<font size=", state.html_font_size, ">"});
    case Appended::kNothing:
      break;
  }
  return Text{};
}

/// The passes' codes, to find which of them a text holds.
constexpr KeySet<kPasses.size()> kCodes{[] {
  std::array<std::string_view, kPasses.size()> codes{};
  for (std::size_t i = 0; i < kPasses.size(); ++i) codes[i] = kPasses[i].rule.key;
  return codes;
}()};

}  // namespace

void translate_ssa_overrides(ConversionState& state) {
  if (state.output_format != format::kSami && state.output_format != format::kRealText) return;
  // A pass whose code the text does not hold changes nothing, so it is
  // skipped; the codes held are looked for again after every pass that
  // replaced something, as what it wrote or appended may hold codes.
  unsigned held = kCodes.held(state.cue_text);
  for (std::size_t i = 0; i < kPasses.size(); ++i) {
    if ((held & (1u << i)) == 0) continue;
    const OverridePass& pass = kPasses[i];
    const Text appended = appended_text(state, pass.appended);
    KeyRule rule = pass.rule;
    rule.appended = appended;
    bool replaced = false;
    replace_key(state.cue_text, rule, [&pass, &replaced](const FoundTag& tag) {
      replaced = true;
      return inserted_text(pass, tag);
    });
    if (replaced) held = kCodes.held(state.cue_text);
  }
}

}  // namespace qs
