// Detection: completes a bare name by trying the known extensions, and
// recognises the format from the file's content, never from its extension.
//
// The file that the content test examined is the file converted: it stays
// open as the input, `input_path` names it, and every reading pass after
// detection reads that same open file again from its start.
#include <span>
#include <vector>

#include "driver/driver.h"

namespace qs {

namespace {

/// 1-based position where the last component of `path` begins: after its
/// last "/" or "\".
std::size_t last_component_start(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? 1 : slash + 2;
}

/// The first format whose content test `low` (a lower-cased line) meets, or
/// kUnknown.
FormatCode format_of_line(std::string_view low) {
  for (const Format& format : format_table()) {
    if (format.recognises(low)) return format.code;
  }
  return FormatCode::kUnknown;
}

/// The 1-based position at which `name` ends with `extension` within its
/// last component (which begins at `component`), or 0.
std::size_t ending_extension(std::string_view name, std::string_view extension,
                             std::size_t component) {
  if (name.size() < extension.size()) return 0;
  const std::size_t p = name.size() - extension.size() + 1;
  if (p < component || name.substr(p - 1) != extension) return 0;
  return p;
}

/// The output names: the stem's last component as the input file's own name
/// spells it (Show.S01E01.smi typed as show.s01e01 gives Show.S01E01.ssa),
/// the directory part as given. The file that opened is a candidate whose
/// last component begins with the stem's, but for the letter case.
void name_outputs(ConversionState& state) {
  const std::string_view stem = state.target_name;
  const std::size_t slash = stem.rfind('/');
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view own = stem.substr(start);
  std::string_view found = state.files.input_name();
  if (const std::size_t found_slash = found.rfind('/'); found_slash != std::string_view::npos) {
    found.remove_prefix(found_slash + 1);
  }
  found = found.substr(0, own.size());
  state.output_stem = Text(stem.substr(0, start));
  state.output_stem += lower_case(found) == own ? found : own;
  state.output_base_name =
      state.output_stem.substr(state.output_stem.size() - state.input_base_name.size());
}

/// Opens `probe_path` (the trap supplies the next candidate while one is
/// missing) and reads until a line meets a content rule; a file that no
/// line of meets one is of the first format whose fallback test its lines
/// meet together. The candidate that opened stays open as the input.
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
  const std::span<const Format> formats = format_table();
  // The marks of each format's fallback test that the lines read so far hold.
  std::vector<unsigned> marks(formats.size(), 0);
  std::string_view line;
  Text lowered;
  while (!input.at_end()) {
    input.read_line(line);
    lower_case_into(line, lowered);
    const FormatCode code = format_of_line(lowered);
    if (code != FormatCode::kUnknown) {
      found = true;
      state.input_format = code;
      return;
    }
    for (std::size_t i = 0; i < formats.size(); ++i) {
      const FallbackTest* fallback = formats[i].fallback;
      if (fallback != nullptr && marks[i] != fallback->needed) marks[i] |= fallback->marks(lowered);
    }
  }
  for (std::size_t i = 0; i < formats.size(); ++i) {
    const FallbackTest* fallback = formats[i].fallback;
    if (fallback != nullptr && marks[i] == fallback->needed) {
      found = true;
      state.input_format = formats[i].code;
      return;
    }
  }
}

}  // namespace

void detect_input(ConversionState& state) {
  bool found = false;
  state.input_format = FormatCode::kUnknown;
  state.target_name = lower_case(state.target_name);

  // A known extension counts only where it ends the name: "show.smil",
  // "old.smi.bak" and "my.rtf" are names with another extension, and a
  // directory such as "my.dir/" or "../" supplies none.
  const std::size_t component = last_component_start(state.target_name);
  for (const Format& format : format_table()) {
    const std::string_view extension = format.extension;
    const std::size_t p = ending_extension(state.target_name, extension, component);
    if (p == 0) continue;
    state.input_stem = left_text(state.target_name, static_cast<long>(p) - 1);
    state.target_name = state.input_stem;
    state.input_path = join_text({state.target_name, extension});
    found = true;
    break;
  }

  if (found) {
    state.open_attempt = 1;
    state.probe_path = state.input_path;
    run_content_test(state, found);
    state.input_path = state.probe_path;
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
  } else if (!found) {
    state.probe_path = state.target_name;
    state.open_attempt = 1;
    run_content_test(state, found);
    state.input_path = state.probe_path;
    state.input_stem = state.target_name;
  }
  state.open_attempt = 0;

  // The base name is the stem without its directory part.
  state.input_base_name =
      mid_text(state.input_stem, static_cast<long>(last_component_start(state.input_stem)));
  name_outputs(state);
}

}  // namespace qs
