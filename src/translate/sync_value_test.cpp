/*
 * Checks that reading a SYNC tag's start value gives the same number from the whole line as from
 * the key position found by find_lower, and that a tag without its ">" fails.
 */
#include "translate/sync_value.h"

#include <gtest/gtest.h>

#include <utility>

#include "common/failure.h"
#include "common/number.h"
#include "common/text.h"

namespace qs {
namespace {

TEST(SamiSyncStart, ReadsTheTagsOwnValue) {
  // One quote is skipped, so ""7 still begins with a quote and reads as 0; the blank inside 1 000
  // does not end the number.
  const std::pair<const char*, float> cases[] = {
      {"<SYNC Start=3500><P>", 3500}, {"<BODY><SYNC Start=3500>", 3500},
      {"<sync start= \"42\">", 42},    {"<SYNC Start=\"\"7\">", 0},
      {"x<SYNC START=1 000>", 1000},   {"<SYNC Start=>", 0},
  };
  for (auto [line, want] : cases) {
    EXPECT_EQ(want, sami_sync_start(line)) << line;
    EXPECT_EQ(want, sami_sync_start_at(line, find_lower(line, "<sync start="))) << line;
    EXPECT_EQ(want, read_number(sami_sync_value_text(line, find_lower(line, "<sync start="))))
        << line;
  }
}

TEST(SamiSyncStart, TagWithoutItsCloseIsFailure5) {
  try {
    // The position is 1-based: 2 is the "<" after the x.
    sami_sync_start_at("x<SYNC Start=100", 2);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(failure::kBadArgument, f.number());
  }
  try {
    sami_sync_value_text("x<SYNC Start=100", 2);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(failure::kBadArgument, f.number());
  }
}

}  // namespace
}  // namespace qs
