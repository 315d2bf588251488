#pragma once
/// Output writers: each output format has a header, a cue and a trailer
/// operation; every output is staged under "<stem>.sm0" and named at the end.
/// RealText output is two files: the SMIL presentation, staged like every
/// output, and the RealText file it plays, written under its final name.
#include <string_view>

#include "common/conversion_state.h"
#include "common/text.h"

namespace qs {

// Each `translate_*_cue` is the translation its cue writer makes first
// (Writer::translate_cue).

void write_sami_header(ConversionState& state);
void translate_sami_cue(ConversionState& state);
void write_sami_cue(ConversionState& state);
void write_sami_trailer(ConversionState& state);

void write_ssa_header(ConversionState& state);
void write_ssa_cue(ConversionState& state);
void write_ssa_trailer(ConversionState& state);

void write_jacosub_header(ConversionState& state);
void write_jacosub_cue(ConversionState& state);
void write_jacosub_trailer(ConversionState& state);

/// The whole SMIL presentation, staged and closed at once.
void write_smil_presentation(ConversionState& state);
void write_realtext_header(ConversionState& state);
void translate_realtext_cue(ConversionState& state);
void write_realtext_cue(ConversionState& state);
void write_realtext_trailer(ConversionState& state);
/// The header step of RealText output: stops (status 1) before anything is
/// written when the staging name or the RealText name is taken, then writes
/// the SMIL presentation and the RealText header.
void write_smil_and_realtext_headers(ConversionState& state);

/// The name of an output file beside the input: `target_name` + `extension`.
Text output_path(const ConversionState& state, std::string_view extension);
/// The staging name of an output: `target_name` + ".sm0", for creating the
/// staged file and for renaming it.
Text staged_output_path(const ConversionState& state);

/// Gives the staged output its final name, beside it: `input_base_name`,
/// "-1" when the input has the output's own format, and `final_extension`.
/// An existing file of that name is never replaced; the output then keeps
/// its staging name and the run stops (status 1). Closes the input.
void rename_staged_output(ConversionState& state, float own_format,
                          std::string_view final_extension);

/// Whether "nbsp" stands within the first six characters of `text`, the
/// mark of a caption that only blanks the screen; with `any_case` in any
/// letter case. The same as looking for it in the text's six-character
/// start, tried at the three places where it fits there (cheaper than the
/// general search, once per caption).
inline bool blanks_the_screen(std::string_view text, bool any_case) {
  const std::string_view head = text.substr(0, 6);
  for (std::size_t i = 0; i + 4 <= head.size(); ++i) {
    const std::string_view here = head.substr(i, 4);
    if (any_case ? starts_with_lower(here, "nbsp") : here == "nbsp") return true;
  }
  return false;
}

}  // namespace qs
