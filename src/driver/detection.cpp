// Detection: completes a bare name by trying the known extensions, and
// recognises the format from the file's content, never from its extension.
#include "driver/driver.h"

namespace qs {

namespace {

struct Extension {
  std::string_view text;
  float code;
};

constexpr Extension kExtensions[] = {
    {".smi", format::kSami},
    {".rt", format::kRealText},
    {".ssa", format::kSsa},
    {".js", format::kJacosub},
};

/// 1-based position where the last component of `path` begins: after its
/// last "/" or "\".
std::size_t last_component_start(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? 1 : slash + 2;
}

/// The first content rule that `low` (a lower-cased line) meets, or 0.
float format_of_line(std::string_view low) {
  if (contains(low, "<sami>")) return format::kSami;
  if (contains(low, "<time begin=")) return format::kRealText;
  if (contains(low, "<smil>")) return format::kRealText;
  if (contains(low, "[script info]")) return format::kSsa;
  if (!low.empty() && low.front() == '#') return format::kJacosub;
  return format::kUnknown;
}

/// Opens `probe_path` (the trap supplies the next candidate while one is
/// missing) and reads until a line meets a content rule.
void run_content_test(ConversionState& state, bool& found) {
  for (;;) {
    try {
      state.files.open_input(state.probe_path);
      break;
    } catch (const Failure& failure) {
      if (!retry_candidate(state, failure)) throw;
    }
  }
  LineReader& input = state.files.input();
  while (!input.at_end()) {
    state.input_line = lower_case(input.read_line());
    const float code = format_of_line(state.input_line);
    if (code != format::kUnknown) {
      found = true;
      state.input_format = code;
      return;
    }
  }
  state.input_line.clear();
}

}  // namespace

void detect_input(ConversionState& state) {
  bool found = false;
  state.input_format = format::kUnknown;
  state.target_name = lower_case(state.target_name);

  // Only the last component of the path can carry the extension: a
  // directory such as "my.dir/" or "../" supplies none.
  const std::size_t component = last_component_start(state.target_name);
  for (const Extension& extension : kExtensions) {
    const std::size_t p = find_text(state.target_name, extension.text, component);
    if (p == 0) continue;
    state.input_stem = left_text(state.target_name, static_cast<long>(p) - 1);
    state.target_name = state.input_stem;
    state.input_path = join_text({state.target_name, extension.text});
    found = true;
    break;
  }

  if (found) {
    state.open_attempt = 1;
    state.probe_path = state.input_path;
    run_content_test(state, found);
    state.files.close_input();
  }

  state.input_stem = state.target_name;
  const std::size_t dot = find_text(state.target_name, ".", component);

  if (!found && dot > 0) {
    // A name with another extension is tested as typed and not retried.
    state.probe_path = state.target_name;
    run_content_test(state, found);
    state.input_stem = left_text(state.target_name, static_cast<long>(dot) - 1);
    state.input_path = state.target_name;
    state.target_name = state.input_stem;
    state.files.close_input();
  } else if (!found) {
    state.probe_path = state.target_name;
    state.open_attempt = 1;
    run_content_test(state, found);
    for (const Extension& extension : kExtensions) {
      if (state.input_format == extension.code) {
        state.input_path = join_text({state.target_name, extension.text});
      }
    }
    state.input_stem = state.target_name;
    state.files.close_input();
  }
  state.open_attempt = 0;

  // The base name is the stem without its directory part.
  state.input_base_name =
      mid_text(state.input_stem, static_cast<long>(last_component_start(state.input_stem)));
}

}  // namespace qs
