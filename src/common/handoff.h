#pragma once
/// Cues handed from a reading thread to the writing one in batches: the
/// caption streams read and cut the next cues while the writer translates
/// and writes the ones before, in file order.
///
/// A batch holds records (small plain values) and the bytes their texts are
/// cut from. A few batches go round: the reader fills a free one and hands
/// it on, the writer takes it, writes its cues and gives it back. Memory so
/// stays within the batches, whatever the input: a batch is handed on once
/// it holds `kBatchRecords` records or `kBatchBytes` bytes, and a cue is no
/// longer than a text and the line after it.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "common/text.h"

namespace qs {

template <class Record>
struct CueBatch {
  std::vector<Record> records;
  Text bytes;  // the texts of the records, cut by their places
  /// Takes its storage at once, on the thread that makes it: the thread
  /// reading into it then never allocates (and so never has the library
  /// set up memory of its own for that thread), and a cue added to a batch
  /// that is not yet full always fits.
  CueBatch() {
    records.reserve(kBatchRecords);
    bytes.reserve(kBatchBytes + 2 * (kMaxTextLength + 1));
  }
  bool full() const { return records.size() >= kBatchRecords || bytes.size() >= kBatchBytes; }
  std::string_view text(std::size_t at, std::size_t size) const {
    return std::string_view(bytes).substr(at, size);
  }
  void clear() {
    records.clear();
    bytes.clear();
  }
  static constexpr std::size_t kBatchRecords = 2048;
  static constexpr std::size_t kBatchBytes = 64 * 1024;
};

/// Runs a caption stream: `read(batch)` adds the next cues to `batch` until
/// it is full and returns false once the input holds no more; `write(record,
/// batch)` writes each cue, in order. With `threaded` the reading runs on a
/// second thread, one batch or two ahead (on this thread where no thread can
/// be started). A failure of `read` is thrown here after the cues read
/// before it are written, as a stream doing both in turn would throw it; a
/// failure of `write` stops the reading and is thrown once the reading
/// thread has ended.
template <class Record, class Read, class Write>
void run_cue_stream(bool threaded, Read read, Write write) {
  using Batch = CueBatch<Record>;
  if (threaded) {
    struct Shared {
      std::mutex mutex;
      std::condition_variable changed;
      Batch batches[3];
      std::size_t filled = 0;  // batches handed on, counted from the start
      std::size_t taken = 0;   // batches given back
      bool done = false;       // no batch follows the last one handed on
      bool stopped = false;    // the writer needs no more
      std::exception_ptr failure;  // of the reading, after the last batch
    } shared;
    constexpr std::size_t kRing = std::size(shared.batches);

    const auto reader = [&]() noexcept {
      std::exception_ptr failure;
      for (bool more = true; more;) {
        Batch* batch = nullptr;
        {
          std::unique_lock lock(shared.mutex);
          shared.changed.wait(lock, [&] { return shared.stopped || shared.filled - shared.taken < kRing; });
          if (shared.stopped) return;
          batch = &shared.batches[shared.filled % kRing];
        }
        try {
          more = read(*batch);
        } catch (...) {
          failure = std::current_exception();
          more = false;
        }
        std::lock_guard lock(shared.mutex);
        ++shared.filled;
        if (!more) {
          shared.done = true;
          shared.failure = failure;
        }
        shared.changed.notify_all();
      }
    };

    std::thread reading;
    try {
      reading = std::thread(reader);
    } catch (const std::system_error&) {
      threaded = false;
    }
    if (threaded) {
      // The reading thread is told to stop and joined on every way out.
      struct Stopper {
        Shared& shared;
        std::thread& reading;
        ~Stopper() {
          {
            std::lock_guard lock(shared.mutex);
            shared.stopped = true;
          }
          shared.changed.notify_all();
          reading.join();
        }
      } stopper{shared, reading};
      for (;;) {
        Batch* batch = nullptr;
        bool last = false;
        {
          std::unique_lock lock(shared.mutex);
          shared.changed.wait(lock, [&] { return shared.filled > shared.taken; });
          batch = &shared.batches[shared.taken % kRing];
          last = shared.done && shared.filled == shared.taken + 1;
        }
        for (const Record& record : batch->records) write(record, *batch);
        batch->clear();
        std::exception_ptr failure;
        {
          std::lock_guard lock(shared.mutex);
          ++shared.taken;
          failure = shared.failure;
        }
        shared.changed.notify_all();
        if (last) {
          if (failure) std::rethrow_exception(failure);
          return;
        }
      }
    }
  }

  // In turn on this thread: a batch read, then written.
  Batch batch;
  for (bool more = true; more;) {
    std::exception_ptr failure;
    try {
      more = read(batch);
    } catch (...) {
      failure = std::current_exception();
    }
    for (const Record& record : batch.records) write(record, batch);
    batch.clear();
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace qs
