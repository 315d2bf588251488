// The split of SAMI lines that hold several captions.
#include "formats/sami/sami_lines.h"

namespace qs {

std::size_t sami_piece_start(std::string_view text, SamiPiece& piece) {
  // Blanks, tabs, tags and "&nbsp;" do not count, as for the joining of a
  // caption's lines: "</P><SYNC Start=1000>" is one caption's line.
  bool in_tag = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '<') {
      in_tag = true;
      bool sync = false;
      if (const std::size_t length = sami_key_at(text.substr(at), sync); length != 0) {
        note_sami_key(piece, at, length, sync);
        at += length;
        if (sync) return at;
        in_tag = false;  // "</body>" ends with its ">"
        continue;
      }
    } else if (in_tag) {
      in_tag = c != '>';
    } else if (c == '&' && starts_with_lower(text.substr(at), "&nbsp;")) {
      at += 5;
    } else if (c != ' ' && c != '\t') {
      return at + 1;
    }
    ++at;
  }
  return text.size();
}

}  // namespace qs
