// The SAMI passes keeping the paragraphs of one class: the header pass (which
// finds the length and the classes), the length settled, then the stream.
// The first line of the input is the class kept, the rest the file. The
// cues kept run one into the next, the last for five seconds; the class in
// another letter case keeps the same cues.
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/stop.h"
#include "formats/sami/sami.h"
#include "fuzz_support.h"

using namespace qs;

namespace {

struct Kept {
  float start;
  float end;
  std::string text;
  bool operator==(const Kept&) const = default;
};

class Recorder final : public CueSink {
 public:
  void put(const Cue& cue) override {
    fuzzing::require(cue.text.size() <= kMaxTextLength, "a cue's text is a text");
    fuzzing::require(!cue.end_given && cue.end_failure == 0, "a kept cue's end is the next one's start");
    cues.push_back({cue.start, cue.end, std::string(cue.text)});
  }
  std::vector<Kept> cues;
};

/// The cues kept of `file` with `kept_class`; `stopped` when the header pass
/// stops the run for a class the file lacks, `failed` when a failure ends it.
std::vector<Kept> kept_cues(std::string_view file, const std::string& kept_class, bool& stopped,
                            bool& failed) {
  Files files;
  fuzzing::open_bytes_as_input(files, file);
  Recorder recorder;
  stopped = false;
  failed = false;
  const ReadingSettings reading{kept_class};
  try {
    ScriptInfo script;
    read_sami_header(files, reading, script);
    settle_sami_length(files, script);
    read_sami_captions(files, reading, recorder);
  } catch (const Failure&) {
    // A failure of the program's own ends the run quietly, the cue kept
    // last never handed on.
    failed = true;
  } catch (const Stop& stop) {
    fuzzing::require(stop.message.starts_with("no paragraph of class " + kept_class + "; "),
                     "a stop names the class");
    fuzzing::require(recorder.cues.empty(), "nothing is kept of a file without the class");
    stopped = true;
  }
  return recorder.cues;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzing::as_text(data, size);
  const std::size_t line_end = bytes.find('\n');
  if (line_end == std::string_view::npos || line_end == 0 || line_end > 16) return 0;
  const std::string kept_class(bytes.substr(0, line_end));
  if (kept_class.find_first_of("> \t\"'\r") != std::string::npos) return 0;
  const std::string_view file = bytes.substr(line_end + 1);

  bool stopped = false;
  bool failed = false;
  const std::vector<Kept> cues = kept_cues(file, kept_class, stopped, failed);
  for (std::size_t i = 0; i + 1 < cues.size(); ++i) {
    fuzzing::require(cues[i].end == cues[i + 1].start, "a kept cue ends where the next starts");
  }
  if (!cues.empty() && !failed) {
    fuzzing::require(cues.back().end == cues.back().start + 5000, "the last kept cue lasts five seconds");
  }
  bool stopped_too = false;
  bool failed_too = false;
  const std::vector<Kept> again = kept_cues(file, lower_case(kept_class), stopped_too, failed_too);
  fuzzing::require(again == cues && stopped_too == stopped && failed_too == failed, "letter case aside");
  return 0;
}
