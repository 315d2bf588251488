/*
 * Formats the clock's local date as text.
 */
#include "common/date.h"

#include <cstdio>
#include <ctime>

namespace qs {

Text today_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char out[48];
  // tm_mon counts from 0, tm_year from 1900: 0 and 100 print as 01 and 2000.
  std::snprintf(out, sizeof out, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return out;
}

}  // namespace qs
