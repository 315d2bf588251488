#pragma once
/// Texts are byte strings of at most 32,767 bytes. Positions are 1-based,
/// as the script rules count them; 0 means "not found".
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <span>
#include <string_view>

namespace qs {

using Text = std::string;

inline constexpr std::size_t kMaxTextLength = 32767;

/// Copy with A to Z turned into a to z; every other byte unchanged.
Text lower_case(std::string_view text);
/// Sets `out` to the lower-cased copy of `text`, reusing the storage it has.
void lower_case_into(std::string_view text, Text& out);
/// Copy with a to z turned into A to Z.
Text upper_case(std::string_view text);

/// 1-based position of the first occurrence of `key` at or after `start`
/// (1-based), 0 when absent. An empty key is found at `start` when
/// `start` lies within the text or just after it.
std::size_t find_text(std::string_view text, std::string_view key, std::size_t start = 1);
/// True when `key` occurs in `text`.
bool contains(std::string_view text, std::string_view key);

/// `find_text(lower_case(text), key, start)` without making the copy: the
/// position of `key`, which must be all lower case, in `text` with A to Z
/// read as a to z.
std::size_t find_lower(std::string_view text, std::string_view key, std::size_t start = 1);
/// `contains(lower_case(text), key)` without the copy; `key` is lower case.
bool contains_lower(std::string_view text, std::string_view key);
/// `c` with A to Z turned into a to z. Branch-free, so that the compiler can
/// do many bytes at a time.
inline char lower_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return static_cast<char>(byte | (static_cast<unsigned char>(byte - 'A') < 26 ? 0x20 : 0));
}

/// True when the lower-cased copy of `text` begins with `key` (lower case).
/// Inline: the readers try it at every tag of every line.
inline bool starts_with_lower(std::string_view text, std::string_view key) {
  if (key.size() > text.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (lower_byte(text[i]) != key[i]) return false;
  }
  return true;
}

/// A lower-case key of 4 to 16 bytes, laid out so that `starts_with_lower`
/// compares it four or eight bytes at a time: the loops try their keys at
/// every tag of every line. A byte of the text matches a letter of the key
/// when, with bit 0x20 set, it equals the letter, which only the letter's
/// two cases do; any other byte of the key matches only itself. That is the
/// byte-by-byte rule of `starts_with_lower(text, key.text())`.
class LowerKey {
 public:
  consteval explicit LowerKey(std::string_view key) : size_(key.size()) {
    if (key.size() < 4 || key.size() > sizeof bytes_) throw "a key of 4 to 16 bytes";
    for (std::size_t i = 0; i < key.size(); ++i) {
      if (key[i] >= 'A' && key[i] <= 'Z') throw "a lower-case key";
      bytes_[i] = key[i];
      case_bits_[i] = key[i] >= 'a' && key[i] <= 'z' ? '\x20' : '\0';
    }
  }
  constexpr std::size_t size() const { return size_; }
  constexpr std::string_view text() const { return {bytes_, size_}; }

  /// Whether the key's bytes from `at` on, as many as a Word holds, match
  /// the text's bytes there (the text holds the whole key).
  template <typename Word>
  bool matches_window(const char* text, std::size_t at) const {
    Word t, k, bits;
    std::memcpy(&t, text + at, sizeof t);
    std::memcpy(&k, bytes_ + at, sizeof k);
    std::memcpy(&bits, case_bits_ + at, sizeof bits);
    return (t | bits) == k;
  }

 private:
  char bytes_[16] = {};
  char case_bits_[16] = {};
  std::size_t size_;
};

/// `starts_with_lower(text, key.text())`, a word at a time: two windows,
/// one at each end of the key, cover it (overlapping where it is shorter
/// than two windows).
inline bool starts_with_lower(std::string_view text, const LowerKey& key) {
  const std::size_t size = key.size();
  if (size > text.size()) return false;
  if (size >= 8) {
    return key.matches_window<std::uint64_t>(text.data(), 0) &&
           key.matches_window<std::uint64_t>(text.data(), size - 8);
  }
  return key.matches_window<std::uint32_t>(text.data(), 0) &&
         key.matches_window<std::uint32_t>(text.data(), size - 4);
}

/// The `length` bytes that begin at 1-based `start` (fewer at the end of the
/// text). A negative length or a start below 1 is failure 5.
Text mid_text(std::string_view text, long start, long length);
/// Everything from 1-based `start` to the end; a start below 1 is failure 5.
Text mid_text(std::string_view text, long start);
/// The first `length` bytes (all when shorter); negative is failure 5.
Text left_text(std::string_view text, long length);
/// The last `length` bytes (all when shorter); negative is failure 5.
Text right_text(std::string_view text, long length);

/// Appends `piece`; a result over 32,767 bytes is failure 5.
void append_text(Text& text, std::string_view piece);
/// Joins the pieces; a result over 32,767 bytes is failure 5.
Text join_text(std::initializer_list<std::string_view> pieces);

/// `name` as a message shows a file name: unchanged when it holds no
/// control byte (below 0x20, and 0x7F), else quoted as a shell reads it
/// back, in the form `ls` shows it by default: the name between single
/// quotes, each run of control bytes as $'...' with C escapes (\n, \t, \033,
/// \177...), a quote as '\''. "a<LF>b.smi" is shown as 'a'$'\n''b.smi'.
/// Other bytes, UTF-8 included, are kept as they are.
Text quoted_name(std::string_view name);

/// A text of `count` blanks.
Text blanks(std::size_t count);
/// `items` as a list in words: "a", "a or b", "a, b or c" with `last_joint`
/// "or".
Text list_text(std::span<const std::string_view> items, std::string_view last_joint);

}  // namespace qs
