#include "common/handoff.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failure.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::TempDir;
using testing::write_file;

struct Numbered {
  int number;
  std::size_t at;
  std::size_t size;
};

/// A stream over a file of `count` lines "n" (some long) whose reading
/// fails with 62 at line `read_fails_at`, whose writing fails with 61 at
/// line `write_fails_at` and ends after line `ends_after` (-1: never).
struct Outcome {
  std::vector<std::string> written;
  int failure = 0;
};

std::string line_text(int n) { return std::to_string(n) + std::string(n % 97 == 0 ? 300 : 0, 'x'); }

Outcome run(const std::string& path, std::size_t threads, std::size_t chunk_bytes, int read_fails_at,
            int write_fails_at, int ends_after) {
  Files files;
  files.open_input(path);
  files.set_chunk_bytes(chunk_bytes);
  Outcome outcome;
  try {
    run_chunked_stream<Numbered>(
        files, threads, [] { return 0; },
        [&](const InputChunk& chunk, LineReader& lines, ChunkOutput<Numbered>& output, int&) {
          std::string_view line;
          while (!lines.at_end() && lines.place() < chunk.end) {
            lines.read_line(line);
            const int n = std::stoi(std::string(line));
            if (n == read_fails_at) throw Failure{62};
            output.batch.records.push_back({n, output.batch.bytes.size(), line.size()});
            output.batch.bytes += line;
          }
        },
        [&](ChunkOutput<Numbered>& output) {
          for (const Numbered& cue : output.batch.records) {
            if (cue.number == write_fails_at) throw Failure{61};
            outcome.written.emplace_back(output.batch.text(cue.at, cue.size));
            if (cue.number == ends_after) return false;
          }
          if (output.failure) std::rethrow_exception(output.failure);
          return true;
        });
  } catch (const Failure& f) {
    outcome.failure = f.number();
  }
  return outcome;
}

TEST(ChunkedStream, CuesAreWrittenInFileOrderAndFailuresComeInTheirPlace) {
  const int count = 8000;
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += line_text(i) + (i % 3 == 0 ? "\r\n" : "\n");
  TempDir dir;
  write_file(dir / "in.txt", bytes);
  const std::string path = dir / "in.txt";
  const auto expect_lines = [](const Outcome& outcome, int lines) {
    ASSERT_EQ(static_cast<std::size_t>(lines), outcome.written.size());
    for (int i = 0; i < lines; ++i) ASSERT_EQ(line_text(i), outcome.written[static_cast<std::size_t>(i)]);
  };
  // In turn, on one reading thread and on three, in chunks of every size
  // from less than a line to the whole file: the ring of outputs goes round
  // many times.
  for (const std::size_t threads : {0UL, 1UL, 3UL}) {
    for (const std::size_t chunk_bytes : {7UL, 500UL, 32768UL, 1UL << 30}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " + std::to_string(chunk_bytes));
      const Outcome all = run(path, threads, chunk_bytes, -1, -1, -1);
      EXPECT_EQ(0, all.failure);
      expect_lines(all, count);
      // A failure of the reading: every cue before it is written, then it
      // is thrown.
      for (const int fails_at : {0, 1, 4096, count - 1}) {
        const Outcome read_fails = run(path, threads, chunk_bytes, fails_at, -1, -1);
        EXPECT_EQ(62, read_fails.failure);
        expect_lines(read_fails, fails_at);
      }
      // A failure of the writing or its end stops the stream (and the
      // reading threads: no hang waiting for room).
      const Outcome write_fails = run(path, threads, chunk_bytes, -1, 300, -1);
      EXPECT_EQ(61, write_fails.failure);
      expect_lines(write_fails, 300);
      const Outcome ends = run(path, threads, chunk_bytes, -1, -1, 5000);
      EXPECT_EQ(0, ends.failure);
      expect_lines(ends, 5001);
      EXPECT_EQ(61, run(path, threads, chunk_bytes, 5000, 100, -1).failure);
    }
  }
}

}  // namespace
}  // namespace qs
