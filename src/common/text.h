#pragma once
/// Texts are byte strings of at most 32,767 bytes. Positions are 1-based,
/// as the script rules count them; 0 means "not found".
#include <cstddef>
#include <string>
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

/// A text of `count` blanks.
Text blanks(std::size_t count);

}  // namespace qs
