// Reading the start value of a SAMI SYNC tag.
#include "translate/sync_value.h"

#include "common/failure.h"
#include "common/number.h"
#include "common/text.h"

namespace qs {

namespace {

constexpr std::string_view kSyncKey = "<sync start=";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

float sami_sync_start(std::string_view line) {
  const std::size_t s = find_lower(line, kSyncKey);
  if (s == 0) return 0;
  return sami_sync_start_at(line, s);
}

float sami_sync_start_at(std::string_view line, std::size_t s) {
  return read_number(sami_sync_tag(line, s).value_text);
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
