// The lines of an input read from a character set, as the program reads
// every input named with --from-charset, against the whole file decoded at
// once and cut into lines here. The first byte picks the set; the next two
// the length of a run of ASCII and Korean lines in the set put before the
// bytes given, which moves them across the blocks in which the file is read
// and decoded; the rest are the file's bytes.
#include <iconv.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "fuzz_support.h"

using namespace qs;

namespace {

constexpr const char* kSets[] = {"CP949", "SHIFT_JIS", "CP1252", "EUC-JP", "GB18030", "BIG5", "UTF-8",
                                 "ISO-2022-JP", "UTF-16LE", "ISO-8859-1"};

/// The whole of `bytes` in UTF-8: a byte that begins no character, and
/// each byte of a character cut short by the end, U+FFFD (`replaced`).
std::string reference_utf8(const std::string& bytes, const char* set, bool& replaced) {
  replaced = false;
  const iconv_t conversion = iconv_open("UTF-8", set);
  fuzzing::require(conversion != reinterpret_cast<iconv_t>(-1), "iconv knows the set");
  std::string out(bytes.size() * 8 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  while (in_left > 0) {
    if (iconv(conversion, &in, &in_left, &to, &to_left) != static_cast<std::size_t>(-1)) break;
    fuzzing::require(errno != E2BIG, "room enough");
    replaced = true;
    if (errno == EINVAL) {
      for (; in_left > 0; --in_left) {
        *to++ = '\xEF';
        *to++ = '\xBF';
        *to++ = '\xBD';
        to_left -= 3;
      }
      break;
    }
    *to++ = '\xEF';
    *to++ = '\xBF';
    *to++ = '\xBD';
    to_left -= 3;
    ++in;
    --in_left;
  }
  iconv_close(conversion);
  out.resize(out.size() - to_left);
  return out;
}

/// `units` bytes of lines of "a" and, in the sets of Korean, "가".
std::string lead_lines(const char* set, std::size_t units) {
  const std::string_view name = set;
  const std::string korean = name == "CP949" ? "\xB0\xA1" : "aa";
  const std::string unit = name == "UTF-16LE" ? std::string("a\0", 2) : "a";
  const std::string line_end = name == "UTF-16LE" ? std::string("\n\0", 2) : "\n";
  std::string lines;
  for (std::size_t i = 0; lines.size() < units; ++i) {
    lines += i % 500 == 499 ? line_end : i % 2 == 0 ? unit : korean;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const char* const set = kSets[data[0] % std::size(kSets)];
  std::string file = lead_lines(set, static_cast<std::size_t>(data[1] << 8 | data[2]) * 2);
  file += fuzzing::as_text(data + 3, size - 3);
  // A byte-order mark tells the encoding whatever the set: not read here.
  const std::string_view start(file.data(), file.size() < 3 ? file.size() : 3);
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF") || start == "\xEF\xBB\xBF") return 0;
  bool replaced = false;
  const std::string utf8 = reference_utf8(file, set, replaced);
  const std::vector<std::string_view> expected = fuzzing::reference_lines(utf8);

  Files files;
  files.read_inputs_in(set);
  fuzzing::open_bytes_as_input(files, file);
  for (int pass = 0; pass < 2; ++pass) {
    if (!fuzzing::reads_reference_lines(files, expected)) return 0;
    fuzzing::require(files.input_is_utf8(), "an input read from its set reads as UTF-8");
    fuzzing::require(files.replaced_input_bytes() == replaced, "replaced bytes are told");
  }
  return 0;
}
