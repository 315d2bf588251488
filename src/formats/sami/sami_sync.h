#pragma once
/// The SYNC tags of SAMI captions and the two keys that the caption passes
/// look for on every line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text.h"

namespace qs {

struct SamiLineKeys {
  /// 1-based place of the first SYNC key, 0 when there is none.
  std::size_t sync = 0;
  /// 0-based place just after that key's "=", where its value begins (a
  /// line is no longer than a text, so 32 bits hold it).
  std::uint32_t sync_value = 0;
  /// The line holds "</body>": `contains_lower(line, "</body>")`.
  bool body_end = false;
};

/// The SYNC key as nearly every file writes it, one blank and no other.
inline constexpr LowerKey kSamiSyncKey{"<sync start="};
inline constexpr LowerKey kSamiBodyEnd{"</body>"};

/// `sami_sync_key` for every spelling but the usual one.
std::size_t sami_spaced_sync_key(std::string_view text);

/// The length of the SYNC key that begins `text`, 0 when none does: "<sync",
/// blanks or tabs, "start", optional blanks, "=" (letter case aside). The
/// blanks after "=" belong to the value, which is read after them.
inline std::size_t sami_sync_key(std::string_view text) {
  return starts_with_lower(text, kSamiSyncKey) ? kSamiSyncKey.size() : sami_spaced_sync_key(text);
}

/// Which of the two keys, the SYNC key and "</body>" (letter case aside),
/// `line` holds. The passes take the keys from the line splitter
/// (sami_lines.h), which finds the same ones as it looks for its splits.
inline SamiLineKeys sami_line_keys(std::string_view line) {
  SamiLineKeys keys;
  // The SYNC key: at the line's "<" in order, each tried only where the
  // byte after it can begin the key. Caption lines mostly open with it, so
  // a "<" at the very start is taken without a search.
  static_assert(kSamiSyncKey.text().starts_with("<s"));
  std::size_t at = !line.empty() && line[0] == '<' ? 0 : line.find('<');
  for (; at != std::string_view::npos; at = line.find('<', at + 1)) {
    if (at + 1 < line.size() && lower_byte(line[at + 1]) == 's') {
      if (const std::size_t key = sami_sync_key(line.substr(at)); key != 0) {
        keys.sync = at + 1;
        keys.sync_value = static_cast<std::uint32_t>(at + key);
        break;
      }
    }
  }
  // The body end: its "/" is sought rather than its "<". A caption line
  // holds a "<" at every tag but a "/" only at closing ones, and as the key
  // holds one "/", every place of the key has its "/" one byte in.
  static_assert(kSamiBodyEnd.text()[1] == '/' &&
                kSamiBodyEnd.text().find('/', 2) == std::string_view::npos);
  for (at = line.find('/', 1); at != std::string_view::npos; at = line.find('/', at + 1)) {
    if (line[at - 1] == '<' && starts_with_lower(line.substr(at - 1), kSamiBodyEnd)) {
      keys.body_end = true;
      break;
    }
  }
  return keys;
}

/// A SYNC tag: the text its start value is read from (a view into the
/// line) and the 0-based place of the ">" that closes it.
struct SamiSyncTag {
  std::string_view value_text;
  std::size_t close;
};

/// The SYNC tag of `line` that `keys` (the line's keys) found. Failure 5
/// when no ">" follows the tag.
SamiSyncTag sami_sync_tag(std::string_view line, const SamiLineKeys& keys);

}  // namespace qs
