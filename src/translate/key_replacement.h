#pragma once
/// Replacing a key: the one search-and-replace engine of the markup
/// translators (SAMI caption markup and SSA override codes).
///
/// A key is a lower-case text that starts a tag; it is found in any letter
/// case, and everything is cut from the text in its own letter case. The tag
/// found for a key reaches from the key's first character to a closing
/// character (">" for caption markup, "}" for override codes) or over a fixed
/// number of characters. Each tag is replaced by what `make` builds from it,
/// an optional text is appended to the end of the whole text, blanks are
/// trimmed off both ends, and the search starts again at the beginning of the
/// rewritten text, until the key no longer occurs.
#include <array>
#include <bit>
#include <stdexcept>
#include <string_view>

#include "common/text.h"

namespace qs {

struct KeyRule {
  /// Lower case; matched in any letter case.
  std::string_view key;
  /// The tag ends at the first `closing` at or after the key's first
  /// character; when 0, the tag is the `length` characters from there.
  char closing = '\0';
  std::size_t length = 0;
  /// A tag whose `closing` never comes: failure 5 when set, otherwise the
  /// tag reaches to the end of the text.
  bool unclosed_fails = false;
  /// After each replacement: if the text begins with a blank, all leading
  /// blanks go; then, if it ends with one, all trailing blanks go.
  bool trim = true;
  /// Appended to the end of the whole text after each replacement, before
  /// the trim.
  std::string_view appended;
};

/// A tag found for a key, as `make` sees it. The views are valid during the
/// call only.
struct FoundTag {
  /// The text from the key's first character to the end of the text.
  std::string_view from_key;
  /// The text between the key and the tag's closing character (to the end
  /// of the text for an unclosed tag); empty for fixed-length tags.
  std::string_view value;
};

/// The state of one key's replacements over one text. The text is held in
/// two parts: the part before the next search's start, which is final, and
/// the rest, which keeps room before it so that a replacement is put in
/// place without moving the rest of the text.
class KeyReplacement {
 public:
  KeyReplacement(Text& text, const KeyRule& rule);
  KeyReplacement(const KeyReplacement&) = delete;
  KeyReplacement& operator=(const KeyReplacement&) = delete;

  /// The next tag of the key, or nullptr when the key no longer occurs.
  /// Failure 5 for an unclosed tag when the rule says so.
  const FoundTag* next();
  /// Puts `replacement` in place of the tag last found, appends and trims.
  /// Failure 5 when the text would grow past 32,767 bytes.
  void replace(std::string_view replacement);
  /// Gives the rewritten text back to the text the pass was made for.
  void finish();

 private:
  std::string_view rest() const;
  void put_before_rest(std::string_view piece);
  void trim();

  Text& text_;
  const KeyRule& rule_;
  Text done_;       // before the next search's start; holds no key
  Text buffer_;     // [room][the rest of the text]
  std::size_t rest_at_ = 0;
  std::size_t tag_at_ = 0;   // the tag last found, as positions in rest()
  std::size_t tag_end_ = 0;  // one past its last character
  FoundTag found_{};
};

/// Up to 32 lower-case keys, and which of them a text holds, in any letter
/// case, found in one pass over the text: the first three bytes at each
/// place pick the keys that may begin there, and only those are compared.
template <std::size_t N>
class KeySet {
  static_assert(N <= 32);

 public:
  explicit constexpr KeySet(const std::array<std::string_view, N>& keys) : keys_(keys) {
    for (std::size_t i = 0; i < N; ++i) {
      for (char c : keys[i]) {
        // The tables take a key's letters in either case, as the comparison
        // of lower-cased text does only for a lower-case key. A set made as
        // a constant does not compile with any other.
        if (c >= 'A' && c <= 'Z') throw std::invalid_argument("a key is lower case");
      }
      for (std::size_t k = 0; k < kBytes; ++k) {
        const unsigned bit = 1u << i;
        if (k >= keys[i].size()) {
          for (unsigned& entry : by_byte_[k]) entry |= bit;
          continue;
        }
        const char c = keys[i][k];
        by_byte_[k][static_cast<unsigned char>(c)] |= bit;
        if (c >= 'a' && c <= 'z') by_byte_[k][static_cast<unsigned char>(c - 'a' + 'A')] |= bit;
      }
    }
  }

  /// Bit i set when `text` holds keys[i].
  unsigned held(std::string_view text) const {
    unsigned held = 0;
    const std::size_t size = text.size();
    for (std::size_t at = 0; at < size; ++at) {
      unsigned maybe = by_byte_[0][static_cast<unsigned char>(text[at])] & ~held;
      if (maybe == 0) continue;
      for (std::size_t k = 1; k < kBytes && maybe != 0; ++k) {
        const unsigned char byte = at + k < size ? static_cast<unsigned char>(text[at + k]) : 0;
        maybe &= by_byte_[k][byte];
      }
      while (maybe != 0) {
        const int i = std::countr_zero(maybe);
        maybe &= maybe - 1;
        if (rest_matches(text.substr(at), static_cast<std::size_t>(i))) held |= 1u << i;
      }
    }
    return held;
  }

  /// Bit i set when `text` begins with keys[i].
  unsigned begun_by(std::string_view text) const {
    if (text.empty()) return 0;
    unsigned maybe = by_byte_[0][static_cast<unsigned char>(text.front())];
    for (std::size_t k = 1; k < kBytes && maybe != 0; ++k) {
      const unsigned char byte = k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
      maybe &= by_byte_[k][byte];
    }
    unsigned found = 0;
    while (maybe != 0) {
      const int i = std::countr_zero(maybe);
      maybe &= maybe - 1;
      if (rest_matches(text, static_cast<std::size_t>(i))) found |= 1u << i;
    }
    return found;
  }

 private:
  static constexpr std::size_t kBytes = 3;

  /// True when `text`, whose first bytes the tables matched to keys[i],
  /// begins with it. The tables matched the first three bytes of the key (or
  /// all of a shorter one) in any letter case, so only the bytes after them
  /// are compared.
  bool rest_matches(std::string_view text, std::size_t i) const {
    const std::string_view key = keys_[i];
    if (key.size() > text.size()) return false;
    for (std::size_t k = kBytes; k < key.size(); ++k) {
      if (lower_byte(text[k]) != key[k]) return false;
    }
    return true;
  }

  std::array<std::string_view, N> keys_;
  std::array<std::array<unsigned, 256>, kBytes> by_byte_{};
};

/// True when the lower-case `key` occurs in `text`, in any letter case.
bool holds_key(std::string_view text, std::string_view key);

/// Replaces every tag of `rule.key` in `text` by `make(const FoundTag&)`.
///
/// Each search in effect starts again at the beginning of the rewritten
/// text. The text before a replaced tag is unchanged and held no key, so
/// the next search resumes just far enough back to find a key that the
/// replacement completes; the result is the same, without going over the
/// whole text again for every tag.
template <typename Make>
void replace_key(Text& text, const KeyRule& rule, Make make) {
  // A text without the key is left as it is, untrimmed: the first search
  // finds nothing and the pass gives the text back unchanged.
  KeyReplacement pass(text, rule);
  while (const FoundTag* tag = pass.next()) pass.replace(make(*tag));
  pass.finish();
}

/// Removes every tag of `rule.key` (the replacement is empty).
void remove_key(Text& text, const KeyRule& rule);

}  // namespace qs
