/*
 * Runs a format's reader over bytes written to a temporary file and records what each pass hands
 * on. read_passes looks up the reader, makes the header, cue, times and text passes over one
 * opened input and compares the two cue lists; expect_read_whole does so for a fixture and its
 * expected figures. The checks do not stop the run, so a result comes back even after a mismatch.
 */
#include "support/reader_passes.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "support/testing.h"

namespace qs::testing {

// GoogleTest finds this by argument-dependent lookup and prints cues with it when a comparison
// fails.
void PrintTo(const Handed& cue, std::ostream* out) {
  *out << "{" << cue.start << ", " << cue.end << ", \"" << cue.text << "\"}";
}

void Recorder::put(const Cue& cue) {
  EXPECT_TRUE(cue.end_given);
  EXPECT_EQ(Markup::kSamiTags, cue.markup);
  EXPECT_EQ(0, cue.end_failure);
  cues.push_back({cue.start, cue.end, std::string(cue.text)});
}

Read read_passes(FormatCode format, const std::string& bytes) {
  // The format must have a row with a reader, as neither lookup is checked.
  const FormatReader& reader = *find_format(format)->reader;
  const std::string name = "in" + std::string(find_format(format)->extension);
  // Declared before `files`, so it is destroyed after it.
  TempDir dir;
  write_file(dir / name, bytes);
  Files files;
  files.open_input(dir / name);
  Read read;
  reader.read_header(files, {}, read.script);
  Recorder cues;
  reader.read_cues(files, {}, cues);
  read.cues = cues.cues;
  Recorder times;
  reader.read_cue_times(files, times);
  read.times = times.cues;
  read.shows_text = reader.shows_text(files, {});
  // The times pass hands on the stream's cues, in its order, without text.
  EXPECT_EQ(read.cues.size(), read.times.size());
  // Bounded by both sizes, so lists of different length are reported above without reading past
  // the shorter one.
  for (std::size_t i = 0; i < read.cues.size() && i < read.times.size(); ++i) {
    EXPECT_EQ(read.cues[i].start, read.times[i].start) << i;
    EXPECT_EQ(read.cues[i].end, read.times[i].end) << i;
    EXPECT_EQ("", read.times[i].text) << i;
  }
  return read;
}

Read expect_read_whole(FormatCode format, const WholeFile& file) {
  SCOPED_TRACE(file.name);
  Read read = read_passes(format, fixture(file.name));
  EXPECT_EQ(file.cues, read.cues.size());
  EXPECT_EQ(file.in_sequence, read.script.cues_in_sequence);
  // A script without a last end compares as -1.
  EXPECT_EQ(file.last_end, read.script.last_event_end.value_or(-1));
  EXPECT_TRUE(read.shows_text);
  for (const Handed& cue : read.cues) EXPECT_NE("", cue.text) << cue.start;
  return read;
}

void expect_default_information(const ScriptInfo& script) {
  // A fresh object supplies the expected values, so the check follows any change of the defaults.
  const ScriptInfo defaults;
  EXPECT_EQ(defaults.title, script.title);
  EXPECT_EQ(defaults.author, script.author);
  EXPECT_EQ(defaults.copyright, script.copyright);
  EXPECT_EQ(defaults.font_family, script.font_family);
  EXPECT_FALSE(script.timer_factor.has_value());
}

}  // namespace qs::testing
