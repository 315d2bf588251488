#pragma once
/// The look the SAMI caption loops take at every line: which of their two
/// keys, "<sync start=" and "</body>" (letter case aside), it holds.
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

SamiLineKeys sami_line_keys(std::string_view line);

}  // namespace qs
