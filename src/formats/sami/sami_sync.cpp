// The SYNC tags of SAMI captions and the keys of the caption passes.
#include "formats/sami/sami_sync.h"

#include "common/failure.h"
#include "common/number.h"
#include "common/text.h"

namespace qs {

namespace {

constexpr LowerKey kSyncTagName{"<sync"};
constexpr LowerKey kStartName{"start"};
static_assert(kSamiSyncKey.text().starts_with(kSyncTagName.text()));

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t sami_spaced_sync_key(std::string_view text) {
  // Real files also write more blanks or a tab before the name, and blanks
  // around "=", as Microsoft's own example does (<SYNC Start = 1000>).
  if (!starts_with_lower(text, kSyncTagName)) return 0;
  std::size_t at = kSyncTagName.size();
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at == kSyncTagName.size() || !starts_with_lower(text.substr(at), kStartName)) return 0;
  at += kStartName.size();
  while (at < text.size() && text[at] == ' ') ++at;
  return at < text.size() && text[at] == '=' ? at + 1 : 0;
}

SamiSyncTag sami_sync_tag(std::string_view line, const SamiLineKeys& keys) {
  // The tag ends at its own ">", so a line such as <BODY><SYNC Start=100>
  // reads the value of the SYNC tag, not up to the ">" of <BODY>. The key
  // holds no ">", so that one lies after the key.
  const std::size_t value_start = keys.sync_value;  // 0-based
  const std::size_t close = line.find('>', value_start);
  if (close == std::string_view::npos) throw Failure{failure::kBadArgument};
  std::string_view value(line.data() + value_start, close - value_start);
  std::size_t i = 0;
  // A digit is no blank, so the usual value is taken without the look.
  while (i < value.size() && !is_ascii_digit(value[i]) && is_number_blank(value[i])) ++i;
  // Many tools quote the value (<SYNC Start="9209">): one quote is skipped.
  if (i < value.size() && (value[i] == '"' || value[i] == '\'')) ++i;
  return SamiSyncTag{value.substr(i), close};
}

}  // namespace qs
