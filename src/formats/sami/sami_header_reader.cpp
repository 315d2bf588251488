// The SAMI header and style reader: one pass over the whole SAMI file that
// picks up the title, author and copyright lines and the values of every
// style block ("<!-" up to "->"), and the length of the presentation. It is a line scanner: keys are found in a
// lower-cased copy of the line and values are cut from the line as read,
// from the first byte after the key's colon that is no blank, so it reads
// back exactly the style sheet our SAMI writer writes and other files as
// far as they keep the same layout.
#include <utility>

#include "common/failure.h"
#include "common/number.h"
#include "common/text.h"
#include "formats/sami/sami.h"
#include "formats/sami/sami_lines.h"
#include "formats/sami/sami_sync.h"

namespace qs {

namespace {

/// Metadata tag lines: the opening tag at the very start of the line, the
/// value between it and the closing tag, whose length is dropped blindly.
struct TagRule {
  LowerKey opening;
  long closing_length;
  Text ScriptInfo::*field;
  std::string_view fallback;
};

constexpr TagRule kTagRules[] = {
    {LowerKey{"<title>"}, 8, &ScriptInfo::title, "Untitled"},
    {LowerKey{"<author>"}, 9, &ScriptInfo::author, "Wrenfeather"},
    {LowerKey{"<copyright>"}, 12, &ScriptInfo::copyright, "(c) 2000"},
};

long text_length(std::string_view text) { return static_cast<long>(text.size()); }

void read_tag_lines(std::string_view line, ScriptInfo& script) {
  for (const TagRule& rule : kTagRules) {
    const long tag_length = static_cast<long>(rule.opening.size());
    if (starts_with_lower(line, rule.opening)) {
      const long length = text_length(line) - tag_length - rule.closing_length;
      // A line too short to hold both tags gives an empty value (and so the
      // fallback below) rather than stopping the run.
      script.*rule.field = length < 0 ? Text{} : mid_text(line, tag_length + 1, length);
    }
    // compat: the fallback is applied after every line, so an empty element
    // takes it at once.
    if ((script.*rule.field).empty()) script.*rule.field = rule.fallback;
  }
}

/// Where a style value begins: the first byte at or after 0-based `from`
/// that is no blank or tab. Real files write a blank after the colon
/// (P {color: white; font-size: 20pt}), which is no part of the value.
std::size_t value_start(std::string_view line, std::size_t from) {
  while (from < line.size() && (line[from] == ' ' || line[from] == '\t')) ++from;
  return from;
}

/// A numeric style value: the two characters after the key, which ends
/// before 0-based `key_end`, and the blanks after it.
float two_character_number(std::string_view line, std::size_t key_end) {
  return read_number(line.substr(value_start(line, key_end), 2));
}

/// A text style value: from the key, which ends before 0-based `key_end`,
/// and the blanks after it up to the first ";" or "}", less the blanks
/// before that. A value that nothing ends asks for a negative length:
/// failure 5.
Text value_to_end(std::string_view line, std::size_t key_end) {
  const std::size_t begin = value_start(line, key_end);
  const std::size_t end = line.find_first_of(";}", begin);
  if (end == std::string_view::npos) throw Failure{failure::kBadArgument};
  std::size_t last = end;
  while (last > begin && line[last - 1] == ' ') --last;
  return Text(line.substr(begin, last - begin));
}

/// 0-based place just after `key`, found at 1-based `p`.
std::size_t key_end(std::size_t p, std::string_view key) { return p - 1 + key.size(); }

void examine_style_line(std::string_view line, ScriptInfo& script) {
  const Text low = lower_case(line);

  struct MarginRule {
    std::string_view key;
    float ScriptInfo::*field;
  };
  static constexpr MarginRule kMargins[] = {
      {"margin-left:", &ScriptInfo::margin_left},
      {"margin-right:", &ScriptInfo::margin_right},
      {"margin-bottom:", &ScriptInfo::margin_bottom},
      {"margin-top:", &ScriptInfo::margin_top},
  };
  for (const MarginRule& rule : kMargins) {
    if (const std::size_t p = find_text(low, rule.key)) {
      script.*rule.field = two_character_number(line, key_end(p, rule.key));
    }
  }

  constexpr std::string_view kAlignKey = "text-align:";
  if (const std::size_t p = find_text(low, kAlignKey)) {
    // compat: the value's end is looked for only within a window of p + 20
    // characters from the key, which grows with the key's position on the
    // line: the value may be p + 8 bytes long, the blanks around it aside.
    Text value = value_to_end(line, key_end(p, kAlignKey));
    if (value.size() > p + 20 - (kAlignKey.size() + 1)) throw Failure{failure::kBadArgument};
    script.text_align = std::move(value);
  }

  const bool class_line = contains(low, "lang:");
  struct ValueRule {
    std::string_view key;
    bool needs_lang;
    Text ScriptInfo::*field;
  };
  static constexpr ValueRule kValues[] = {
      {"font-family:", false, &ScriptInfo::font_family},
      {"font-weight:", false, &ScriptInfo::font_weight},
      // compat: the leading blank keeps "background-color:" and a colour
      // right after "{" from matching.
      {" color:", false, &ScriptInfo::text_color},
      {"name:", true, &ScriptInfo::language_name},
      {"lang:", false, &ScriptInfo::language_code},
      {"samitype:", true, &ScriptInfo::sami_type},
  };
  for (const ValueRule& rule : kValues) {
    if (rule.needs_lang && !class_line) continue;
    if (const std::size_t p = find_text(low, rule.key)) {
      script.*rule.field = value_to_end(line, key_end(p, rule.key));
    }
  }

  // Every size comes from the first "font-size:" of the line, so a line
  // naming two print styles gives both the same size.
  constexpr std::string_view kSizeKey = "font-size:";
  if (const std::size_t p = find_text(low, kSizeKey)) {
    const float size = two_character_number(line, key_end(p, kSizeKey));
    const bool standard = contains(low, "#stdprn");
    const bool large = contains(low, "#largeprn");
    const bool small = contains(low, "#smallprn");
    if (standard) script.standard_print_size = size;
    if (large) script.large_print_size = size;
    if (small) script.small_print_size = size;
    if (!standard && !large && !small) script.font_size = size;
  }

  // The last class named wins; ENUSCC wins over KRCC on the same line.
  if (contains(low, ".krcc")) script.caption_class = "KRCC";
  if (contains(low, ".enuscc")) script.caption_class = "ENUSCC";
}

/// Reads and examines lines up to and including the one holding "->".
/// There is no end-of-file test here: a block left open reads past the end
/// of the file (failure 62).
void scan_style_block(SamiLines& input, std::string_view& line, ScriptInfo& script,
                      SamiLength& length) {
  SamiLineKeys keys;
  while (!contains(line, "->")) {
    input.read_line(line, keys);
    length.see(line, keys);
    examine_style_line(line, script);
  }
}

void apply_style_defaults(ScriptInfo& script) {
  for (float ScriptInfo::*margin :
       {&ScriptInfo::margin_left, &ScriptInfo::margin_right,
        &ScriptInfo::margin_bottom, &ScriptInfo::margin_top}) {
    if (script.*margin == 0) script.*margin = 8;
  }

  struct TextDefault {
    Text ScriptInfo::*field;
    std::string_view value;
  };
  static constexpr TextDefault kTextDefaults[] = {
      {&ScriptInfo::text_align, "center"},    {&ScriptInfo::font_family, "arial"},
      {&ScriptInfo::font_weight, "normal"},   {&ScriptInfo::text_color, "white"},
      {&ScriptInfo::language_name, "English"}, {&ScriptInfo::language_code, "en-US"},
      {&ScriptInfo::sami_type, "CC"},
  };
  for (const TextDefault& d : kTextDefaults) {
    if ((script.*d.field).empty()) script.*d.field = d.value;
  }

  if (script.standard_print_size == 0) script.standard_print_size = 15;
  if (script.large_print_size == 0) script.large_print_size = 20;
  if (script.small_print_size == 0) script.small_print_size = 10;
  if (script.font_size == 0) script.font_size = 12;
}

/// True when `line` holds "<!-", which opens the style block. The key has
/// no letter, so letter case does not matter. Its "!" is sought rather than
/// its "<": a caption line holds a "<" at every tag but seldom a "!", and as
/// the key holds one "!", every place of the key has its "!" one byte in.
/// `bang` seeks the "!" on through the lines after this one, as most lines
/// hold none.
bool holds_block_opening(std::string_view line, LineByteSeeker& bang) {
  for (std::size_t at = bang.find(line, 1); at != std::string_view::npos; at = bang.find(line, at + 1)) {
    if (line[at - 1] == '<' && at + 1 < line.size() && line[at + 1] == '-') return true;
  }
  return false;
}

}  // namespace

void read_sami_header(Files& files, const ReadingSettings& reading, ScriptInfo& script) {
  files.rewind_input();
  LineReader& reader = files.input();
  // A split line's pieces are views into the reader's line, so the "!"
  // found past one piece is still in place for the next.
  LineByteSeeker bang(reader, '!');
  SamiLines input(reader);
  SamiLength length(reading.caption_class);
  std::string_view line;
  SamiLineKeys keys;
  while (!input.at_end()) {
    input.read_line(line, keys);
    length.see(line, keys);
    read_tag_lines(line, script);
    if (holds_block_opening(line, bang)) scan_style_block(input, line, script, length);
  }
  apply_style_defaults(script);
  length.finish(script);
  // The whole file is read: nothing has been written yet.
  length.check_kept_class();
}

bool recognises_sami(std::string_view lowered_line) { return contains(lowered_line, "<sami>"); }

}  // namespace qs
