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
#include "common/files.h"
#include "driver/conversion_state.h"
#include "formats/format_table.h"
#include "formats/script.h"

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

/// Runs `stream` (a caption or event stream) over `bytes` as the open
/// input, checking every cue it hands on; a failure of the program's own
/// ends the run quietly.
void check_stream(std::string_view bytes, void (*stream)(Files&, CueSink&));

/// Runs a reader's passes over `bytes` as a conversion does: the header
/// pass, then the cue stream, the times pass and the shown-text pass. A
/// failure of the program's own in the header pass ends the run quietly;
/// after a header pass that read the input, the others never fail. The
/// times pass must hand on the stream's cues, in order, without text, and
/// the header's latest end and order must be those of the cues.
void check_reader(std::string_view bytes,
                  void (*header)(Files&, const ReadingSettings&, ScriptInfo&),
                  void (*stream)(Files&, const ReadingSettings&, CueSink&),
                  void (*times)(Files&, CueSink&), bool (*shows_text)(Files&, const ReadingSettings&));

/// The lines of `text` as the line reader gives them: LF, CR LF or a lone CR
/// ends a line; a last line without an end counts.
std::vector<std::string_view> reference_lines(std::string_view text);

/// Reads the input of `files` once from its start, requiring its lines to
/// be `expected`; false when it ended at a line longer than a text, which
/// fails the read as it must.
bool reads_reference_lines(Files& files, const std::vector<std::string_view>& expected);

/// Ends the process as a finding when `condition` does not hold.
void require(bool condition, const char* what);

/// The longest text a target holds against the plain version of the markup
/// rules, which goes over the whole text again for every tag or code.
inline constexpr std::size_t kCompared = 2048;

}  // namespace qs::fuzzing
