// Micro-benchmarks of the inner operations of a conversion: number text,
// number reading, clock text, caption markup, colour lookup, line reading.
//
//   build/qs_micro_benchmark [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/number.h"
#include "translate/translate.h"

namespace {

using qs::Text;

// ------------------------------------------------------------ number text

void NumberTextWholeMilliseconds(benchmark::State& bench) {
  float value = 1000;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(qs::number_text(value));
    // Values run 1000, 2237, 3474 and so on, and go back to 1000 once 9.0e6 is reached. They stay
    // below 2^24, so the float holds each one as an exact whole number and no fraction creeps in.
    value = value < 9.0e6F ? value + 1237 : 1000;
  }
}
BENCHMARK(NumberTextWholeMilliseconds);

void NumberTextSeconds(benchmark::State& bench) {
  float ms = 1000;
  for (auto _ : bench) {
    // The division gives 1, then 2.237, then 3.474, so nearly all inputs have a fraction. Its cost
    // is part of the time measured.
    benchmark::DoNotOptimize(qs::number_text(ms / 1000.0F));
    ms = ms < 9.0e6F ? ms + 1237 : 1000;
  }
}
BENCHMARK(NumberTextSeconds);

void NumberTextAnyFloat(benchmark::State& bench) {
  const float values[] = {1.5e-20F, 3.14159265F, -2.5F, 1.2345678e7F, 6.02e23F, 1e-7F, 0.1F};
  std::size_t i = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(qs::number_text(values[i]));
    // Walks the table in a circle, so the reported time is a mean over its seven magnitudes, not
    // the cost of any one.
    i = (i + 1) % std::size(values);
  }
}
BENCHMARK(NumberTextAnyFloat);

// --------------------------------------------------------- number reading

void ReadNumber(benchmark::State& bench) {
  // Besides plain integers, the table has a leading blank, a sign with an exponent, a blank
  // between digits and a text that starts with no digit.
  const std::string_view texts[] = {"1000", "9209", "12345678", " 2.5", "100.0000", "-3.25e2",
                                    "1 000", "&H00FFFF&"};
  std::size_t i = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(qs::read_number(texts[i]));
    i = (i + 1) % std::size(texts);
  }
}
BENCHMARK(ReadNumber);

// ------------------------------------------------------------- clock text

void ClockText(benchmark::State& bench) {
  float ms = 1000;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(qs::format_time_text(ms));
    ms = ms < 9.0e6F ? ms + 1237 : 1000;
  }
}
BENCHMARK(ClockText);

// --------------------------------------------------------- caption markup

const char* const kCaptions[] = {
    "The lamp has burned for ninety years.",
    "<i>Who keeps it now?</i>",
    "I do.<br>Every night, <font color=\"#FF8000\">without fail</font>.",
    "<b>The storm</b> is <font color=red>coming</font>.",
    "<font size=+1>north  water</font> cold again",
};

void CaptionMarkup(benchmark::State& bench, qs::TargetMarkup target) {
  const qs::MarkupStyle style;
  Text text;
  std::size_t i = 0;
  for (auto _ : bench) {
    // The call below changes the text in place, so each round must start from a fresh copy, or it
    // would translate its own earlier result. The copy is timed too.
    text = kCaptions[i];
    qs::translate_caption_markup(text, target, style);
    benchmark::DoNotOptimize(text);
    i = (i + 1) % std::size(kCaptions);
  }
}
BENCHMARK_CAPTURE(CaptionMarkup, ssa, qs::TargetMarkup::kSsa);
BENCHMARK_CAPTURE(CaptionMarkup, jacosub, qs::TargetMarkup::kPlain);
BENCHMARK_CAPTURE(CaptionMarkup, realtext, qs::TargetMarkup::kRealText);

// ---------------------------------------------------------- colour lookup

void ColourLookup(benchmark::State& bench, qs::ColourForm form) {
  const char* const values[] = {"red", "\"#FF8000\"", "yellowgreen", "#FFFFFF", "unknown"};
  std::size_t i = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(qs::convert_colour(values[i], form));
    i = (i + 1) % std::size(values);
  }
}
BENCHMARK_CAPTURE(ColourLookup, ssa, qs::ColourForm::kSsa);
BENCHMARK_CAPTURE(ColourLookup, realtext, qs::ColourForm::kName);

// ----------------------------------------------------------- line reading

enum class LineKind { kNewText, kReusedText, kView };

// Times three ways of taking lines from the same 20,000-line file. Each round opens the file again
// and reads it to the end, so opening is included in the time.
void LineReading(benchmark::State& bench, LineKind kind) {
  // A writable array, because mkstemp puts the real name over the X's.
  char path[] = "/tmp/qs_micro_lines_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    bench.SkipWithError("no temporary file");
    return;
  }
  std::string lines;
  for (int i = 0; i < 20000; ++i) {
    // The last start is 1000 + 19999 * 1500 = 29,999,500, well within an int.
    lines += "<SYNC Start=" + std::to_string(1000 + i * 1500) +
             "><P Class=ENUSCC>The lamp has burned for ninety years.\r\n";
  }
  if (write(fd, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) {
    // No return here: the loop runs no rounds after a skip, and the descriptor and the file are
    // still cleaned up below.
    bench.SkipWithError("short write");
  }
  close(fd);
  std::size_t count = 0;
  for (auto _ : bench) {
    qs::LineReader reader(open(path, O_RDONLY));
    // Declared outside the line loop, so one text serves all the lines of a round.
    Text line;
    std::string_view view;
    while (!reader.at_end()) {
      if (kind == LineKind::kReusedText) {
        reader.read_line(line);
        benchmark::DoNotOptimize(line);
      } else if (kind == LineKind::kView) {
        reader.read_line(view);
        benchmark::DoNotOptimize(view);
      } else {
        benchmark::DoNotOptimize(reader.read_line());
      }
      ++count;
    }
  }
  // Only after the last round, since every round opens the file by its path.
  unlink(path);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                          static_cast<std::int64_t>(lines.size()));
  // A total over all rounds, not a rate, so it grows with the iteration count.
  bench.counters["lines"] = static_cast<double>(count);
}
BENCHMARK_CAPTURE(LineReading, new_text_each_line, LineKind::kNewText);
BENCHMARK_CAPTURE(LineReading, one_reused_text, LineKind::kReusedText);
BENCHMARK_CAPTURE(LineReading, view_into_the_buffer, LineKind::kView);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
