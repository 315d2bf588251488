#include <random>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/text.h"
#include "readers/readers.h"
#include "readers/sami_line_keys.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::expect_failure;
using testing::StateFixture;
using testing::TempDir;
using testing::write_file;

struct Cue {
  float start;
  std::string text;
  std::string ending_line;
  bool operator==(const Cue&) const = default;
};

// The writer of these tests records what the stream hands it.
std::vector<Cue> g_cues;
int g_trailers = 0;

void record_cue(ConversionState& state) {
  g_cues.push_back({state.cue_start, state.cue_text, std::string(state.input_line)});
  state.cue_start = 12345;  // a writer may change the cue; the stream resets it
}
void record_trailer(ConversionState&) { ++g_trailers; }
void no_header(ConversionState&) {}
constexpr Writer kRecorder{1, no_header, record_cue, record_trailer, nullptr};

// A writer with a translation of its own, which the stream makes as it
// reads: the text in brackets, and failure 5 for a text holding "boom".
void bracket(ConversionState& state) {
  if (state.cue_text.find("boom") != Text::npos) throw Failure{5};
  state.cue_text = "[" + state.cue_text + "]";
}
void record_bracketed_cue(ConversionState& state) {
  if (!state.cue_text_translated) bracket(state);
  record_cue(state);
}
constexpr Writer kBracketingRecorder{1, no_header, record_bracketed_cue, record_trailer, bracket};

struct Streamed {
  std::vector<Cue> cues;
  int trailers;
  std::string duration;
};

Streamed stream(const std::string& body) {
  TempDir dir;
  write_file(dir / "in.smi", body);
  StateFixture f;
  f.files.open_input(dir / "in.smi");
  f.state.duration_text = "unset";
  scan_sami_duration(f.state);
  EXPECT_EQ("", f.state.input_line);
  g_cues.clear();
  g_trailers = 0;
  read_sami_captions(f.state, kRecorder);
  EXPECT_EQ("", f.state.cue_text);
  EXPECT_EQ(0, f.state.cue_start);
  return {g_cues, g_trailers, f.state.duration_text};
}

TEST(SamiCaptions, LineKeysAgreeWithThePlainSearches) {
  // Lines of random pieces that begin, end and overlap the two keys.
  const char* const pieces[] = {"<", "/", ">", "s", "S", "b", "x", "<s", "</", "<sync start=",
                                "<SYNC Start=", "<sync  start=", "<SYNC start", "</body>",
                                "</BODY>", "</bOdY", "<//body>", "<<sync start=", "body>"};
  std::mt19937 random(5U);
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    const auto count = random() % 9;
    for (unsigned long i = 0; i < count; ++i) line += pieces[random() % std::size(pieces)];
    SCOPED_TRACE(line);
    const SamiLineKeys keys = sami_line_keys(line);
    ASSERT_EQ(find_lower(line, "<sync start="), keys.sync);
    ASSERT_EQ(contains_lower(line, "</body>"), keys.body_end);
  }
}

TEST(SamiCaptions, CaptionsRunFromOneSyncTagToTheNext) {
  const Streamed s = stream(
      "<SAMI>\n<BODY>\n<SYNC Start=1000><P Class=ENUSCC>Hello\n"
      "<SYNC Start=3000><P Class=ENUSCC>&nbsp;\n</BODY>\n</SAMI>\n");
  const std::vector<Cue> want = {
      {1000, "Hello", "<SYNC Start=3000><P Class=ENUSCC>&nbsp;"},
      {3000, "&nbsp;", "</BODY>"},
  };
  EXPECT_EQ(want, s.cues);
  EXPECT_EQ(1, s.trailers);
  EXPECT_EQ("3", s.duration);
}

TEST(SamiCaptions, CaptionTextCases) {
  const struct {
    const char* name;
    const char* body;
    Cue want;
  } cases[] = {
      {"lines join without separator", "<SYNC Start=1>Hello<br>\nworld\n</body>", {1, "Hello<br>world", "</body>"}},
      {"no blank between lines", "<SYNC Start=1>Hello\nworld\n</body>", {1, "Helloworld", "</body>"}},
      {"paragraph on its own line", "<SYNC Start=1000>\n<P Class=ENUSCC>Hi\n</body>", {1000, "Hi", "</body>"}},
      {"no paragraph tag", "<SYNC Start=1000>Hi\n</body>", {1000, "Hi", "</body>"}},
      {"paragraph tag later", "<SYNC Start=1000>Yes <P Class=X>no\n</body>", {1000, "no", "</body>"}},
      {"paragraph tag across lines", "<SYNC Start=1>a<P Cla\nss=X>b\n</body>", {1, "b", "</body>"}},
      {"paragraph tag closed a line later", "<SYNC Start=1><P Class=X\n>b<i>\n</body>", {1, "b<i>", "</body>"}},
      {"paragraph tag never closed", "<SYNC Start=1>a<P Class=X\nb\n</body>", {1, "a<P Class=Xb", "</body>"}},
      {"only the first paragraph tag", "<SYNC Start=1><P Class=X>a<P Class=Y>b\n</body>", {1, "a<P Class=Y>b", "</body>"}},
      {"double-quoted start", "<SYNC Start=\"1000\"><P Class=A>q\n</body>", {1000, "q", "</body>"}},
      {"single-quoted start", "<sync start='2500'>q\n</body>", {2500, "q", "</body>"}},
      {"fraction", "<SYNC Start=1500.5>f\n</body>", {1500.5f, "f", "</body>"}},
      {"no number", "<SYNC Start=abc>n\n</body>", {0, "n", "</body>"}},
      {"body and caption on one line", "<BODY><SYNC Start=54888><P Class=KRCC>Hi\n</BODY>", {54888, "Hi", "</BODY>"}},
      {"sync end line ends the stream", "<SYNC Start=5>a\n</BODY><SYNC Start=9>b\n", {5, "a", "</BODY><SYNC Start=9>b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Streamed s = stream(c.body);
    ASSERT_EQ(1u, s.cues.size());
    EXPECT_EQ(c.want, s.cues[0]);
    EXPECT_EQ(1, s.trailers);
  }
}

TEST(SamiCaptions, DurationIsTheLastStartBeforeTheBodyEnd) {
  EXPECT_EQ("61.5", stream("<SYNC Start=1000>a\n<SYNC Start=61500>b\n</BODY>\n").duration);
  EXPECT_EQ(".5", stream("<SYNC Start=500>a\n</BODY>\n").duration);
}

TEST(SamiCaptions, AnInputWithoutCaptionsGivesOnlyTheTrailer) {
  const Streamed s = stream("<SAMI>\n<BODY>\n</BODY>\n</SAMI>\n");
  EXPECT_TRUE(s.cues.empty());
  EXPECT_EQ(1, s.trailers);
  EXPECT_EQ("", s.duration);
}

TEST(SamiCaptions, MalformedInputs) {
  TempDir dir;
  StateFixture f;
  const std::string path = dir / "in.smi";
  // Each case replaces the file and opens it afresh.
  const auto input = [&](const std::string& bytes) {
    write_file(path, bytes);
    f.files.open_input(path);
  };
  g_cues.clear();

  // A body that never ends loses its last caption with failure 62.
  input("<SYNC Start=1>a\n<SYNC Start=2>b\n");
  expect_failure(62, [&] { read_sami_captions(f.state, kRecorder); });
  EXPECT_EQ(1u, g_cues.size());

  // "</body>" on the caption's own line is not seen.
  input("<SYNC Start=1>a</BODY>\n");
  expect_failure(62, [&] { read_sami_captions(f.state, kRecorder); });

  // A sync tag with no ">" after it at all.
  for (const char* line : {"<SYNC Start=1000", "<P> <SYNC Start=1000"}) {
    input(std::string(line) + "\n</BODY>\n");
    expect_failure(5, [&] { scan_sami_duration(f.state); });
    expect_failure(5, [&] { read_sami_captions(f.state, kRecorder); });
  }

  // A caption too long for one text.
  std::string big = "<SYNC Start=1>";
  for (int i = 0; i < 40; ++i) big += "\n" + std::string(1000, 'x');
  input(big + "\n</BODY>\n");
  expect_failure(5, [&] { read_sami_captions(f.state, kRecorder); });
  // The tags dropped from the front count: the joined lines are too long
  // even where the text kept would not be.
  const std::string tags = "<SYNC Start=1><P Class=" + std::string(30000, 'c') + ">";
  input(tags + "\n" + std::string(2743, 'x') + "\n</BODY>\n");
  g_cues.clear();
  read_sami_captions(f.state, kRecorder);
  ASSERT_EQ(1u, g_cues.size());
  EXPECT_EQ(2743u, g_cues[0].text.size());
  input(tags + "\n" + std::string(2744, 'x') + "\n</BODY>\n");
  expect_failure(5, [&] { read_sami_captions(f.state, kRecorder); });
}

TEST(SamiCaptions, ThePrePassReadInPartsFindsTheSameLength) {
  // Bodies with body ends and captions scattered through them, some body
  // ends with no caption before them in a part, now and then a SYNC tag
  // without its ">" (failure 5): read in parts of a few kilobytes, the
  // length is that of the last body end, as read whole.
  std::mt19937 random(12U);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int body = 0; body < 60; ++body) {
    std::string bytes = "<SAMI>\n<BODY>\n";
    const std::size_t lines = 100 + pick(4000);
    const std::size_t syncs = body % 3 == 0 ? 400 : 4;  // mostly text between the body ends
    for (std::size_t i = 0; i < lines; ++i) {
      const std::size_t kind = pick(1000);
      if (kind < syncs) {
        bytes += "<SYNC Start=" + std::to_string(i * 100 + pick(100)) + "><P Class=ENUSCC>text";
      } else if (kind < syncs + 3) {
        bytes += pick(2) == 0 ? "</BODY>" : "text </body> text";
      } else if (kind == 999 && body % 4 == 1) {
        bytes += "<SYNC Start=7";
      } else {
        bytes += "a line of caption text " + std::to_string(i);
      }
      bytes += pick(4) == 0 ? "\r\n" : "\n";
    }
    TempDir dir;
    write_file(dir / "in.smi", bytes);
    const auto length = [&](std::size_t part_bytes) {
      StateFixture f;
      f.files.open_input(dir / "in.smi");
      f.files.set_thread_bytes(part_bytes);
      f.state.duration_text = "unset";
      try {
        scan_sami_duration(f.state);
      } catch (const Failure& failure) {
        return "failure " + std::to_string(failure.number());
      }
      return std::string(f.state.duration_text);
    };
    const std::string whole = length(std::size_t{1} << 30);
    for (const std::size_t part_bytes : {500UL, 5000UL}) {
      EXPECT_EQ(whole, length(part_bytes)) << "body " << body << ", parts of " << part_bytes;
    }
  }
}

TEST(SamiCaptions, ReadInChunksTheStreamHandsTheSameCaptions) {
  // Bodies of many captions: of one line and of many, some long, paragraph
  // tags split across lines, now and then a body end before the first
  // caption (passed over), and bodies that fail (a caption too long, a SYNC
  // tag without its ">", no body end). Read in chunks of many sizes, on
  // reading threads or in turn, the stream hands the writer the same
  // captions, then fails in the same place, as read in one piece.
  std::mt19937 random(13U);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int body = 0; body < 12; ++body) {
    std::string bytes = "<SAMI>\n<HEAD>\n";
    for (std::size_t i = 0; i < 100; ++i) bytes += i % 40 == 39 && body % 3 == 0 ? "</BODY>\n" : "header line\n";
    bytes += "<BODY>\n";
    const std::size_t captions = 500 + pick(3000);
    for (std::size_t i = 0; i < captions; ++i) {
      bytes += "<SYNC Start=" + std::to_string(i * 1000) + ">";
      switch (pick(20)) {
        case 0: bytes += "<P Cla\nss=X>split"; break;
        case 1: bytes += "\n<P Class=Y>" + std::string(5000 + pick(20000), 'y'); break;
        case 2: bytes += "<P Class=Z>a\nb\nc<br>\n\n\nd"; break;
        default: bytes += "<P Class=ENUSCC>caption " + std::to_string(i);
      }
      bytes += pick(3) == 0 ? "\r\n" : "\n";
      if (body % 4 == 1 && i == captions / 2) bytes += "<SYNC Start=9\n";
      if (body % 4 == 2 && i == captions / 3) bytes += std::string(20000, 'z') + "\n" + std::string(20000, 'z') + "\n";
      if (body % 6 == 5 && i == captions * 3 / 4) bytes += "<SYNC Start=5>boom\n";
    }
    if (body % 4 != 3) bytes += "</BODY>\n</SAMI>\n";
    TempDir dir;
    write_file(dir / "in.smi", bytes);
    const Writer& writer = body % 2 == 0 ? kRecorder : kBracketingRecorder;
    const auto read = [&](std::size_t thread_bytes, std::size_t chunk_bytes) {
      StateFixture f;
      f.files.open_input(dir / "in.smi");
      f.files.set_thread_bytes(thread_bytes);
      f.files.set_chunk_bytes(chunk_bytes);
      g_cues.clear();
      g_trailers = 0;
      int failure = 0;
      try {
        read_sami_captions(f.state, writer);
      } catch (const Failure& error) {
        failure = error.number();
      }
      EXPECT_EQ("", f.state.cue_text);
      return std::make_pair(g_cues, failure);
    };
    const auto whole = read(std::size_t{1} << 30, std::size_t{1} << 30);
    EXPECT_EQ(body % 4 == 0 && body % 6 != 5, whole.second == 0) << whole.second;
    if (writer.translate_cue != nullptr && !whole.first.empty()) {
      EXPECT_EQ('[', whole.first.back().text.front());
    }
    for (const std::size_t threads_from : {1UL, std::size_t{1} << 30}) {
      for (const std::size_t chunk_bytes : {100UL, 1000UL, 32768UL}) {
        const auto chunked = read(threads_from, chunk_bytes);
        EXPECT_EQ(whole.second, chunked.second) << "body " << body << ", chunks of " << chunk_bytes;
        EXPECT_TRUE(whole.first == chunked.first) << "body " << body << ", chunks of " << chunk_bytes;
      }
    }
  }
}

}  // namespace
}  // namespace qs
