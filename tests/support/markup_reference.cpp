/*
 * Translates caption markup both ways by repeated search and replace over a whole string. SAMI
 * captions go through replace_all: realtext and ssa call it with one key after another, and
 * visible uses it to strip tags, as plain does for each line it cuts. SSA dialogue takes another
 * path, where cleaned_dialogue drops drawings and escapes the text before a table of passes turns
 * override blocks into tags. Each key or pass works on what the one before left, so their order is
 * part of the result. Failures raised on the caption path reach caption_markup, which turns
 * kBadArgument into nullopt.
 */
#include "support/markup_reference.h"

#include <functional>
#include <tuple>
#include <vector>

#include "common/failure.h"
#include "common/number.h"
#include "translate/translate.h"

namespace qs::reference {
namespace {

// ------------------------------------------------------ caption markup

enum class Kind { kTag, kValue, kBlankPair };

// ------------------------------------------------------------ the reference

// Leading blanks go, then trailing ones.
void trim(std::string& text) {
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

// Changes ASCII letters only and keeps the length, so a position found in the lowered copy is the
// same position in the original text.
std::string lowered(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Replaces `key` until the text holds it no more; `make` gets the tag's
// value and the text and 0-based position of the tag.
template <typename Make>
void replace_all(std::string& text, const std::string& key, Kind kind, bool trimmed, Make make) {
  // Keys must be in lower case, as the search runs on a lowered copy. Starting over also finds a
  // key that a removal has just joined: with key "</p", "</</p>p>" becomes "</p>", which then goes
  // too. `make` must not return text holding its own key.
  for (;;) {
    const std::size_t p = lowered(text).find(key);
    if (p == std::string::npos) return;
    // For a blank pair q stays at p, so one blank goes and the other stays: three blanks become
    // two, then one.
    std::size_t q = p;
    if (kind != Kind::kBlankPair) {
      q = text.find('>', p);
      if (q == std::string::npos) {
        // Without ">" the value has no end, so a tag whose value is needed fails the whole
        // translation.
        if (kind == Kind::kValue) throw Failure{failure::kBadArgument};
        q = text.size() - 1;  // an unclosed tag reaches the end
      }
    }
    // For "<font size=+1>" at p = 0 the key is 11 characters long and q is 13, so the value is the
    // 2 characters "+1".
    const std::string value =
        kind == Kind::kValue ? text.substr(p + key.size(), q - p - key.size()) : "";
    const std::string replacement = make(value, text, p);
    const std::string rewritten = text.substr(0, p) + replacement + text.substr(q + 1);
    // Tested after each replacement, so a text that is too long only for a moment fails even if a
    // later key would shorten it.
    if (rewritten.size() > kMaxTextLength) throw Failure{failure::kBadArgument};
    text = rewritten;
    // Blanks at the ends go only after a replacement; a text without the key keeps its own.
    if (trimmed) trim(text);
  }
}

// The text as shown, with the two measures that realtext uses to choose a smaller font.
struct Visible {
  std::string text;
  int breaks = 0;
  bool long_line = false;
};

// Works on its own copy, so the caller's text keeps its tags. The leftmost "<" goes first, which
// makes p the count of characters left before the tag, from the start of the text and not from the
// last break.
Visible visible(std::string text) {
  Visible v;
  replace_all(text, "<", Kind::kTag, true, [&v](const std::string&, const std::string& t, std::size_t p) {
    if (lowered(t.substr(p, 4)) == "<br>") {
      ++v.breaks;
      // A break after 50 characters sets this, one after 49 does not.
      if (p > 49) v.long_line = true;
    }
    return std::string();
  });
  // Must follow the tag removal, which can bring blanks together: "a <i> b" leaves two blanks
  // between the letters.
  replace_all(text, "  ", Kind::kBlankPair, true,
              [](const std::string&, const std::string&, std::size_t) { return std::string(); });
  v.text = text;
  return v;
}

// JACOsub's plain text: the caption cut into lines at its break tags (the
// tags, taken from the left as the visible text takes them, that begin
// with "<br"), each line its visible text without blanks at its ends, the
// lines without text at either end dropped and the others joined by "\n";
// a caption without a break tag is its visible text. Then every "~"
// becomes "\~".
std::string plain(const std::string& caption) {
  // Starts with one empty piece so that back() is valid; n break tags give n + 1 pieces.
  std::vector<std::string> pieces(1);
  for (std::size_t at = 0; at < caption.size();) {
    if (caption[at] != '<') {
      pieces.back() += caption[at++];
      continue;
    }
    const std::size_t gt = caption.find('>', at);
    const std::size_t end = gt == std::string::npos ? caption.size() : gt + 1;
    const std::string tag = caption.substr(at, end - at);
    // A prefix test, so "<br/>" cuts a line here although visible counts only "<br>" as a break.
    if (lowered(tag).starts_with("<br")) {
      pieces.emplace_back();
    } else {
      pieces.back() += tag;
    }
    at = end;
  }
  std::string text;
  if (pieces.size() == 1) {
    text = visible(caption).text;
  } else {
    std::vector<std::string> lines;
    for (const std::string& piece : pieces) {
      std::string line = visible(piece).text;
      // Needed because visible trims only after it has replaced something; a line such as " a"
      // comes back with its blank.
      trim(line);
      lines.push_back(line);
    }
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // The joint is two characters, a backslash and an n. Empty lines between others stay, so
    // "a<br><br>b" keeps two joints in a row.
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\\n") + lines[i];
  }
  std::string escaped;
  for (char c : text) escaped += c == '~' ? std::string("\\~") : std::string(1, c);
  // Each "~" has added a byte, so a text that was within the limit before may exceed it now.
  if (escaped.size() > kMaxTextLength) throw Failure{failure::kBadArgument};
  return escaped;
}

std::string colour(ColourForm form, const std::string& value) {
  return convert_colour(value, form);
}

void append(std::string& text, const std::string& piece) {
  if (text.size() + piece.size() > kMaxTextLength) throw Failure{failure::kBadArgument};
  text += piece;
}

std::string realtext(std::string text) {
  // Both spellings end as "<font color=" with a converted name: this pass turns that form into
  // "<color=", and the next turns every "<color=" back, the ones just made included.
  replace_all(text, "<font color=", Kind::kValue, false,
              [&](const std::string& v, const std::string&, std::size_t) {
                return "<color=" + colour(ColourForm::kName, v) + ">";
              });
  replace_all(text, "<color=", Kind::kValue, false,
              [&](const std::string& v, const std::string&, std::size_t) {
                return "<font color=" + colour(ColourForm::kName, v) + ">";
              });
  // Goes at the end of the caption, so that a colour set in it does not stay on for what follows;
  // the size below is treated alike.
  if (lowered(text).find("<font color=") != std::string::npos) append(text, "<font color=white>");
  if (lowered(text).find("<font size=") != std::string::npos) append(text, "<font size=-1>");
  for (const char* key : {"<table align=", "</sync", "<p class=", "</table", "</p"}) {
    replace_all(text, key, Kind::kTag, true,
                [](const std::string&, const std::string&, std::size_t) { return std::string(); });
  }
  replace_all(text, "  ", Kind::kBlankPair, true,
              [](const std::string&, const std::string&, std::size_t) { return std::string(); });
  // A caption that sets its own sizes is not wrapped in a smaller one.
  if (lowered(text).find("<font size=") != std::string::npos) return text;
  const Visible v = visible(text);
  const std::size_t length = v.text.size();
  // A visible text of exactly 95 characters counts as long.
  if (length >= 95 || v.long_line || v.breaks >= 2) {
    const std::string wrapped = "<font size=-2>" + text + "<font size=-1>";
    if (wrapped.size() > kMaxTextLength) throw Failure{failure::kBadArgument};
    text = wrapped;
  }
  return text;
}

// Signed patterns come first because the plain digits below would match inside them. With a base
// of 12, "+2" gives 12 + 8 = 20, and "-1" gives the base itself.
std::string ssa_size(float font_size, const std::string& value) {
  const std::string low = lowered(value);
  const std::pair<const char*, float> relative[] = {{"-2", -2}, {"-1", 0}, {"+0", 2}, {"+1", 4},
                                                    {"+2", 8},  {"+3", 16}, {"+4", 32}};
  for (const auto& [pattern, added] : relative) {
    if (low.find(pattern) != std::string::npos) return number_text(font_size + added);
  }
  const std::pair<const char*, const char*> absolute[] = {{"1", "8"},  {"2", "10"}, {"3", "12"},
                                                          {"4", "14"}, {"5", "18"}, {"6", "24"},
                                                          {"7", "36"}};
  // The first digit found in the table's order decides, wherever it stands; a value with none of 1
  // to 7 is returned as it came.
  for (const auto& [pattern, points] : absolute) {
    if (low.find(pattern) != std::string::npos) return points;
  }
  return value;
}

std::string ssa(float font_size, std::string text) {
  using Make = std::function<std::string(const std::string&)>;
  // Order matters: "<br" must be gone before "<b" is searched, as "<b" is a prefix of it. Only
  // "<br" may lack its ">"; the other tags here then fail the caption.
  const std::vector<std::tuple<std::string, Kind, Make>> keys = {
      {"<br", Kind::kTag, [](const std::string&) { return std::string("\\N"); }},
      {"<font color=", Kind::kValue,
       [&](const std::string& v) { return "{\\c&H" + colour(ColourForm::kSsa, v) + "}"; }},
      {"<font size=", Kind::kValue, [&](const std::string& v) { return "{\\fs" + ssa_size(font_size, v) + "}"; }},
      {"<font face=", Kind::kValue, [](const std::string& v) { return "{\\fn" + v + "}"; }},
      {"<font charset=", Kind::kValue, [](const std::string& v) { return "{\\fe" + v + "}"; }},
      {"  ", Kind::kBlankPair, [](const std::string&) { return std::string(); }},
      {"<i", Kind::kValue, [](const std::string& v) { return "{\\i1" + v + "}"; }},
      {"</i", Kind::kValue, [](const std::string& v) { return "{\\i0" + v + "}"; }},
      {"<b", Kind::kValue, [](const std::string& v) { return "{\\b1" + v + "}"; }},
      {"</b", Kind::kValue, [](const std::string& v) { return "{\\b0" + v + "}"; }},
      {"</font", Kind::kValue, [](const std::string& v) { return "{\\r" + v + "}"; }},
  };
  for (const auto& key : keys) {
    const Make& make = std::get<2>(key);
    replace_all(text, std::get<0>(key), std::get<1>(key), true,
                [&make](const std::string& v, const std::string&, std::size_t) { return make(v); });
  }
  // Drops the tags that no key above translated.
  return visible(text).text;
}

// ------------------------------------------------------- override codes

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string trimmed(std::string text) {
  // On a text of blanks only the search gives npos and everything is erased; the next line then
  // returns before back() could read an empty string.
  if (!text.empty() && text.front() == ' ') text.erase(0, text.find_first_not_of(' '));
  if (text.find_first_not_of(' ') == std::string::npos) return "";
  if (text.back() == ' ') text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// substr throws when it starts past the end, so a colour code cut short gives empty parts instead.
std::string piece(const std::string& text, std::size_t from, std::size_t length) {
  return from < text.size() ? text.substr(from, length) : "";
}

// Goes byte by byte in one pass, so the "&" of a reference just written is not escaped again.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

// SSA dialogue before the passes: each override block ("{" and a backslash
// up to the first "}" after them, or the end) and each byte outside them in
// turn. A block stays and may switch drawing mode with its \p codes, each
// in its turn; the bytes are escaped, or dropped while drawing.
std::string cleaned_dialogue(const std::string& text) {
  std::string out;
  bool drawing = false;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "{\\") != 0) {
      if (!drawing) out += escaped(text.substr(i, 1));
      ++i;
      continue;
    }
    const std::size_t close = text.find('}', i);
    const std::string block = text.substr(i, close == std::string::npos ? std::string::npos : close + 1 - i);
    i += block.size();
    out += block;
    const std::string lowered_block = lower(block);
    for (std::size_t b = 0; b + 1 < block.size(); ++b) {
      // A letter after "\p" means another code, such as "\pos"; the end of the block counts as no
      // letter.
      const char after = b + 2 < block.size() ? lowered_block[b + 2] : '}';
      if (lowered_block[b] == '\\' && lowered_block[b + 1] == 'p' && !(after >= 'a' && after <= 'z')) {
        // The mode lasts across blocks until a later \p code ends it: "{\p1}m 0 0{\p0}a<b" becomes
        // "{\p1}{\p0}a&lt;b".
        drawing = read_number(block.substr(b + 2)) >= 1;
      }
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> caption_markup(TargetMarkup target, const std::string& caption,
                                          float font_size) {
  try {
    if (target == TargetMarkup::kRealText) return realtext(caption);
    if (target == TargetMarkup::kSsa) return ssa(font_size, caption);
    return plain(caption);
  } catch (const Failure& f) {
    // Only this failure is an expected outcome; others pass on to the caller.
    if (f.number() != failure::kBadArgument) throw;
    return std::nullopt;
  }
}

/// The override translation done the plain way: every search starts again
/// at the first character of the rewritten text.
std::string ssa_overrides(TargetMarkup target, std::string text, const OverrideStyle& style) {
  enum Special { kNone, kFontFace, kColour, kSize };
  // One search and replace. `code` is in lower case for the lowered search, and with `brace` set
  // the match runs on to "}" or the end of the text.
  struct Pass {
    const char* code;
    bool brace;
    const char* inserted;
    Special special;  // an inserted text built by a rule below
  };
  // A code matches only right after its "{", and the whole block goes with it: "{\i1\b1}" becomes
  // "<i>". Double breaks are merged after "\n" has made them, so three in a row end as one.
  const Pass passes[] = {
      {"{\\k", true, "", kNone},        {"{\\r", true, "</font>", kNone},
      {"{\\a", true, "", kNone},        {"{\\fe", true, "", kNone},
      {"{\\fn", true, "", kFontFace},   {"{\\i1", true, "<i>", kNone},
      {"{\\i0", true, "</i>", kNone},   {"{\\b1", true, "<b>", kNone},
      {"{\\b0", true, "</b>", kNone},   {"\\n", false, "<br>", kNone},
      {"<br><br>", false, "<br>", kNone}, {"{\\c&h", true, "", kColour},
      {"{\\fs", true, "", kSize},
  };
  // Escaping has to come before the passes, or the tags they insert would be escaped as well.
  text = cleaned_dialogue(text);
  for (const Pass& pass : passes) {
    const std::string code = pass.code;
    for (;;) {
      const std::size_t p = lower(text).find(code);
      if (p == std::string::npos) break;
      std::size_t end = p + code.size();
      std::string value;
      if (pass.brace) {
        const std::size_t q = text.find('}', p);
        const std::size_t value_end = q == std::string::npos ? text.size() : q;
        end = q == std::string::npos ? text.size() : q + 1;
        value = text.substr(p + code.size(), value_end - (p + code.size()));
      }
      std::string inserted = pass.inserted;
      std::string appended;
      if (pass.special == kFontFace) {
        inserted = "<font face=\"" + value + "\">";
        appended = "<font face=\"" + style.font_family + "\">";
      } else if (pass.special == kColour) {
        // SSA writes blue, green, red and the tag wants red first: "0000FF" becomes "#FF0000".
        const std::string digits = piece(text, p + code.size(), 6);
        inserted = "<font color=#" + piece(digits, 4, 2) + piece(digits, 2, 2) + piece(digits, 0, 2) + ">";
        if (target == TargetMarkup::kRealText) appended = "<font color=" + style.text_color + ">";
      } else if (pass.special == kSize) {
        const float v = read_number(value);
        // A value that fits no range keeps its own text; 20 gives "+1".
        std::string relative = value;
        if (v <= 12) relative = "-2";
        if (v >= 13 && v <= 15) relative = "-1";
        if (v >= 16 && v <= 19) relative = "+0";
        if (v >= 20 && v <= 23) relative = "+1";
        if (v >= 24 && v <= 35) relative = "+2";
        if (v >= 36 && v <= 47) relative = "+3";
        if (v >= 43) relative = "+4";
        inserted = "<font size=" + relative + ">";
        appended = "<font size=" + style.html_font_size + ">";
      }
      // The appended style goes to the end of the whole text, not to the end of the block, so the
      // change holds up to there.
      text = trimmed(text.substr(0, p) + inserted + text.substr(end) + appended);
    }
  }
  // The override blocks left go, each up to its "}" or the end.
  for (std::size_t p = text.find("{\\"); p != std::string::npos; p = text.find("{\\")) {
    const std::size_t q = text.find('}', p);
    text = trimmed(text.substr(0, p) + (q == std::string::npos ? "" : text.substr(q + 1)));
  }
  return text;
}

}  // namespace qs::reference
