#pragma once
/// The start value of a SAMI SYNC tag, read by the caption stream for each
/// caption's start and by the timed writers for the end of the one before.
#include <cstddef>
#include <string_view>

namespace qs {

/// The start value, in milliseconds, of the first "<sync start=" tag of
/// `line` (0 when the line holds none). Failure 5 when no ">" follows the
/// tag.
float sami_sync_start(std::string_view line);

/// The start value of the "<sync start=" tag whose key begins at 1-based
/// `key_position` of `line`, for a caller that has found the key already:
/// `sami_sync_start(line)` when `key_position` is the key's first place.
float sami_sync_start_at(std::string_view line, std::size_t key_position);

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
