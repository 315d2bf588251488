#pragma once
/// The start value of a SAMI SYNC tag, read by the caption stream for each
/// caption's start and by the timed writers for the end of the one before.
#include <string_view>

namespace qs {

/// The start value, in milliseconds, of the first "<sync start=" tag of
/// `line` (0 when the line holds none). Failure 5 when no ">" follows the
/// tag.
float sami_sync_start(std::string_view line);

}  // namespace qs
