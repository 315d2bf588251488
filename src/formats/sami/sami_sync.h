#pragma once
/// The SYNC tags of SAMI captions and the two keys that the caption passes
/// look for on every line.
#include <cstddef>
#include <string_view>

namespace qs {

struct SamiLineKeys {
  /// The line holds "</body>": `contains_lower(line, "</body>")`.
  bool body_end = false;
  /// 1-based place of the first "<sync start=", 0 when there is none:
  /// `find_lower(line, "<sync start=")`.
  std::size_t sync = 0;
};

/// Which of the two keys, "<sync start=" and "</body>" (letter case aside),
/// `line` holds.
SamiLineKeys sami_line_keys(std::string_view line);

/// A SYNC tag: the text its start value is read from (a view into the
/// line) and the 0-based place of the ">" that closes it.
struct SamiSyncTag {
  std::string_view value_text;
  std::size_t close;
};

/// The "<sync start=" tag whose key begins at 1-based `key_position` of
/// `line`. Failure 5 when no ">" follows the tag.
SamiSyncTag sami_sync_tag(std::string_view line, std::size_t key_position);

}  // namespace qs
