// The SYNC tags of SAMI captions and the keys of the caption passes.
#include "formats/sami/sami_sync.h"

#include "common/failure.h"
#include "common/number.h"
#include "common/text.h"

namespace qs {

namespace {

constexpr std::string_view kSyncKey = "<sync start=";
constexpr LowerKey kSyncLowerKey{"<sync start="};
constexpr LowerKey kBodyEnd{"</body>"};

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

SamiLineKeys sami_line_keys(std::string_view line) {
  SamiLineKeys keys;
  // The SYNC key: at the line's "<" in order, each tried only where the
  // byte after it can begin the key. Caption lines mostly open with it, so
  // a "<" at the very start is taken without a search.
  static_assert(kSyncLowerKey.text()[0] == '<' && kSyncLowerKey.text()[1] == 's');
  std::size_t at = !line.empty() && line[0] == '<' ? 0 : line.find('<');
  for (; at != std::string_view::npos; at = line.find('<', at + 1)) {
    if (at + 1 < line.size() && lower_byte(line[at + 1]) == 's' &&
        starts_with_lower(line.substr(at), kSyncLowerKey)) {
      keys.sync = at + 1;
      break;
    }
  }
  // The body end: its "/" is sought rather than its "<". A caption line
  // holds a "<" at every tag but a "/" only at closing ones, and as the key
  // holds one "/", every place of the key has its "/" one byte in.
  static_assert(kBodyEnd.text()[1] == '/' && kBodyEnd.text().find('/', 2) == std::string_view::npos);
  for (at = line.find('/', 1); at != std::string_view::npos; at = line.find('/', at + 1)) {
    if (line[at - 1] == '<' && starts_with_lower(line.substr(at - 1), kBodyEnd)) {
      keys.body_end = true;
      break;
    }
  }
  return keys;
}

SamiSyncTag sami_sync_tag(std::string_view line, std::size_t s) {
  // The tag ends at its own ">", so a line such as <BODY><SYNC Start=100>
  // reads the value of the SYNC tag, not up to the ">" of <BODY>. The key
  // holds no ">", so that one lies after the key.
  const std::size_t close = line.find('>', s - 1);  // 0-based
  if (close == std::string_view::npos) throw Failure{failure::kBadArgument};
  const std::size_t value_start = s - 1 + kSyncKey.size();  // 0-based
  std::string_view value(line.data() + value_start, close - value_start);
  std::size_t i = 0;
  // A digit is no blank, so the usual value is taken without the look.
  while (i < value.size() && !is_ascii_digit(value[i]) && is_number_blank(value[i])) ++i;
  // Many tools quote the value (<SYNC Start="9209">): one quote is skipped.
  if (i < value.size() && (value[i] == '"' || value[i] == '\'')) ++i;
  return SamiSyncTag{value.substr(i), close};
}

}  // namespace qs
