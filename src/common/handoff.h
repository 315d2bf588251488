#pragma once
/// Caption streams read in chunks side by side: the input is cut into
/// chunks of whole lines, reading threads cut the cues of the next chunks
/// while this thread writes those of the chunks before, and every chunk's
/// cues are written in file order.
///
/// A chunk's cues are gathered as records (small plain values) and the
/// bytes their texts are cut from. A few chunk outputs go round: a reading
/// thread fills a free one and hands it on, the writing thread takes it,
/// writes its cues and gives it back. Memory so stays within the outputs,
/// whatever the input: a chunk is a few dozen kilobytes of file, and a cue
/// no longer than a text and the line after it.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "common/files.h"
#include "common/text.h"

namespace qs {

template <class Record>
struct CueBatch {
  /// Takes room for `bytes` bytes and `records` records at once, on the
  /// thread that makes it: a reading thread then mostly never allocates
  /// (and so never has the library set up memory of its own for it).
  CueBatch(std::size_t byte_room, std::size_t record_room) {
    bytes.reserve(byte_room);
    records.reserve(record_room);
  }
  std::vector<Record> records;
  Text bytes;  // the texts of the records, cut by their places
  std::string_view text(std::size_t at, std::size_t size) const {
    return std::string_view(bytes).substr(at, size);
  }
  void clear() {
    records.clear();
    bytes.clear();
  }
};

/// What the reading of a chunk hands the writing thread: its cues, then the
/// failure that ended the reading, if any, and marks of the reader's own.
template <class Record>
struct ChunkOutput {
  ChunkOutput(std::size_t bytes, std::size_t records) : batch(bytes, records) {}
  InputChunk chunk;
  CueBatch<Record> batch;
  std::exception_ptr failure;
  unsigned marks = 0;
};

/// Runs a caption stream over the open input in chunks: `read(chunk, lines,
/// output, context)` cuts the cues of `chunk` into `output` (`lines` reads
/// the input from the chunk's first line on, past its end where a cue goes
/// on; `context`, made by `make_context()` on this thread, is the reading
/// thread's own), and
/// `take(output)` writes them, in file order, on this thread, returning
/// false to end the stream (the chunks after it are dropped). With
/// `threads` the chunks are read on that many threads, a few chunks ahead;
/// with none, or where no thread can be started, on this thread in turn. A
/// failure of `read` is handed on in the chunk's output; one of `take` ends
/// the stream and is thrown once every reading thread has ended.
template <class Record, class MakeContext, class Read, class Take>
void run_chunked_stream(Files& files, std::size_t threads, MakeContext make_context, Read read,
                        Take take) {
  using Output = ChunkOutput<Record>;
  using Context = decltype(make_context());
  const std::uint64_t size = files.input_size();
  const std::uint64_t chunk_size = std::max<std::size_t>(files.chunk_bytes(), 1);
  const std::size_t count = static_cast<std::size_t>(std::max<std::uint64_t>((size + chunk_size - 1) / chunk_size, 1));
  // Room for a chunk's texts and the lines that end its cues, and a cue
  // that goes on past its end with the line after it.
  const auto most_read = static_cast<std::size_t>(std::min(chunk_size, size));
  const std::size_t output_bytes = 2 * most_read + 3 * (kMaxTextLength + 1);
  const std::size_t output_records = most_read / 16 + 16;

  // Reads chunk `index` into `output` with `lines`.
  const auto read_chunk = [&](std::size_t index, LineReader& lines, Context& context,
                              Output& output) noexcept {
    output.batch.clear();
    output.failure = nullptr;
    output.marks = 0;
    try {
      const std::optional<InputChunk> chunk = files.input_chunk(index, count, chunk_size);
      output.chunk = chunk.value_or(InputChunk{index, 0, 0});
      if (chunk) {
        lines.read_from(chunk->begin, chunk->end);
        read(*chunk, lines, output, context);
      }
    } catch (...) {
      output.failure = std::current_exception();
    }
  };

  if (threads > 0) {
    const std::size_t ring = 2 * threads;
    struct Slot {
      Slot(std::size_t bytes, std::size_t records) : output(bytes, records) {}
      Output output;
      std::size_t index = 0;
      bool ready = false;
    };
    struct Shared {
      std::mutex mutex;
      std::condition_variable changed;
      std::vector<std::unique_ptr<Slot>> slots;
      std::size_t next = 0;   // the next chunk to read
      std::size_t taken = 0;  // the chunks written
      bool stopped = false;   // the writing needs no more
    } shared;
    std::vector<std::unique_ptr<LineReader>> readers;
    std::vector<Context> contexts;
    for (std::size_t i = 0; i < ring; ++i) shared.slots.push_back(std::make_unique<Slot>(output_bytes, output_records));
    for (std::size_t i = 0; i < threads; ++i) {
      readers.push_back(files.input_reader_by_place());
      contexts.push_back(make_context());
    }

    const auto reader = [&](LineReader& lines, Context& context) noexcept {
      for (;;) {
        Slot* slot = nullptr;
        std::size_t index = 0;
        {
          std::unique_lock lock(shared.mutex);
          shared.changed.wait(lock, [&] {
            return shared.stopped || shared.next >= count || shared.next - shared.taken < ring;
          });
          if (shared.stopped || shared.next >= count) return;
          index = shared.next++;
          slot = shared.slots[index % ring].get();
        }
        read_chunk(index, lines, context, slot->output);
        {
          std::lock_guard lock(shared.mutex);
          slot->index = index;
          slot->ready = true;
        }
        shared.changed.notify_all();
      }
    };

    // The reading threads are told to stop and joined on every way out.
    struct Stopper {
      Shared& shared;
      std::vector<std::thread> threads;
      ~Stopper() {
        {
          std::lock_guard lock(shared.mutex);
          shared.stopped = true;
        }
        shared.changed.notify_all();
        for (std::thread& t : threads) t.join();
      }
    } stopper{shared, {}};
    for (std::size_t i = 0; i < threads; ++i) {
      try {
        stopper.threads.emplace_back(reader, std::ref(*readers[i]), std::ref(contexts[i]));
      } catch (const std::system_error&) {
        break;
      }
    }
    if (!stopper.threads.empty()) {
      for (std::size_t index = 0; index < count; ++index) {
        Slot& slot = *shared.slots[index % ring];
        {
          std::unique_lock lock(shared.mutex);
          shared.changed.wait(lock, [&] { return slot.ready && slot.index == index; });
        }
        const bool more = take(slot.output);
        {
          std::lock_guard lock(shared.mutex);
          slot.ready = false;
          ++shared.taken;
        }
        shared.changed.notify_all();
        if (!more) return;
      }
      return;
    }
  }

  // On this thread, a chunk read, then written.
  const std::unique_ptr<LineReader> lines = files.input_reader_by_place();
  Context context = make_context();
  Output output(output_bytes, output_records);
  for (std::size_t index = 0; index < count; ++index) {
    read_chunk(index, *lines, context, output);
    if (!take(output)) return;
  }
}

}  // namespace qs
