#pragma once
// Plain versions of the markup translators, for the tests and the fuzz
// targets to hold the program's translators against: every key is searched
// again from the start of the rewritten text, with no shortcut at all. They
// are slow (each replacement goes over the whole text again), so they are
// meant for captions of a few thousand bytes at most.
#include <optional>
#include <string>

#include "translate/translate.h"

namespace qs::reference {

/// The caption markup of a SAMI caption translated for `target` (RealText,
/// SSA or plain text), or nullopt when the translation fails with number 5.
/// `font_size` is the base that SAMI size tags count from.
std::optional<std::string> caption_markup(TargetMarkup target, const std::string& caption,
                                          float font_size = 12);

/// The style texts the translation appends.
struct OverrideStyle {
  std::string font_family = "arial";
  std::string text_color = "white";
  std::string html_font_size = "-1";
};

/// The SSA override codes of a dialogue text translated for SAMI or
/// RealText output: its drawings dropped and its text escaped, the passes,
/// and the override blocks left removed. A text that would grow past the longest text is not
/// refused here: the caller compares only where the program's translation
/// did not fail.
std::string ssa_overrides(TargetMarkup target, std::string text, const OverrideStyle& style = {});

}  // namespace qs::reference
