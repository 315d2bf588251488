#include "formats/sami/sami_sync.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/failure.h"
#include "common/number.h"
#include "common/text.h"

namespace qs {
namespace {

TEST(SamiSyncStart, ReadsTheTagsOwnValue) {
  const std::pair<const char*, float> cases[] = {
      {"<SYNC Start=3500><P>", 3500}, {"<BODY><SYNC Start=3500>", 3500},
      {"<sync start= \"42\">", 42},    {"<SYNC Start=\"\"7\">", 0},
      {"x<SYNC START=1 000>", 1000},   {"<SYNC Start=>", 0},
      // Blanks around "=", as Microsoft's own example writes them.
      {"<SYNC Start = 1000><P Class = ENCC>", 1000}, {"<SYNC \t Start  =\t\"250\">", 250},
      {"<SYNC Start =>", 0},
  };
  for (auto [line, want] : cases) {
    EXPECT_EQ(want, read_number(sami_sync_tag(line, sami_line_keys(line)).value_text)) << line;
  }
}

TEST(SamiSyncStart, KeyShapes) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"<sync start=1", 12},    {"<SYNC Start=", 12},      {"<SYNC  Start=", 13},
      {"<SYNC\tStart=", 12},    {"<sync \t start =", 15}, {"<SYNC Start   = 1", 15},
      // Not the key: no blank before the name, a tab before "=", another
      // name, no "=".
      {"<SYNCStart=", 0},       {"<SYNC Start\t=", 0},     {"<SYNC Starts=", 0},
      {"<SYNC End=", 0},        {"<SYNC Start", 0},        {"<SYNC Start  ", 0},
      {"<SYNC", 0},             {"<SYNCH Start=", 0},      {" <SYNC Start=", 0},
  };
  for (auto [text, want] : cases) EXPECT_EQ(want, sami_sync_key(text)) << text;
}

TEST(SamiSyncStart, ValueTextSkipsBlanksThenOneQuote) {
  // Every byte before and after a blank: the text read from is the value
  // less its leading blanks and then one quote, the tag's ">" found as the
  // first after the key.
  for (int a = 0; a < 256; ++a) {
    for (const char* middle : {"", " ", "\t\r\n "}) {
      const char first = static_cast<char>(a);
      if (first == '>') continue;
      const std::string value = std::string(1, first) + middle + "'9";
      const std::string line = "<SYNC Start=" + value + ">x>";
      std::size_t i = 0;
      while (i < value.size() && is_number_blank(value[i])) ++i;
      if (value[i] == '"' || value[i] == '\'') ++i;
      const SamiSyncTag tag = sami_sync_tag(line, sami_line_keys(line));
      ASSERT_EQ(std::string_view(value).substr(i), tag.value_text) << a;
      ASSERT_EQ(12 + value.size(), tag.close) << a;
    }
  }
}

TEST(SamiSyncStart, TagWithoutItsCloseIsFailure5) {
  try {
    const std::string_view line = "x<SYNC Start = 100";
    sami_sync_tag(line, sami_line_keys(line));
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(failure::kBadArgument, f.number());
  }
}

}  // namespace
}  // namespace qs
