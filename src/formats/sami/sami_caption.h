#pragma once
/// The text of one SAMI caption, gathered line by line as the caption
/// passes read it: the caption stream, and the header pass, which looks at
/// the last caption before the body end.
#include <cstddef>
#include <string_view>
#include <vector>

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

/// The class names that the paragraph tags of captions give, for the
/// message that names them when the class kept is none of them: each name
/// once (letter case aside), as first written, at most kMostNamed of them
/// and each cut to kLongestNamed bytes.
struct SamiClassNames {
  static constexpr std::size_t kMostNamed = 32;
  static constexpr std::size_t kLongestNamed = 64;

  /// Notes a paragraph of class `name`, which is the class kept or not.
  void note(std::string_view name, bool kept);
  /// "KRCC, ENCC", "... and more" beyond the names kept.
  Text list() const;

  bool kept_found = false;
  std::vector<Text> names;
  bool more = false;
};

/// The class name of a paragraph tag, from the bytes after its class key
/// (`sami_class_key`): up to ">", a blank, a tab or a quote, an opening
/// quote passed over. "ENCC" for <P Class=ENCC>, <P Class="ENCC"> and
/// <P Class = ENCC ID=Source>.
std::string_view sami_class_name(std::string_view after_key);

/// A caption's text with the paragraphs of one class only: each paragraph
/// of that class from the ">" of its tag up to the next class key, its
/// lines joined as SamiCaption joins them, and a paragraph that follows
/// text that shows on a new line ("<br>", as the screen shows a further
/// paragraph). Text before the first class key and the paragraphs of other
/// classes are left out. A caption fails (add gives false) when its lines
/// are longer than a text, or its text would be.
class SamiClassCaption {
 public:
  /// `kept_class`, lower-cased, is compared in any letter case; the class
  /// of every paragraph goes to `names` when given.
  explicit SamiClassCaption(std::string_view kept_class, SamiClassNames* names = nullptr)
      : kept_class_(kept_class), names_(names) {
    text_.reserve(kMaxTextLength + 1);
  }

  /// Begins a caption at `opening`, whose SYNC tag closes at 0-based
  /// `tag_close`.
  void open(std::string_view opening, std::size_t tag_close);
  /// Joins `line` to the caption; false when the caption is too long.
  bool add(std::string_view line);
  /// Whether the caption has a paragraph of the class.
  bool kept() const { return kept_; }
  /// The text of its paragraphs, valid until the next `open` or `add`.
  std::string_view text() const { return text_; }

 private:
  /// Takes a line or the opening's text after its SYNC tag.
  bool take(std::string_view part);
  /// Adds `piece` to the text when the paragraph is kept.
  bool keep(std::string_view piece);
  bool begin_paragraph(std::string_view name);

  std::string_view kept_class_;
  SamiClassNames* names_;
  Text text_;
  std::size_t line_bytes_ = 0;       // the bytes of the caption's lines
  std::size_t paragraph_start_ = 0;  // where the paragraph's text begins in text_
  bool in_kept_ = false;             // within a paragraph of the class
  bool in_tag_ = false;              // within a paragraph tag, its ">" still to come
  bool kept_ = false;
  ShownText shown_;
};

}  // namespace qs
