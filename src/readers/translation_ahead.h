#pragma once
/// The translation of each cue that a caption stream makes as it reads,
/// ahead of the writing: the writer's own (Writer::translate_cue), on a copy
/// of the state made as the stream begins, so that a reading thread never
/// touches the state the writing thread works on.
#include <memory>
#include <string_view>

#include "common/conversion_state.h"
#include "common/text.h"

namespace qs {

class TranslationAhead {
 public:
  /// `translate_cue` may be null: nothing is translated ahead.
  TranslationAhead(const ConversionState& state, void (*translate_cue)(ConversionState&))
      : translate_(translate_cue),
        copy_(translate_cue != nullptr ? std::make_unique<ConversionState>(state) : nullptr) {
    // Room for the longest text at once: the reading thread then never
    // allocates for it.
    if (copy_) copy_->cue_text.reserve(kMaxTextLength + 1);
  }

  bool translates() const { return translate_ != nullptr; }

  /// `text` translated, valid until the next call (`text` itself where
  /// nothing is translated). Throws what the translation throws.
  std::string_view translated(std::string_view text) {
    if (!translates()) return text;
    copy_->cue_text.assign(text);
    translate_(*copy_);
    return copy_->cue_text;
  }

 private:
  void (*translate_)(ConversionState&);
  std::unique_ptr<ConversionState> copy_;
};

}  // namespace qs
