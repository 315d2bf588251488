#pragma once
// Shared pieces of the fuzz targets: a console that answers from a list and
// shows nothing, the fuzzer's bytes as an open input file, and checks that
// end the run as a finding.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/conversion_state.h"
#include "common/files.h"
#include "common/writer.h"

namespace qs::fuzzing {

/// A console that answers from a list (nullopt once it is used up) and
/// prints nowhere.
class QuietConsole final : public SilentConsole {
 public:
  explicit QuietConsole(std::vector<std::string> answers = {});
  std::optional<Text> ask(std::string_view) override;

 private:
  std::deque<std::string> answers_;
};

/// A conversion state with its start-up defaults, on a quiet console and
/// a file layer of its own.
struct FreshState {
  QuietConsole console;
  Files files;
  ConversionState state{console, files};
  FreshState() { set_defaults(state); }
};

/// The fuzzer's bytes as text.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Opens `bytes` as the input of `files` (channel 1), through an in-memory
/// file, exactly as a script on disk is opened.
void open_bytes_as_input(Files& files, std::string_view bytes);

/// Runs `stream` (a caption or event loop) over `bytes` as the input of
/// `input_format`, handing every cue to a writer that checks it is a text
/// and comes before the trailer; a failure of the program's own ends the
/// run quietly, and a stream that ends must have run its trailer once. It
/// runs twice, the input read in one piece and in small chunks, and both
/// must hand the writer the same cues and end alike.
void check_stream(std::string_view bytes, float input_format,
                  void (*stream)(ConversionState&, const Writer&));

/// Ends the process as a finding when `condition` does not hold.
void require(bool condition, const char* what);

/// The longest text a target holds against the plain version of the markup
/// rules, which goes over the whole text again for every tag or code.
inline constexpr std::size_t kCompared = 2048;

}  // namespace qs::fuzzing
