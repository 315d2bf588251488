#pragma once
/// The character encodings of input files, as the file layer meets them:
/// UTF-16 scripts (Windows' "Unicode" save) read as UTF-8, scripts in a
/// character set named on the command line (a code page such as CP949 or
/// CP1252) read as UTF-8 through iconv(3), and the test whether bytes are
/// UTF-8 at all. All go block by block, as a file is read, so that a
/// character may be split between two blocks.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qs {

/// The byte order of a UTF-16 input, told by its byte-order mark.
enum class Utf16Order { kNone, kLittleEndian, kBigEndian };

/// kLittleEndian when `bytes` begin with FF FE, kBigEndian with FE FF,
/// otherwise kNone.
Utf16Order utf16_order(const char* bytes, std::size_t size);

/// Turns UTF-16 into UTF-8. Surrogate pairs become one character; a
/// surrogate without its partner, and an odd byte at the end, become
/// U+FFFD. The byte-order mark is a character like any other (EF BB BF).
class Utf16Decoder {
 public:
  /// The most one code unit can write: U+FFFD for a high surrogate that the
  /// unit does not complete, and the unit's own character.
  static constexpr std::size_t kMostPerUnit = 6;

  explicit Utf16Decoder(Utf16Order order = Utf16Order::kLittleEndian) { restart(order); }
  /// Forgets any character begun, for a new input in `order`.
  void restart(Utf16Order order);
  /// Decodes the bytes from `in` to `in_end` into `out` as far as there is
  /// room before `out_end`; `in` is left after the bytes taken. Returns the
  /// end of what was written. A code unit whose second byte is still to
  /// come, and a high surrogate, wait here for the next block.
  char* decode(const char*& in, const char* in_end, char* out, char* out_end);
  /// The end of the input: writes U+FFFD for what still waits (at most
  /// kMostPerUnit bytes) and returns the end of what was written.
  char* finish(char* out);

 private:
  bool big_endian_ = false;
  std::uint32_t high_ = 0;  // a high surrogate waiting for its low one, or 0
  int odd_byte_ = -1;       // the first byte of a code unit, or -1
};

/// Turns text in a character set that the C library's iconv(3) knows
/// (CP949, CP1252, SHIFT_JIS, ISO-8859-1...) into UTF-8, block by block
/// like Utf16Decoder. A byte that begins no character of the set becomes
/// U+FFFD, and so does each byte of a character cut short by the end of the
/// input; replaced() then tells so.
class CharsetDecoder {
 public:
  /// The room that decode needs to take a character: the longest that one
  /// character of any set writes, and U+FFFD.
  static constexpr std::size_t kMostPerUnit = 16;

  /// Whether iconv can decode `name` into UTF-8 (an empty name, which
  /// iconv takes for the locale's own set, is none).
  static bool known(const std::string& name);

  /// Failure 5 when iconv does not know `name`.
  explicit CharsetDecoder(const std::string& name);
  ~CharsetDecoder();
  CharsetDecoder(const CharsetDecoder&) = delete;
  CharsetDecoder& operator=(const CharsetDecoder&) = delete;

  /// Forgets any shift state, for the input read again from its start.
  void restart();
  /// Decodes the bytes from `in` to `in_end` into `out` as far as there is
  /// room before `out_end`; `in` is left after the bytes taken. A character
  /// whose bytes go on past `in_end` is left there, to be handed again with
  /// the bytes after it. Returns the end of what was written.
  char* decode(const char*& in, const char* in_end, char* out, char* out_end);
  /// The end of the input: the bytes left from `in` (those of a character
  /// cut short) become U+FFFD each, as far as there is room.
  char* finish(const char*& in, const char* in_end, char* out, char* out_end);
  /// Whether a byte was written as U+FFFD.
  bool replaced() const { return replaced_; }

 private:
  void* conversion_;  // the iconv_t
  bool replaced_ = false;
};

/// Tells whether bytes are UTF-8 (shortest forms only, no surrogates,
/// nothing past U+10FFFF): once one sequence is not, valid() stays false.
class Utf8Check {
 public:
  void check(const char* bytes, std::size_t size);
  /// The end of the input: a character cut short there is not UTF-8.
  void finish() {
    if (needed_ > 0) valid_ = false;
  }
  bool valid() const { return valid_; }

 private:
  bool valid_ = true;
  // The character the last block ended within: its continuation bytes still
  // to come, and the range the next one must lie in.
  int needed_ = 0;
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

}  // namespace qs
