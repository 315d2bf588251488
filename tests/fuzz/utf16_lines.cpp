// The lines of a UTF-16 input, read as the program reads every input, against
// a plain transcoding into UTF-8 cut into lines here. The first byte picks
// the byte order and whether the bytes after it are put behind a run of
// Korean lines, whose length (the next two bytes) moves them across the
// blocks in which the file is read and decoded; the rest are the code units.
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "fuzz_support.h"

using namespace qs;

namespace {

void append_utf8(std::string& out, std::uint32_t c) {
  const auto byte = [&out](std::uint32_t b) { out += static_cast<char>(b); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | c >> 6);
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | c >> 12);
    byte(0x80 | (c >> 6 & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | c >> 18);
    byte(0x80 | (c >> 12 & 0x3F));
    byte(0x80 | (c >> 6 & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

/// The whole file's code units at once: a pair joined, any other surrogate
/// and an odd last byte U+FFFD.
std::string reference_utf8(const std::string& bytes, bool big_endian) {
  std::vector<std::uint32_t> units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint32_t a = static_cast<unsigned char>(bytes[i]);
    const std::uint32_t b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(big_endian ? (a << 8 | b) : (b << 8 | a));
  }
  std::string out;
  out.reserve(3 * units.size() + 3);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
  }
  if (bytes.size() % 2 != 0) append_utf8(out, 0xFFFD);
  return out;
}

/// `units` code units of lines of "가" (U+AC00, three UTF-8 bytes) in the
/// byte order asked for.
std::string_view korean_lines(bool big_endian, std::size_t units) {
  static const auto make = [](bool big) {
    std::string bytes;
    for (std::size_t i = 0; i < 0x10000; ++i) {
      const std::uint32_t unit = i % 1000 == 999 ? '\n' : 0xAC00;
      const auto high = static_cast<char>(unit >> 8);
      const auto low = static_cast<char>(unit & 0xFF);
      bytes += big ? high : low;
      bytes += big ? low : high;
    }
    return bytes;
  };
  static const std::string little = make(false);
  static const std::string big = make(true);
  return std::string_view(big_endian ? big : little).substr(0, 2 * units);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool big_endian = (data[0] & 1) != 0;
  const bool behind = (data[0] & 2) != 0;
  std::string file = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  // Behind the Korean lines, whose decoded text outgrows the file's bytes
  // and fills the read buffer before they do, the bytes given fall across
  // the edges of the blocks read and decoded.
  if (behind) file += korean_lines(big_endian, static_cast<std::size_t>(data[1] << 8 | data[2]));
  file += fuzzing::as_text(data + 3, size - 3);
  const std::string utf8 = reference_utf8(file, big_endian);
  const std::vector<std::string_view> expected = fuzzing::reference_lines(utf8);

  Files files;
  fuzzing::open_bytes_as_input(files, file);
  for (int pass = 0; pass < 2; ++pass) {
    if (!fuzzing::reads_reference_lines(files, expected)) return 0;
    fuzzing::require(files.input_is_utf8(), "a UTF-16 input reads as UTF-8");
  }
  return 0;
}
