#include "translate/sync_value.h"

#include <gtest/gtest.h>

#include <utility>

namespace qs {
namespace {

TEST(SamiSyncStart, ReadsTheTagsOwnValue) {
  const std::pair<const char*, float> cases[] = {
      {"<SYNC Start=3500><P>", 3500}, {"<BODY><SYNC Start=3500>", 3500},
      {"<sync start= \"42\">", 42},    {"<SYNC Start=\"\"7\">", 0},
      {"x<SYNC START=1 000>", 1000},   {"<SYNC Start=>", 0},
  };
  for (auto [line, want] : cases) EXPECT_EQ(want, sami_sync_start(line)) << line;
}

}  // namespace
}  // namespace qs
