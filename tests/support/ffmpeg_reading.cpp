// Scripts and outputs as ffmpeg reads them (ffmpeg_reading.h).
#include "support/ffmpeg_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <regex>
#include <sstream>

#include "support/testing.h"

namespace qs::testing {
namespace {

// hh:mm:ss,mmm, with more digits of hours past 99 h (ffmpeg's open ends).
long srt_time_ms(const std::string& text) {
  const std::size_t minutes = text.find(':') + 1;
  return std::stol(text.substr(0, minutes - 1)) * 3600000 + std::stol(text.substr(minutes, 2)) * 60000 +
         std::stol(text.substr(minutes + 3, 2)) * 1000 + std::stol(text.substr(minutes + 6, 3));
}

// A line of ffmpeg's SRT, which ends its lines with CR LF.
bool next_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The UTF-8 bytes of a code point.
std::string utf8(unsigned long code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
  return out;
}

}  // namespace

// The text without its tags and brace blocks (override codes, JACOsub
// comments), blanks and CRs trimmed per line.
std::string visible(const std::string& text) {
  std::string plain;
  char closing = '\0';
  for (const char c : text) {
    if (closing != '\0') {
      if (c == closing) closing = '\0';
    } else if (c == '<') {
      closing = '>';
    } else if (c == '{') {
      closing = '}';
    } else {
      plain += c;
    }
  }
  std::string out;
  std::istringstream lines(plain);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find_first_not_of(" \r");
    const std::size_t last = line.find_last_not_of(" \r");
    if (!out.empty()) out += "\n";
    if (first != std::string::npos) out += line.substr(first, last - first + 1);
  }
  return out;
}

// `ffmpeg <input_options> -i <path> -f srt -`, read back as cues with their
// texts as ffmpeg wrote them. A cue's text runs up to the counter line before
// the next time line: ffmpeg writes an empty line inside a caption (a leading
// break, or a break followed by a paragraph) as it is.
std::vector<ClientCue> ffmpeg_srt_as_written(const std::string& path, const std::string& input_options) {
  TempDir scratch;
  const std::string errors = scratch / "stderr";
  int status = -1;
  const std::string srt = testing::run_command(
      "ffmpeg -nostdin -v error " + input_options + " -i '" + path + "' -f srt - 2>'" + errors + "'",
      &status);
  EXPECT_EQ(0, status) << srt << testing::read_file(errors);
  std::vector<std::string> lines;
  std::istringstream in(srt);
  for (std::string line; next_line(in, line);) lines.push_back(line);
  std::vector<ClientCue> cues;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t arrow = lines[i].find(" --> ");
    if (arrow == std::string::npos) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && lines[end].find(" --> ") == std::string::npos) ++end;
    if (end < lines.size()) --end;  // the next cue's counter
    while (end > i + 1 && lines[end - 1].empty()) --end;
    std::string text;
    for (std::size_t j = i + 1; j < end; ++j) text += (j == i + 1 ? "" : "\n") + lines[j];
    cues.push_back({srt_time_ms(lines[i].substr(0, arrow)), srt_time_ms(lines[i].substr(arrow + 5)), text});
    i = end - 1;
  }
  return cues;
}

// Whether `bytes` are UTF-8 throughout (ASCII included).
bool is_utf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xc2 && lead < 0xe0) {
      length = 2;
    } else if (lead >= 0xe0 && lead < 0xf0) {
      length = 3;
    } else if (lead >= 0xf0 && lead < 0xf5) {
      length = 4;
    }
    if (length == 0 || i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xc0) != 0x80) return false;
    i += length;
  }
  return true;
}

// The text with its character references decoded as `references` says: the
// numeric ones and the named ones that the scripts under
// tests/fixtures/sami/real use. ffmpeg decodes none, in SAMI or RealText, so
// the test does it for every reading of those; the program's SSA and JACOsub
// outputs carry the characters themselves (those of the five only, for a
// legacy code page), which ffmpeg shows as they are. A reading is decoded
// before its tags are removed: "&lt;Ballet&gt;" is the "<Ballet>" of a
// plain-text output, which reads as a tag there. "&nbsp;" is never decoded.
std::string decode_references(const std::string& text, References references) {
  static const std::vector<std::pair<std::string, std::string>> markup = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
  static const std::vector<std::pair<std::string, std::string>> named = {
      {"eacute", "\xc3\xa9"}, {"Eacute", "\xc3\x89"}, {"hellip", "\xe2\x80\xa6"}, {"copy", "\xc2\xa9"}};
  if (references == References::kNone) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t semicolon = text.find(';', i);
    std::string decoded;
    if (text[i] == '&' && semicolon != std::string::npos && semicolon - i <= 10) {
      const std::string name = text.substr(i + 1, semicolon - i - 1);
      for (const auto& [key, character] : markup)
        if (name == key) decoded = character;
      for (const auto& [key, character] : named)
        if (references == References::kAll && name == key) decoded = character;
      if (references == References::kAll && name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string digits = name.substr(hex ? 2 : 1);
        if (!digits.empty() &&
            digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos)
          decoded = utf8(std::stoul(digits, nullptr, hex ? 16 : 10));
      }
    }
    if (decoded.empty()) {
      out += text[i];
    } else {
      out += decoded;
      i = semicolon;
    }
  }
  return out;
}

// The text compared: references decoded, tags and brace blocks removed (the
// "{}" comment that begins each JACOsub event, which ffmpeg shows, among
// them), blanks and tabs run together, and only the lines that show text:
// breaks at either end and breaks in a row count for nothing, since SAMI
// shows a leading "<br>" and a break before a paragraph that JACOsub leaves
// out or writes once. ffmpeg's JACOsub reader shows "\n" as a line break and
// "\~" as a tilde, so those compare as they are.
std::string compared_text(const std::string& text, References references) {
  std::string out;
  // A non-breaking space (U+00A0) shows as a blank.
  std::string shown = visible(decode_references(text, references));
  for (std::size_t at; (at = shown.find("\xC2\xA0")) != std::string::npos;) shown.replace(at, 2, " ");
  std::istringstream lines(shown);
  for (std::string line; std::getline(lines, line);) {
    std::string words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words += (words.empty() ? "" : " ") + word;
    if (!words.empty()) out += (out.empty() ? "" : "\n") + words;
  }
  return out;
}

// ffmpeg (5.1) shows the commands of an SSA drawing as text, where libass
// draws them and shows no text: the SSA scripts it reads are copies without
// them. A drawing runs from an override block with a \p code of 1 or more
// (\pos and \pbo are other codes) up to a block with \p0 or the line's end.
std::string without_drawings(const std::string& script) {
  static const std::regex p_code("\\\\p([0-9]+)");
  std::string out;
  bool drawing = false;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    const std::size_t close = c == '{' ? script.find('}', i) : std::string::npos;
    if (close != std::string::npos && script.compare(i, 2, "{\\") == 0) {
      const std::string block = script.substr(i, close + 1 - i);
      for (auto it = std::sregex_iterator(block.begin(), block.end(), p_code); it != std::sregex_iterator(); ++it) {
        drawing = std::stoi((*it)[1]) > 0;
      }
      out += block;
      i = close;
      continue;
    }
    if (c == '\r' || c == '\n') drawing = false;
    if (!drawing) out += c;
  }
  return out;
}

// ffmpeg reads the events of an SSA script its own way: an event line only
// where "Dialogue:" begins the line (it passes over indented ones), Start
// and End as the second and third fields whatever the [Events] Format line
// names (and no text under a Format line of fields other than its own), a
// time such as "-0:00:06.84" as 6.84 s, and a script without [Script Info]
// only when told its format. It reads the copy of `bytes` this makes
// instead, as "-f ass": each event line unindented, its fields cut in the
// order of the [Events] Format line and written in the usual v4+ order,
// with 0:00:00.00 for a time before 0 (an event wholly before 0 then has no
// length, and is on screen neither there nor in the outputs). Comment lines
// (";") are passed over by ffmpeg itself.
std::string ffmpeg_ssa_layout(const std::string& bytes) {
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const auto trimmed = [](const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
  };
  const std::string usual = "Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text";
  std::vector<std::string> names;  // lower case
  const auto read_names = [&](const std::string& list) {
    names.clear();
    std::istringstream in(list);
    for (std::string name; std::getline(in, name, ',');) names.push_back(lower(trimmed(name)));
  };
  read_names(usual);
  bool in_events = false;
  std::string copy;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.pop_back();
    const std::string eol = cr ? "\r\n" : "\n";
    const std::string body = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
    const std::string key = lower(body);
    if (key.starts_with("[")) {
      in_events = key.starts_with("[events]");
    } else if (in_events && key.starts_with("format:")) {
      read_names(body.substr(7));
      line = "Format: " + usual;
    } else if (key.starts_with("dialogue:")) {
      std::string rest = trimmed(body.substr(9));
      if (lower(rest).starts_with("marked=")) rest = rest.substr(7);
      std::map<std::string, std::string> fields;
      for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t comma = i + 1 == names.size() ? std::string::npos : rest.find(',');
        fields.emplace(names[i], rest.substr(0, comma));
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
      }
      const auto time = [&fields](const std::string& name) {
        return fields[name].starts_with("-") ? std::string("0:00:00.00") : fields[name];
      };
      line = "Dialogue: 0," + time("start") + "," + time("end") + "," + fields["style"] + ",,0,0,0,," +
             fields["text"];
    }
    copy += line + eol;
  }
  return copy;
}

// Whether two of `cues` are on screen at once (touching ones are not).
bool overlaps(std::vector<ClientCue> cues) {
  std::stable_sort(cues.begin(), cues.end(),
                   [](const ClientCue& a, const ClientCue& b) { return a.start_ms < b.start_ms; });
  long latest_end = std::numeric_limits<long>::min();
  for (const ClientCue& cue : cues) {
    if (cue.start_ms < latest_end) return true;
    latest_end = std::max(latest_end, cue.end_ms);
  }
  return false;
}

// The text of a WebVTT cue as ffmpeg reads it, its "&nbsp;" (which ffmpeg
// gives as SSA's hard space, "\h") a blank as a browser shows it.
std::string webvtt_blanks(std::string text) {
  for (std::size_t at; (at = text.find("\\h")) != std::string::npos;) text.replace(at, 2, " ");
  return text;
}

// The copy of a WebVTT file that ffmpeg reads as a browser does: ffmpeg's
// reader ends at the first block that is no cue, a STYLE or REGION block
// (NOTE blocks it skips), so the copy leaves those out.
std::string ffmpeg_webvtt_layout(const std::string& bytes) {
  std::string copy;
  bool skipping = false;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    const std::string bare = line.substr(0, line.find('\r'));
    if (bare.empty()) skipping = false;
    if (bare.rfind("STYLE", 0) == 0 || bare.rfind("REGION", 0) == 0) skipping = true;
    if (!skipping) copy += line + "\n";
  }
  return copy;
}

}  // namespace qs::testing
