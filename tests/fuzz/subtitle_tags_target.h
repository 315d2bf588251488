#pragma once
// The SubRip and WebVTT tag translation for one output: the fuzzer's first
// byte picks the markup (SAMI caption tags or SSA dialogue, its low bit)
// and whether the caption is UTF-8 (the next bit); the rest is the caption
// text. What comes out must be a cue's text: lines without CR, none of them
// empty or blank at an end, and for WebVTT no "-->" and no "<" or "&" but
// those of its own tags and references.
#include <string_view>

#include "common/failure.h"
#include "fuzz_support.h"
#include "translate/translate.h"

namespace qs::fuzzing {

inline void require_cue_lines(std::string_view text) {
  if (text.empty()) return;
  require(text.find('\r') == std::string_view::npos, "no CR in a cue");
  require(text.front() != '\n' && text.back() != '\n', "no line break at either end");
  require(text.find("\n\n") == std::string_view::npos, "no empty line in a cue");
  require(text.front() != ' ' && text.back() != ' ', "no blank at the cue's ends");
  require(text.find(" \n") == std::string_view::npos && text.find("\n ") == std::string_view::npos,
          "no blank at a line's ends");
}

inline void require_webvtt_text(std::string_view text) {
  require(text.find("-->") == std::string_view::npos, "no \"-->\" in a WebVTT cue");
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    const std::string_view tag = text.substr(at);
    bool known = false;
    for (const std::string_view start : {"<i>", "</i>", "<b>", "</b>", "<u>", "</u>", "<c.", "</c>"}) {
      known = known || tag.starts_with(start);
    }
    require(known, "every \"<\" begins a WebVTT tag");
  }
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    const std::string_view reference = text.substr(at);
    require(reference.starts_with("&amp;") || reference.starts_with("&lt;") ||
                reference.starts_with("&gt;"),
            "every \"&\" begins a reference");
  }
}

inline int translate_subtitle_tags(TargetMarkup target, const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxTextLength + 1) return 0;
  const bool dialogue = (data[0] & 1) != 0;
  MarkupStyle style;
  style.text_is_utf8 = (data[0] & 2) != 0;
  Text text(as_text(data + 1, size - 1));
  try {
    if (dialogue) {
      translate_dialogue_into_subtitle_tags(text, target, style);
    } else {
      translate_into_subtitle_tags(text, target, style);
    }
  } catch (const Failure& f) {
    require(f.number() == failure::kBadArgument, "a caption fails as a bad argument only");
    return 0;
  }
  require(text.size() <= kMaxTextLength, "a translated caption is a text");
  require_cue_lines(text);
  if (target == TargetMarkup::kWebVtt) require_webvtt_text(text);
  return 0;
}

}  // namespace qs::fuzzing
