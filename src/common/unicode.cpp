#include "common/unicode.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "common/failure.h"

namespace qs {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

/// Writes `c` as UTF-8.
char* put_utf8(char* out, std::uint32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | c >> 6);
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | c >> 12);
    *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | c >> 18);
    *out++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

bool is_high_surrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

/// The bytes any_high_bit looks at in one go.
constexpr std::ptrdiff_t kAsciiRun = 128;

/// Whether any of the kAsciiRun bytes at `p` has its high bit set: not
/// ASCII. The words are joined first and tested once.
bool any_high_bit(const unsigned char* p) {
  std::uint64_t joined = 0;
  for (std::ptrdiff_t i = 0; i < kAsciiRun; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    joined |= word;
  }
  return (joined & 0x8080808080808080U) != 0;
}

}  // namespace

Utf16Order utf16_order(const char* bytes, std::size_t size) {
  if (size < 2) return Utf16Order::kNone;
  const auto first = static_cast<unsigned char>(bytes[0]);
  const auto second = static_cast<unsigned char>(bytes[1]);
  if (first == 0xFF && second == 0xFE) return Utf16Order::kLittleEndian;
  if (first == 0xFE && second == 0xFF) return Utf16Order::kBigEndian;
  return Utf16Order::kNone;
}

void Utf16Decoder::restart(Utf16Order order) {
  big_endian_ = order == Utf16Order::kBigEndian;
  high_ = 0;
  odd_byte_ = -1;
}

char* Utf16Decoder::decode(const char*& in, const char* in_end, char* out, char* out_end) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const auto* const end = reinterpret_cast<const unsigned char*>(in_end);
  // One code unit: a character, half of a pair, or a stray half.
  const auto put_unit = [&](std::uint32_t unit) {
    if (high_ != 0) {
      const std::uint32_t high = high_;
      high_ = 0;
      if (is_low_surrogate(unit)) {
        out = put_utf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        return;
      }
      out = put_utf8(out, kReplacement);
    }
    if (is_high_surrogate(unit)) {
      high_ = unit;
    } else {
      out = put_utf8(out, is_low_surrogate(unit) ? kReplacement : unit);
    }
  };
  const auto room = [&] { return static_cast<std::size_t>(out_end - out) >= kMostPerUnit; };
  if (odd_byte_ >= 0 && p < end && room()) {
    const auto first = static_cast<std::uint32_t>(odd_byte_);
    const std::uint32_t second = *p++;
    odd_byte_ = -1;
    put_unit(big_endian_ ? first << 8 | second : second << 8 | first);
  }
  while (end - p >= 2 && room()) {
    const std::uint32_t unit = big_endian_ ? static_cast<std::uint32_t>(p[0] << 8 | p[1])
                                           : static_cast<std::uint32_t>(p[1] << 8 | p[0]);
    p += 2;
    if (unit < 0x80 && high_ == 0) {
      *out++ = static_cast<char>(unit);
    } else {
      put_unit(unit);
    }
  }
  if (end - p == 1 && room()) odd_byte_ = *p++;
  in = reinterpret_cast<const char*>(p);
  return out;
}

char* Utf16Decoder::finish(char* out) {
  if (high_ != 0) out = put_utf8(out, kReplacement);
  if (odd_byte_ >= 0) out = put_utf8(out, kReplacement);
  high_ = 0;
  odd_byte_ = -1;
  return out;
}

namespace {

iconv_t to_utf8(const std::string& name) {
  if (name.empty()) return reinterpret_cast<iconv_t>(-1);
  return iconv_open("UTF-8", name.c_str());
}

bool opened(iconv_t conversion) { return conversion != reinterpret_cast<iconv_t>(-1); }

/// The bytes of U+FFFD in UTF-8.
constexpr std::size_t kReplacementSize = 3;

/// A character of no set that iconv knows is longer: bytes left waiting
/// for more than this many are taken as bytes of no character.
constexpr std::ptrdiff_t kLongestCharacter = 8;

}  // namespace

bool CharsetDecoder::known(const std::string& name) {
  const iconv_t conversion = to_utf8(name);
  if (!opened(conversion)) return false;
  iconv_close(conversion);
  return true;
}

CharsetDecoder::CharsetDecoder(const std::string& name) {
  const iconv_t conversion = to_utf8(name);
  if (!opened(conversion)) throw Failure{failure::kBadArgument};
  conversion_ = conversion;
}

CharsetDecoder::~CharsetDecoder() { iconv_close(static_cast<iconv_t>(conversion_)); }

void CharsetDecoder::restart() {
  iconv(static_cast<iconv_t>(conversion_), nullptr, nullptr, nullptr, nullptr);
}

char* CharsetDecoder::decode(const char*& in, const char* in_end, char* out, char* out_end) {
  const auto conversion = static_cast<iconv_t>(conversion_);
  while (in < in_end && static_cast<std::size_t>(out_end - out) >= kMostPerUnit) {
    // iconv's arguments are not const, but it only reads the input.
    char* from = const_cast<char*>(in);
    std::size_t from_left = static_cast<std::size_t>(in_end - in);
    std::size_t to_left = static_cast<std::size_t>(out_end - out);
    const std::size_t result = iconv(conversion, &from, &from_left, &out, &to_left);
    in = from;
    if (result != static_cast<std::size_t>(-1) || errno == E2BIG) break;
    if (errno == EINVAL && in_end - in < kLongestCharacter) break;  // waits for its bytes
    // A byte that begins no character (EILSEQ), or one of many that
    // begin none yet.
    if (static_cast<std::size_t>(out_end - out) < kReplacementSize) break;
    out = put_utf8(out, kReplacement);
    ++in;
    replaced_ = true;
  }
  return out;
}

char* CharsetDecoder::finish(const char*& in, const char* in_end, char* out, char* out_end) {
  for (; in < in_end && static_cast<std::size_t>(out_end - out) >= kReplacementSize; ++in) {
    out = put_utf8(out, kReplacement);
    replaced_ = true;
  }
  return out;
}

void Utf8Check::check(const char* bytes, std::size_t size) {
  if (!valid_) return;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  const auto* const end = p + size;
  for (;;) {
    // The continuation bytes of the character begun.
    for (; needed_ > 0; --needed_, ++p) {
      if (p == end) return;
      if (*p < low_ || *p > high_) {
        valid_ = false;
        return;
      }
      low_ = 0x80;
      high_ = 0xBF;
    }
    // Scripts are mostly ASCII: it is passed over in runs of bytes.
    while (end - p >= kAsciiRun && !any_high_bit(p)) p += kAsciiRun;
    while (p < end && *p < 0x80) ++p;
    if (p == end) return;
    // A lead byte; the ranges of its first continuation byte rule out the
    // longer forms of shorter characters, surrogates and what lies past
    // U+10FFFF.
    const unsigned char lead = *p++;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed_ = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed_ = 2;
      if (lead == 0xE0) low_ = 0xA0;
      if (lead == 0xED) high_ = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed_ = 3;
      if (lead == 0xF0) low_ = 0x90;
      if (lead == 0xF4) high_ = 0x8F;
    } else {
      valid_ = false;
      return;
    }
  }
}

}  // namespace qs
