// The colour name table and the conversion of one colour value into the
// colour form of the output: a name for RealText, BBGGRR digits for SSA.
//
// Each entry is kept as the bracketed text "[NAME]name[HTML]RRGGBB[!]" and a
// value is looked up as the text "]value[" inside it, so a value hits an
// entry when it equals the name or the digits exactly as stored: names match
// in any letter case, digits only when they hold no letter.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "translate/colour_table.h"
#include "translate/translate.h"

namespace qs {

namespace {

constexpr std::string_view kNameMark = "[NAME]";
constexpr std::string_view kHexMark = "[HTML]";
constexpr std::string_view kEndMark = "[!]";

// compat: several rows differ from the web colours on purpose (navy 0000FF,
// grey CCCCCC, mistyrose FFEFE1, peachpuff FFDAB6) and the order decides
// which name a shared value gives (0000FF is blue, not navy).
constexpr std::array<std::string_view, 138> kColourEntries = {
    "[NAME]black[HTML]000000[!]", "[NAME]blue[HTML]0000FF[!]", "[NAME]green[HTML]008000[!]",
    "[NAME]white[HTML]FFFFFF[!]", "[NAME]yellow[HTML]FFFF00[!]", "[NAME]gray[HTML]808080[!]",
    "[NAME]fuchsia[HTML]FF00FF[!]", "[NAME]aqua[HTML]00FFFF[!]", "[NAME]navy[HTML]0000FF[!]",
    "[NAME]antiquewhite[HTML]FAEBD7[!]", "[NAME]aquamarine[HTML]7FFFD4[!]", "[NAME]azure[HTML]F0FFFF[!]",
    "[NAME]beige[HTML]F5F5DC[!]", "[NAME]bisque[HTML]FFE4C4[!]", "[NAME]blanchedalmond[HTML]FFEBCD[!]",
    "[NAME]blueviolet[HTML]8A2BE2[!]", "[NAME]burlywood[HTML]DEB887[!]", "[NAME]cadetblue[HTML]5F9EA0[!]",
    "[NAME]chartreuse[HTML]7FFF00[!]", "[NAME]chocolate[HTML]D2691E[!]", "[NAME]coral[HTML]FF7F50[!]",
    "[NAME]cornflowerblue[HTML]6495ED[!]", "[NAME]cornsilk[HTML]FFF8DC[!]", "[NAME]crimson[HTML]DC143C[!]",
    "[NAME]cyan[HTML]00FFFF[!]", "[NAME]darkblue[HTML]00008B[!]", "[NAME]darkcyan[HTML]008B8B[!]",
    "[NAME]darkgoldenrod[HTML]B8860B[!]", "[NAME]darkgray[HTML]A9A9A9[!]", "[NAME]darkgreen[HTML]006400[!]",
    "[NAME]darkkhaki[HTML]BDB76B[!]", "[NAME]darkmagenta[HTML]8B008B[!]", "[NAME]darkolivegreen[HTML]556B2F[!]",
    "[NAME]darkorange[HTML]FF8C00[!]", "[NAME]darkorchid[HTML]9932CC[!]", "[NAME]darkred[HTML]8B0000[!]",
    "[NAME]darksalmon[HTML]E9967A[!]", "[NAME]darkseagreen[HTML]8FBC8F[!]", "[NAME]darkslateblue[HTML]483D8B[!]",
    "[NAME]darkslategray[HTML]2F4F4F[!]", "[NAME]darkturquoise[HTML]00CED1[!]", "[NAME]darkviolet[HTML]9400D3[!]",
    "[NAME]darkpink[HTML]FF1493[!]", "[NAME]darkskyblue[HTML]00BFFF[!]", "[NAME]dimgray[HTML]696969[!]",
    "[NAME]dodgerblue[HTML]1E90FF[!]", "[NAME]firebrick[HTML]B22222[!]", "[NAME]floralwhite[HTML]FFFAF0[!]",
    "[NAME]forestgreen[HTML]228B22[!]", "[NAME]gainsboro[HTML]DCDCDC[!]", "[NAME]ghostwhite[HTML]F8F8FF[!]",
    "[NAME]gold[HTML]FFD700[!]", "[NAME]goldenrod[HTML]DAA520[!]", "[NAME]grey[HTML]CCCCCC[!]",
    "[NAME]greenyellow[HTML]ADFF2F[!]", "[NAME]honeydew[HTML]F0FFF0[!]", "[NAME]hotpink[HTML]FF69B4[!]",
    "[NAME]indianred[HTML]CD5C5C[!]", "[NAME]indigo[HTML]4B0082[!]", "[NAME]ivory[HTML]FFFFF0[!]",
    "[NAME]khaki[HTML]F0E68C[!]", "[NAME]lavender[HTML]E6E6FA[!]", "[NAME]lavenderblush[HTML]FFF0F5[!]",
    "[NAME]lawngreen[HTML]7CFC00[!]", "[NAME]lemonchiffon[HTML]FFFACD[!]", "[NAME]lightblue[HTML]ADD8E6[!]",
    "[NAME]lightcoral[HTML]F08080[!]", "[NAME]lightcyan[HTML]E0FFFF[!]", "[NAME]lightgoldenrod[HTML]FAFAD2[!]",
    "[NAME]lightgreen[HTML]90EE90[!]", "[NAME]lightgrey[HTML]D3D3D3[!]", "[NAME]lightpink[HTML]FFB6C1[!]",
    "[NAME]lightsalmon[HTML]FFA07A[!]", "[NAME]lightseagreen[HTML]20B2AA[!]", "[NAME]lightskyblue[HTML]87CEFA[!]",
    "[NAME]lightslategray[HTML]778899[!]", "[NAME]lightsteelblue[HTML]B0C4DE[!]", "[NAME]lightyellow[HTML]FFFFE0[!]",
    "[NAME]lime[HTML]00FF00[!]", "[NAME]limegreen[HTML]32CD32[!]", "[NAME]linen[HTML]FAF0E6[!]",
    "[NAME]magenta[HTML]FF00FF[!]", "[NAME]maroon[HTML]800000[!]", "[NAME]mediumaquamarine[HTML]66CDAA[!]",
    "[NAME]mediumblue[HTML]0000CD[!]", "[NAME]mediumorchid[HTML]BA55D3[!]", "[NAME]mediumpurple[HTML]9370DB[!]",
    "[NAME]mediumseagreen[HTML]3CB371[!]", "[NAME]mediumslateblue[HTML]7B68EE[!]", "[NAME]mediumspringgreen[HTML]00FA9A[!]",
    "[NAME]mediumturquoise[HTML]48D1CC[!]", "[NAME]mediumvioletred[HTML]C71585[!]", "[NAME]midnightblue[HTML]191970[!]",
    "[NAME]mintcream[HTML]F5FFFA[!]", "[NAME]mistyrose[HTML]FFEFE1[!]", "[NAME]moccasin[HTML]FFE4B5[!]",
    "[NAME]navyblue[HTML]000080[!]", "[NAME]oldlace[HTML]FDF5E6[!]", "[NAME]olive[HTML]808000[!]",
    "[NAME]olivedrab[HTML]6B8E23[!]", "[NAME]orange[HTML]FFA500[!]", "[NAME]orangered[HTML]FF4500[!]",
    "[NAME]orchid[HTML]DA70D6[!]", "[NAME]palegoldenrod[HTML]EEE8AA[!]", "[NAME]palegreen[HTML]98FB98[!]",
    "[NAME]paleturquoise[HTML]AFEEEE[!]", "[NAME]palevioletred[HTML]DB7093[!]", "[NAME]papayawhip[HTML]FFEFD5[!]",
    "[NAME]peachpuff[HTML]FFDAB6[!]", "[NAME]peru[HTML]CD853F[!]", "[NAME]pink[HTML]FFC0CB[!]",
    "[NAME]plum[HTML]DDA0DD[!]", "[NAME]powderblue[HTML]B0E0E6[!]", "[NAME]purple[HTML]800080[!]",
    "[NAME]red[HTML]FF0000[!]", "[NAME]rosybrown[HTML]BC8F8F[!]", "[NAME]royalblue[HTML]4169E1[!]",
    "[NAME]saddlebrown[HTML]8B4513[!]", "[NAME]salmon[HTML]FA8072[!]", "[NAME]sandybrown[HTML]F4A460[!]",
    "[NAME]seagreen[HTML]2E8B57[!]", "[NAME]seashell[HTML]FFF5EE[!]", "[NAME]sienna[HTML]A0522D[!]",
    "[NAME]silver[HTML]C0C0C0[!]", "[NAME]skyblue[HTML]87CEEB[!]", "[NAME]slateblue[HTML]6A5ACD[!]",
    "[NAME]slategrey[HTML]708090[!]", "[NAME]snow[HTML]FFFAFA[!]", "[NAME]springgreen[HTML]00FF7F[!]",
    "[NAME]steelblue[HTML]4682B4[!]", "[NAME]tan[HTML]D2B48C[!]", "[NAME]teal[HTML]008080[!]",
    "[NAME]thistle[HTML]D8BFD8[!]", "[NAME]tomato[HTML]FF6347[!]", "[NAME]turquoise[HTML]40E0D0[!]",
    "[NAME]violet[HTML]EE82EE[!]", "[NAME]whitesmoke[HTML]F5F5F5[!]", "[NAME]yellowgreen[HTML]9ACD32[!]",
};

constexpr bool well_formed(std::string_view entry) {
  return entry.starts_with(kNameMark) && entry.ends_with(kEndMark) &&
         entry.find(kHexMark) != std::string_view::npos &&
         entry.size() - entry.find(kHexMark) == kHexMark.size() + 6 + kEndMark.size();
}

constexpr bool all_well_formed() {
  for (std::string_view entry : kColourEntries) {
    if (!well_formed(entry)) return false;
  }
  return true;
}
static_assert(all_well_formed(), "every colour entry is [NAME]name[HTML]RRGGBB[!]");

constexpr std::string_view entry_name(std::string_view entry) {
  const std::size_t hex = entry.find(kHexMark);
  return entry.substr(kNameMark.size(), hex - kNameMark.size());
}

constexpr std::string_view entry_hex(std::string_view entry) {
  return entry.substr(entry.find(kHexMark) + kHexMark.size(), 6);
}

/// The two fields of every entry, cut once when the program is built.
struct Fields {
  std::string_view name;
  std::string_view hex;
};
constexpr auto kColourFields = [] {
  std::array<Fields, kColourEntries.size()> fields{};
  for (std::size_t i = 0; i < kColourEntries.size(); ++i) {
    fields[i] = {entry_name(kColourEntries[i]), entry_hex(kColourEntries[i])};
  }
  return fields;
}();

/// True when the lower-cased copy of `value` equals `field`.
bool equals_lowered(std::string_view value, std::string_view field) {
  if (value.size() != field.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    const char low = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
    if (low != field[i]) return false;
  }
  return true;
}

/// The entries that have a field beginning with each byte, in table order:
/// those of byte b are kByFirstByte.entries[begin[b]] up to [begin[b + 1]].
struct FirstByteIndex {
  std::array<std::uint16_t, 257> begin{};
  std::array<std::uint8_t, 2 * kColourEntries.size()> entries{};
};
constexpr FirstByteIndex kByFirstByte = [] {
  FirstByteIndex index;
  std::size_t count = 0;
  for (std::size_t byte = 0; byte < 256; ++byte) {
    index.begin[byte] = static_cast<std::uint16_t>(count);
    for (std::size_t i = 0; i < kColourFields.size(); ++i) {
      if (static_cast<unsigned char>(kColourFields[i].name.front()) == byte ||
          static_cast<unsigned char>(kColourFields[i].hex.front()) == byte) {
        index.entries[count++] = static_cast<std::uint8_t>(i);
      }
    }
  }
  index.begin[256] = static_cast<std::uint16_t>(count);
  return index;
}();
static_assert(kColourEntries.size() <= 256);

/// The first entry holding "]value[" (value lower-cased), or empty.
///
/// The search text is all lower case while the field marks are upper case,
/// so it can only stand between the brackets of a whole field: an entry is
/// a hit exactly when the lower-cased value equals its name or its digits
/// as stored. Comparing the fields finds the same entry; only the entries
/// with a field that begins with the value's first byte lower-cased can be
/// hits, and they are tried in table order.
std::string_view find_entry(std::string_view value) {
  if (value.empty()) return {};  // no field is empty
  const auto first = static_cast<unsigned char>(lower_byte(value.front()));
  for (std::size_t k = kByFirstByte.begin[first]; k < kByFirstByte.begin[first + 1U]; ++k) {
    const std::size_t i = kByFirstByte.entries[k];
    if (equals_lowered(value, kColourFields[i].name) ||
        equals_lowered(value, kColourFields[i].hex)) {
      return kColourEntries[i];
    }
  }
  return {};
}

/// RRGGBB to BBGGRR; for other lengths the same three pieces as far as
/// they exist: the last two bytes, the two from the third on, the first two.
Text ssa_byte_order(std::string_view value) {
  Text order(value.substr(value.size() - std::min<std::size_t>(value.size(), 2)));
  if (value.size() > 2) order.append(value.substr(2, 2));
  order.append(value.substr(0, 2));
  return order;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// The "#rrggbb" form of a colour: the entry's digits, else six digits as
/// written, else three after a "#" each doubled; empty for any other.
Text hex_form(std::string_view entry, std::string_view value, bool had_hash) {
  if (!entry.empty()) value = entry_hex(entry);
  const bool digits = std::all_of(value.begin(), value.end(), is_hex_digit);
  const bool short_form = had_hash && value.size() == 3;
  if (!digits || (value.size() != 6 && !short_form)) return {};
  Text hex = "#";
  for (const char c : value) {
    const char low = lower_byte(c);
    hex.push_back(low);
    if (short_form) hex.push_back(low);
  }
  return hex;
}

}  // namespace

std::span<const std::string_view> colour_table_entries() { return kColourEntries; }

Text convert_colour(std::string_view value, ColourForm form) {
  const bool ssa_form = form == ColourForm::kSsa;

  // Leading double quotes go, then everything from the next one on.
  for (std::size_t quote = value.find('"'); quote != std::string_view::npos;
       quote = value.find('"')) {
    value = quote == 0 ? value.substr(1) : value.substr(0, quote);
  }

  bool had_hash = false;
  if (const std::size_t hash = value.find('#'); hash != std::string_view::npos) {
    value.remove_prefix(hash + 1);
    // Digits given with a "#" go straight into SSA order, unchecked.
    if (ssa_form) return ssa_byte_order(value);
    had_hash = true;
  }

  const std::string_view entry = find_entry(value);
  if (form == ColourForm::kHex) return hex_form(entry, value, had_hash);
  if (ssa_form) {
    // compat: an unknown colour is yellow, written as it stands (00FFFF)
    // rather than byte-swapped.
    return entry.empty() ? Text("00FFFF") : ssa_byte_order(entry_hex(entry));
  }
  if (!entry.empty()) return Text(entry_name(entry));
  if (had_hash) return join_text({"#", value});
  return "yellow";
}

}  // namespace qs
