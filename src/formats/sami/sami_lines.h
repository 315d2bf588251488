#pragma once
/// The lines of a SAMI file as its reading passes take them. Some tools
/// write a whole body, or a whole file, on one line; such a line is read as
/// one line for each caption: it is split before every SYNC key that has
/// visible text or another SYNC key before it on the line, and before every
/// "</body>" that has either before it. Blanks, tabs, tags and "&nbsp;" are
/// not visible, as for the joining of a caption's lines, so a line such as
/// "</P><SYNC Start=1000>" or "<BODY><SYNC Start=1000>Hi" stays whole.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/files.h"
#include "common/text.h"
#include "formats/sami/sami_sync.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qs {

/// 0-based place of the first "<" at or after `from` that is followed by
/// the next two bytes of a key, "sy" or "/b" (letter case aside); npos when
/// there is none. Caption lines hold a "<" at every tag, so this looks at
/// sixteen places at a time where it can, not at each "<" in turn.
[[gnu::always_inline]] inline std::size_t find_sami_key_start(std::string_view text, std::size_t from) {
  static_assert(kSamiSyncKey.text().starts_with("<sy") && kSamiBodyEnd.text().starts_with("</b"));
  const std::size_t size = text.size();
  // The third byte, which few tags share with a key (closing tags do the
  // second): looked at only where the first two are those of a key.
  const auto goes_on = [&](std::size_t at) {
    if (at + 2 >= size) return false;
    const char third = lower_byte(text[at + 2]);
    return text[at + 1] == '/' ? third == 'b' : third == 'y';
  };
#if defined(__SSE2__)
  // Each window is 16 places and the byte after each; the last one is laid
  // over the end of the text, so no place is left for a byte-wise tail.
  constexpr std::size_t kWindow = 16 + 1;
  if (size >= kWindow) {
    const char* const data = text.data();
    const __m128i open = _mm_set1_epi8('<');
    const __m128i s = _mm_set1_epi8('s');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const auto places = [&](std::size_t at) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
      const __m128i key = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(next, case_bit), s),
                                       _mm_cmpeq_epi8(next, slash));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, open), key)));
    };
    const std::size_t last = size - kWindow;
    std::size_t at = from;
    for (; at <= last; at += 16) {
      for (unsigned found = places(at); found != 0; found &= found - 1) {
        const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(found));
        if (goes_on(place)) return place;
      }
    }
    // The last window begins before `at`: its places before `at` are done.
    for (unsigned found = places(last) & (~0U << (at - last)); found != 0; found &= found - 1) {
      const std::size_t place = last + static_cast<std::size_t>(__builtin_ctz(found));
      if (goes_on(place)) return place;
    }
    return std::string_view::npos;
  }
#endif
  for (std::size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (at + 1 < size && (lower_byte(text[at + 1]) == 's' || text[at + 1] == '/') && goes_on(at)) return at;
  }
  return std::string_view::npos;
}

/// The first line of `text` as the passes read it, and its keys (as
/// `sami_line_keys` of it would give them).
struct SamiPiece {
  std::size_t size;
  SamiLineKeys keys;
};

/// The length of the key that begins `text` (a "<"): the SYNC key, with
/// `sync` set, or "</body>"; 0 for none.
[[gnu::always_inline]] inline std::size_t sami_key_at(std::string_view text, bool& sync) {
  sync = false;
  if (text.size() < 2) return 0;
  if (lower_byte(text[1]) == 's') {
    sync = true;
    return sami_sync_key(text);
  }
  return text[1] == '/' && starts_with_lower(text, kSamiBodyEnd) ? kSamiBodyEnd.size() : 0;
}

/// Notes the key of `length` at 0-based `at` in `piece`: a SYNC key only
/// when it is the piece's first.
inline void note_sami_key(SamiPiece& piece, std::size_t at, std::size_t length, bool sync) {
  if (!sync) {
    piece.keys.body_end = true;
  } else if (piece.keys.sync == 0) {
    piece.keys.sync = at + 1;
    piece.keys.sync_value = static_cast<std::uint32_t>(at + length);
  }
}

/// The start of a line that does not open with the usual SYNC key: byte by
/// byte up to the first thing that counts (visible text, a SYNC key),
/// noting the keys on the way. Returns where the piece goes on from, with
/// every key after it a split, or the line's size when nothing counted.
std::size_t sami_piece_start(std::string_view text, SamiPiece& piece);

/// The piece that begins `text`: all of it, or the bytes before its first
/// split. `rest` tells that `text` is the rest of a line after a split, so
/// that it begins with the key split before. The keys are found on the way:
/// the search for a split is the search for the keys, so the usual line,
/// one caption, costs what finding its keys cost.
[[gnu::always_inline]] inline SamiPiece sami_first_piece(std::string_view text, bool rest) {
  SamiPiece piece{text.size(), {}};
  std::size_t at;
  if (!rest && starts_with_lower(text, kSamiSyncKey)) {
    // The usual caption line.
    piece.keys.sync = 1;
    piece.keys.sync_value = static_cast<std::uint32_t>(kSamiSyncKey.size());
    at = kSamiSyncKey.size();
  } else if (rest) {
    bool sync = false;
    const std::size_t length = sami_key_at(text, sync);
    note_sami_key(piece, 0, length, sync);
    at = length;
  } else {
    at = sami_piece_start(text, piece);
  }
  // From here on every key splits: only the places where one can begin
  // are looked at.
  for (at = find_sami_key_start(text, at); at != std::string_view::npos;
       at = find_sami_key_start(text, at + 1)) {
    bool sync = false;
    if (sami_key_at(text.substr(at), sync) != 0) {
      piece.size = at;
      break;
    }
  }
  return piece;
}

/// Reads the lines of `input` split as above. A line without a split is
/// handed out as the reader's own view; the pieces of a split one are views
/// into it, all valid until the reader reads the next line.
class SamiLines {
 public:
  explicit SamiLines(LineReader& input) : input_(input) {}

  /// The end-of-file test made before each read: no piece of the last line
  /// is left and the reader is at its end.
  bool at_end() { return rest_.empty() && input_.at_end(); }
  /// The next line and its keys; failure 62 after the last line, as the
  /// reader's.
  [[gnu::always_inline]] void read_line(std::string_view& line, SamiLineKeys& keys) {
    // The rest of a split line begins with the key it was split before,
    // so it is never empty.
    const bool rest = !rest_.empty();
    if (!rest) input_.read_line(rest_);
    const SamiPiece piece = sami_first_piece(rest_, rest);
    line = rest_.substr(0, piece.size);
    rest_.remove_prefix(piece.size);
    keys = piece.keys;
  }

 private:
  LineReader& input_;
  std::string_view rest_;  // the pieces of the current line still to come
};

}  // namespace qs
