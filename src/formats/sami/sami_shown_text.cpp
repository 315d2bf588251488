// Whether a SAMI script holds a caption that shows text, for a conversion
// that wrote no cue: such a script lost its captions (SYNC tags the caption
// stream cannot read, or every caption shifted before the start), while one
// whose captions are all blank converts to an output without cues as it
// should. A pass of its own, made only then.
#include "formats/sami/sami.h"
#include "formats/sami/sami_caption.h"
#include "formats/sami/sami_lines.h"
#include "translate/translate.h"

namespace qs {

bool sami_shows_text(Files& files, const ReadingSettings& reading) {
  files.rewind_input();
  // The lines as the caption stream takes them: a body on one line is a
  // line for each caption.
  SamiLines input(files.input());
  // With a class kept, the stream keeps only its paragraphs: a script whose
  // paragraphs of that class are all blank lost nothing.
  const Text kept_class = lower_case(reading.caption_class);
  const bool every_class = kept_class.empty();
  // The text after a SYNC tag up to the next body end is a caption's. A
  // SYNC tag counts in any spelling ("<SYNC Time=1000>" as well), and tags
  // may run on over lines. The caption stream begins at the first SYNC tag
  // it reads, which may come after a body end. A paragraph of a class runs
  // from its tag up to the next paragraph tag with a class, or to the next
  // caption the stream reads.
  bool in_captions = false;
  bool in_kept = false;
  bool in_tag = false;
  std::string_view line;
  SamiLineKeys keys;
  while (!input.at_end()) {
    input.read_line(line, keys);
    if (keys.sync != 0) in_kept = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '<') {
        const std::string_view tag = line.substr(i);
        if (starts_with_lower(tag, "<sync")) {
          in_captions = true;
        } else if (starts_with_lower(tag, "</body>")) {
          in_captions = false;
          in_kept = false;
        } else if (!every_class) {
          if (const std::size_t key = sami_class_key(tag); key != 0) {
            const std::string_view name = sami_class_name(tag.substr(key));
            in_kept = name.size() == kept_class.size() && starts_with_lower(name, kept_class);
          }
        }
        in_tag = true;
      } else if (in_tag) {
        in_tag = c != '>';
      } else if (!in_captions || !(every_class || in_kept) || c == ' ' || c == '\t') {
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
