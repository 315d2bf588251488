// The one trap for failures: it lets detection try the next candidate name,
// and otherwise prints the failure's message before the run stops.
#include <cstring>
#include <string>
#include <vector>

#include "common/number.h"
#include "driver/driver.h"

namespace qs {

namespace {

/// What a failure number means, in plain words.
std::string_view failure_words(int number) {
  switch (number) {
    case failure::kBadArgument: return "the input holds a line or tag the converter cannot take apart";
    case failure::kOutOfMemory: return "out of memory";
    case failure::kOutOfTextStorage: return "out of text storage";
    case failure::kBadFileName: return "bad file name";
    case failure::kFileNotFound: return "file not found";
    case failure::kDeviceIo: return "input/output error";
    case failure::kDiskFull: return "disk full";
    case failure::kReadPastEnd: return "the input ends before the script does";
    case failure::kBadName: return "malformed file name";
    case failure::kTooManyFiles: return "too many open files";
    case failure::kAccessRefused: return "access refused";
    case failure::kDiskNotReady: return "disk not ready";
    case failure::kDiskMedia: return "disk media error";
    case failure::kPathAccess: return "path or file access error";
    case failure::kPathNotFound: return "a directory on the path does not exist";
    default: return "unknown error";
  }
}

/// The open attempt after the last candidate name: the name as given, then
/// with each known extension.
float last_attempt() { return static_cast<float>(format_table().size() + 1); }

}  // namespace

// The line has up to three parts: words for the number, the system's own text, and the number in
// brackets, as in "disk full: No space left on device [61]". The state is only read, so the
// attempt count must still stand as the failed open left it.
Text failure_reason(const ConversionState& state, const Failure& failure) {
  std::string reason(failure_words(failure.number()));
  // Below the last attempt, or at 0 once detection is over, not every extension was tried, so the
  // plain words stay.
  if (failure.number() == failure::kFileNotFound && state.open_attempt == last_attempt()) {
    std::vector<std::string_view> extensions;
    for (const Format& format : format_table()) extensions.push_back(format.extension);
    reason = "file not found, as named or with " + list_text(extensions, "or") + " added";
  }
  // Zero means no system error came with the failure; strerror would still give text for it, which
  // would mislead.
  if (failure.system_error() != 0) {
    reason += ": ";
    reason += std::strerror(failure.system_error());
  }
  reason += " [" + std::to_string(failure.number()) + "]";
  return reason;
}

bool retry_candidate(ConversionState& state, const Failure& failure) {
  if (failure.number() != failure::kFileNotFound) return false;
  // The count is 0 outside detection, so a file missing later is not retried. Both bounds also
  // keep the index below inside the format table.
  if (state.open_attempt < 1 || state.open_attempt >= last_attempt()) return false;
  // With six formats, attempt 1 takes index 0; attempt 6 takes index 5 and leaves 7, where the
  // next failure is refused.
  const auto index = static_cast<std::size_t>(state.open_attempt) - 1;
  // The extension goes on the target name, not on the previous probe path, so extensions do not
  // pile up.
  state.probe_path = join_text({state.target_name, format_table()[index].extension});
  state.open_attempt = state.open_attempt + 1;
  return true;
}

// Prints the console messages only; the caller reports the line from failure_reason separately.
// The number is stored first because the default case prints it from the state.
void handle_failure(ConversionState& state, const Failure& failure) {
  state.error_number = static_cast<float>(failure.number());
  Console& console = state.console;
  switch (failure.number()) {
    case failure::kFileNotFound:
      if (state.open_attempt == last_attempt()) {
        console.print("File does not exist, or unable to determine file format.");
        return;
      }
      // Before the last attempt, or outside detection, a missing file gets the same message as a
      // bad file name.
      [[fallthrough]];
    case failure::kBadFileName:
      console.print("File not found... check your spelling.");
      return;
    case failure::kBadName:
      console.print("Check your spelling.");
      console.print("Filename cannot exceed 8 characters (xxxxxxxx.xxx)");
      return;
    case failure::kAccessRefused:
      console.print("Unable to access file");
      console.print("File in use by another program");
      return;
    default:
      console.print("Unknown Error");
      console.print("Error Code #:" + number_text_bare(state.error_number));
      return;
  }
}

}  // namespace qs
