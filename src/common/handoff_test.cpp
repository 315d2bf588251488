#include "common/handoff.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failure.h"

namespace qs {
namespace {

struct Numbered {
  int number;
  std::size_t at;
  std::size_t size;
};

/// A stream of `count` cues, the nth of text "cue n", whose reading fails
/// with `read_failure` at cue `fail_at` and whose writing fails at cue
/// `write_fails_at` (-1: never). Returns the texts written and the failure.
struct Outcome {
  std::vector<std::string> written;
  int failure = 0;
  int cues_read = 0;
};

Outcome run(bool threaded, int count, int fail_at, int write_fails_at) {
  Outcome outcome;
  int next = 0;
  try {
    run_cue_stream<Numbered>(
        threaded,
        [&](CueBatch<Numbered>& batch) {
          while (next < count) {
            if (batch.full()) return true;
            if (next == fail_at) throw Failure{62};
            // Some cues long enough to fill a batch by their bytes.
            const std::string text =
                "cue " + std::to_string(next) + std::string(next % 97 == 0 ? 20000 : 0, 'x');
            batch.records.push_back({next, batch.bytes.size(), text.size()});
            batch.bytes += text;
            ++next;
            ++outcome.cues_read;
          }
          return false;
        },
        [&](const Numbered& cue, const CueBatch<Numbered>& batch) {
          if (cue.number == write_fails_at) throw Failure{61};
          outcome.written.emplace_back(batch.text(cue.at, cue.size));
        });
  } catch (const Failure& f) {
    outcome.failure = f.number();
  }
  return outcome;
}

TEST(CueStream, CuesAreWrittenInOrderAndFailuresComeInTheirPlace) {
  const int count = 20000;  // many batches, the ring gone round many times
  for (const bool threaded : {false, true}) {
    SCOPED_TRACE(threaded ? "threaded" : "in turn");
    const Outcome all = run(threaded, count, -1, -1);
    ASSERT_EQ(static_cast<std::size_t>(count), all.written.size());
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ("cue " + std::to_string(i) + std::string(i % 97 == 0 ? 20000 : 0, 'x'),
                all.written[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(0, all.failure);
    EXPECT_TRUE(run(threaded, 0, -1, -1).written.empty());

    // A failure of the reading: every cue before it is written, then it
    // is thrown.
    for (const int fail_at : {0, 1, 255, 256, 4096, 12345, count - 1}) {
      const Outcome read_fails = run(threaded, count, fail_at, -1);
      EXPECT_EQ(62, read_fails.failure) << fail_at;
      EXPECT_EQ(static_cast<std::size_t>(fail_at), read_fails.written.size()) << fail_at;
    }
    // A failure of the writing stops the stream: nothing after it is
    // written, and the reading ends (no hang waiting for room).
    for (const int fails_at : {0, 300, 12345}) {
      const Outcome write_fails = run(threaded, count, -1, fails_at);
      EXPECT_EQ(61, write_fails.failure);
      EXPECT_EQ(static_cast<std::size_t>(fails_at), write_fails.written.size());
    }
    // Both: the writing fails first.
    EXPECT_EQ(61, run(threaded, count, 5000, 100).failure);
  }
}

}  // namespace
}  // namespace qs
