#pragma once
/// The text of one SAMI caption, gathered line by line as the caption
/// passes read it: the caption stream, and the header pass, which looks at
/// the last caption before the body end.
#include <cstddef>
#include <string_view>

#include "common/text.h"

namespace qs {

/// Whether a caption's text so far shows anything: a byte outside its tags
/// that is no blank or tab, an "&nbsp;" aside (a caption of those only
/// blanks the screen). Asked as the text grows, it looks at each byte once
/// and, once the answer is yes, at none: the text is only ever added to.
class ShownText {
 public:
  bool in(std::string_view text) {
    while (!shows_ && seen_ < text.size()) {
      const char c = text[seen_];
      if (in_tag_) {
        in_tag_ = c != '>';
      } else if (c == '<') {
        in_tag_ = true;
      } else if (c == '&' && starts_with_lower(text.substr(seen_), "&nbsp;")) {
        seen_ += 5;
      } else {
        shows_ = c != ' ' && c != '\t';
      }
      ++seen_;
    }
    return shows_;
  }

 private:
  std::size_t seen_ = 0;
  bool in_tag_ = false;
  bool shows_ = false;
};

/// A caption's text: its opening line less the SYNC tag and the paragraph
/// tag, then its further lines joined as the screen shows them. The text is
/// no longer than a text, the bytes cut from the front and those put
/// between the lines counted.
class SamiCaption {
 public:
  SamiCaption() { text_.reserve(kMaxTextLength + 1); }

  /// Begins a caption at `opening`, whose SYNC tag closes at 0-based
  /// `tag_close`.
  void open(std::string_view opening, std::size_t tag_close);
  /// Joins `line` to the caption; false, with nothing added, when the
  /// caption would grow longer than a text.
  bool add(std::string_view line);
  /// The caption's text, valid until the next `open` or `add`.
  std::string_view text() const;

 private:
  Text text_;
  std::size_t cut_ = 0;          // bytes of the opening line not kept
  bool paragraph_cut_ = false;   // the paragraph tag stood on the opening line
  ShownText shown_;
};

}  // namespace qs
