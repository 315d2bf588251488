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

namespace qs::fuzzing {

/// A console that answers from a list (nullopt once it is used up) and
/// prints nowhere.
class QuietConsole final : public Console {
 public:
  explicit QuietConsole(std::vector<std::string> answers = {});
  void print(std::string_view, bool = true) override {}
  std::optional<Text> ask(std::string_view) override;
  void wait_key() override {}
  bool tidies_screen() const override { return false; }
  void clear_screen() override {}
  void cursor_up(int) override {}
  void cursor_to_line_start() override {}
  void report(std::string_view) override {}

 private:
  std::deque<std::string> answers_;
};

/// The fuzzer's bytes as text.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Opens `bytes` as the input of `files` (channel 1), through an in-memory
/// file, exactly as a script on disk is opened.
void open_bytes_as_input(Files& files, std::string_view bytes);

/// Ends the process as a finding when `condition` does not hold.
void require(bool condition, const char* what);

}  // namespace qs::fuzzing
