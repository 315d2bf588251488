// Whether a SAMI script holds a caption that shows text, for a conversion
// that wrote no cue: such a script lost its captions (SYNC tags the caption
// stream cannot read, or every caption shifted before the start), while one
// whose captions are all blank converts to an output without cues as it
// should. A pass of its own, made only then.
#include "formats/sami/sami.h"

namespace qs {

bool sami_shows_text(Files& files) {
  files.rewind_input();
  LineReader& input = files.input();
  // The text after a SYNC tag up to the next body end is a caption's. A
  // SYNC tag counts in any spelling ("<SYNC Time=1000>" as well), and tags
  // may run on over lines. The caption stream begins at the first SYNC tag
  // it reads, which may come after a body end.
  bool in_captions = false;
  bool in_tag = false;
  std::string_view line;
  while (!input.at_end()) {
    input.read_line(line);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '<') {
        const std::string_view tag = line.substr(i);
        if (starts_with_lower(tag, "<sync")) {
          in_captions = true;
        } else if (starts_with_lower(tag, "</body>")) {
          in_captions = false;
        }
        in_tag = true;
      } else if (in_tag) {
        in_tag = c != '>';
      } else if (!in_captions || c == ' ' || c == '\t') {
        continue;
      } else if (c == '&' && starts_with_lower(line.substr(i), "&nbsp")) {
        // A blank of its own, with or without its ";".
        i += 4;
        if (i + 1 < line.size() && line[i + 1] == ';') ++i;
      } else {
        return true;
      }
    }
  }
  return false;
}

}  // namespace qs
