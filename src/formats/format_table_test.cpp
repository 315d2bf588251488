// The invariants of the format table that detection, the menu, the prompts
// and the option form rely on: a new row must keep them.
#include "formats/format_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/text.h"

namespace qs {
namespace {

TEST(FormatTable, CodesAreUniqueAndInOrder) {
  const auto table = format_table();
  ASSERT_FALSE(table.empty());
  int previous = static_cast<int>(FormatCode::kUnknown);
  for (const Format& format : table) {
    SCOPED_TRACE(format.display_name);
    EXPECT_GT(static_cast<int>(format.code), previous);
    previous = static_cast<int>(format.code);
    EXPECT_EQ(&format, find_format(format.code));
  }
  EXPECT_EQ(nullptr, find_format(FormatCode::kUnknown));
}

// --to takes a name in any letter case.
TEST(FormatTable, EveryNameIsOneFormatsOnly) {
  std::map<std::string, std::string_view> owner;
  for (const Format& format : format_table()) {
    SCOPED_TRACE(format.display_name);
    EXPECT_FALSE(format.names.empty());
    for (const std::string_view name : format.names) {
      EXPECT_FALSE(name.empty());
      const auto [at, inserted] = owner.emplace(lower_case(name), format.display_name);
      EXPECT_TRUE(inserted) << name << " is also a name of " << at->second;
    }
  }
}

TEST(FormatTable, EveryMenuRowHasAWriter) {
  const auto menu = menu_formats();
  ASSERT_FALSE(menu.empty());
  std::size_t labelled = 0;
  for (const Format& format : format_table()) labelled += format.menu_label.empty() ? 0U : 1U;
  EXPECT_EQ(labelled, menu.size());
  for (const Format* format : menu) {
    ASSERT_NE(nullptr, format);
    SCOPED_TRACE(format->display_name);
    EXPECT_FALSE(format->menu_label.empty());
    ASSERT_NE(nullptr, format->writer);
    EXPECT_NE(nullptr, format->writer->write_header);
    EXPECT_NE(nullptr, format->writer->write_cue);
    EXPECT_NE(nullptr, format->writer->write_trailer);
  }
}

// An output that shows one caption at a time writes a timeline; the SAMI
// and RealText writers are such, the SSA and JACOsub ones not.
TEST(FormatTable, AWriterOfOneCaptionAtATimeWritesTimelines) {
  for (const Format& format : format_table()) {
    if (format.writer == nullptr) continue;
    SCOPED_TRACE(format.display_name);
    const FormatWriter& writer = *format.writer;
    const bool single = format.code == FormatCode::kSami || format.code == FormatCode::kRealText;
    EXPECT_EQ(single, !writer.shows_cues_together);
    // An output that lists its cues in start order times them to find it.
    EXPECT_EQ(single || writer.lists_cues_in_start_order, writer.output_times != nullptr);
    EXPECT_EQ(single, writer.write_timeline_line != nullptr);
    EXPECT_EQ(single, !writer.timeline_break.empty());
  }
}

TEST(FormatTable, EveryReadRowHasAContentTest) {
  for (const Format& format : format_table()) {
    if (format.reader == nullptr) continue;
    SCOPED_TRACE(format.display_name);
    EXPECT_NE(nullptr, format.recognises);
    EXPECT_NE(nullptr, format.reader->read_header);
    EXPECT_NE(nullptr, format.reader->read_cues);
  }
}

// One option answers the same prompt in every output that asks it.
TEST(FormatTable, ASettingSharedByRowsIsTheSamePromptAndKind) {
  std::map<std::string, const Setting*> first;
  for (const Format& format : format_table()) {
    for (const Setting& setting : format.settings) {
      SCOPED_TRACE(std::string(format.display_name) + " --" + setting.option);
      const auto [at, inserted] = first.emplace(setting.option, &setting);
      if (inserted) continue;
      EXPECT_EQ(at->second->prompt, setting.prompt);
      EXPECT_EQ(at->second->kind, setting.kind);
      EXPECT_TRUE(at->second->number == setting.number && at->second->text == setting.text)
          << "the answer lands in another field";
    }
  }
  EXPECT_GT(first.size(), 0u);
}

}  // namespace
}  // namespace qs
