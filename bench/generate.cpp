// Writes large subtitle scripts for timing quillshift: SAMI and SSA (v4
// "Dialogue: Marked=0," and v4+ "Dialogue: 0," event layouts) with the
// markup real scripts carry, and scripts made of one worst-case caption
// repeated.
//
//   qs_bench_generate KIND FILE [--captions N | --bytes N]
//
// KIND: sami, ssa-v4, ssa-v4plus, srt, vtt (ordinary scripts); worst-lt (32,000 "<"),
// worst-blanks (16,000 blank pairs), worst-tags (a 32,767-byte line of tags),
// worst-k20-sami (a line of "{\k20}"), as SAMI; worst-k20 (30,000 override
// blocks "{\k20}") and worst-breaks (30,000 "\N") as SSA v4. A line holds at
// most 32,767 bytes, so the 30,000 blocks or breaks are spread over as few
// full lines as hold them; each worst caption is repeated until the file
// reaches the size asked for (default 4 MB), so that start-up costs vanish.
// The SubRip and WebVTT files are shaped as players meet them: numbered
// cues (WebVTT: some with an identifier, some with cue settings, after a
// header and a comment), CR LF line ends, a few tags, some two-line cues;
// their cues follow one another without overlapping. The WebVTT file has
// no style block: ffmpeg (5.1) reads no cue of a file that has one.
// The output is the same for the same arguments on every machine.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kMaxLine = 32767;

/// xorshift64*: small, fast, and the same sequence everywhere.
class Random {
 public:
  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  bool chance(unsigned percent) { return below(100) < percent; }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

constexpr const char* kWords[] = {
    "the",   "lamp",   "has",    "burned", "for",    "ninety", "years", "who",   "keeps",
    "it",    "now",    "I",      "do",     "every",  "night",  "without", "fail", "storm",
    "is",    "coming", "keeper", "harbour", "ships", "light",  "rocks", "wind",  "tide",
    "don't", "listen", "Mara",   "Quill",  "north",  "water",  "cold",  "again", "never",
    "bell",  "rings",  "shore",  "door",   "stairs", "glass",  "oil",   "wick",  "flame",
};
constexpr const char* kColours[] = {
    "red", "\"#FF8000\"", "yellow", "#00FF00", "\"cyan\"", "White", "lightblue",
    "\"#FFFFFF\"", "magenta", "gold",
};
constexpr const char* kClasses[] = {"ENUSCC", "FRFRCC", "ESESCC", "DEDECC"};
constexpr const char* kSsaColours[] = {"&H0000FF&", "&H00FFFF&", "&HFFFFFF&", "&H00FF00&"};
constexpr const char* kSrtColours[] = {"#FFFF00", "#00FFFF", "#ff8000", "#FFFFFF", "yellow"};
constexpr const char* kVttClasses[] = {"yellow", "cyan", "white", "red.bg_black"};

class Output {
 public:
  explicit Output(const char* path) : file_(std::fopen(path, "wb")) {
    if (file_ == nullptr) {
      std::perror(path);
      std::exit(1);
    }
  }
  ~Output() {
    if (std::fclose(file_) != 0) {
      std::perror("close");
      std::exit(1);
    }
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void put(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file_);
    written_ += text.size();
  }
  void line(std::string_view text) {
    put(text);
    put("\r\n");
  }
  std::size_t written() const { return written_; }

 private:
  std::FILE* file_;
  std::size_t written_ = 0;
};

void append_words(std::string& out, Random& random, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += kWords[random.below(std::size(kWords))];
  }
}

// ---------------------------------------------------------------- SAMI

void sami_header(Output& out) {
  out.line("<SAMI>");
  out.line("<HEAD>");
  out.line("<TITLE>The Lighthouse Keeper</TITLE>");
  out.line("<author>Mara Quill</author>");
  out.line("<copyright>(c) 2026 Quillshift bench</copyright>");
  out.line("<STYLE TYPE=\"text/css\">");
  out.line("<!--");
  out.line("P {margin-left:8pt; margin-right:8pt; margin-bottom:8pt; margin-top:8pt;");
  out.line("   text-align:center; font-size:12pt; font-family:arial, sans-serif;");
  out.line("   font-weight:normal; color:white;}");
  out.line(".ENUSCC {Name:English; lang:en-US; SAMIType:CC;}");
  out.line(".FRFRCC {Name:French; lang:fr-FR; SAMIType:CC;}");
  out.line("#STDPrn {Name:Standard Print; font-size:15;}");
  out.line("#LargePrn {Name:Large Print; font-size:20;}");
  out.line("#SmallPrn {Name:Small Print; font-size:10;}");
  out.line("-->");
  out.line("</STYLE>");
  out.line("</HEAD>");
  out.line("<BODY>");
}

void sami_trailer(Output& out) {
  out.line("</BODY>");
  out.line("</SAMI>");
}

std::string sync_tag(std::uint64_t start, Random& random) {
  std::string tag = random.chance(80) ? "<SYNC Start=" : "<sync start=";
  if (random.chance(10)) {
    tag += '"' + std::to_string(start) + '"';
  } else {
    tag += std::to_string(start);
  }
  tag += "><P Class=";
  tag += kClasses[random.below(std::size(kClasses))];
  tag += '>';
  return tag;
}

/// One caption of ordinary dialogue: words with some italics, bold, font
/// colours or sizes, and now and then a break onto a second line.
std::string sami_caption_text(Random& random, std::string& second_line) {
  std::string text;
  second_line.clear();
  const std::size_t kind = random.below(10);
  if (kind == 0) {
    text = "<i>";
    append_words(text, random, 3 + random.below(5));
    text += "</i>";
  } else if (kind == 1) {
    text = "<font color=";
    text += kColours[random.below(std::size(kColours))];
    text += '>';
    append_words(text, random, 2 + random.below(4));
    text += "</font> ";
    append_words(text, random, 2 + random.below(3));
  } else if (kind == 2) {
    append_words(text, random, 2 + random.below(3));
    text += " <B>";
    append_words(text, random, 1 + random.below(2));
    text += "</B>.";
  } else if (kind == 3) {
    text = "- ";
    append_words(text, random, 3 + random.below(4));
    text += "<br>";
    second_line = "- ";
    append_words(second_line, random, 3 + random.below(4));
  } else if (kind == 4) {
    text = "<font size=+1>";
    append_words(text, random, 2 + random.below(3));
    text += "</font>";
  } else if (kind == 5) {
    append_words(text, random, 4 + random.below(5));
    text += "<BR>";
    second_line = "<I>";
    append_words(second_line, random, 2 + random.below(4));
    second_line += "</I>";
  } else {
    append_words(text, random, 4 + random.below(8));
    text += random.chance(50) ? "." : "?";
  }
  return text;
}

void write_sami(Output& out, std::size_t captions, std::size_t bytes) {
  Random random;
  sami_header(out);
  std::uint64_t start = 1000;
  std::string second;
  // Every SYNC line counts as a caption, the blank ones too.
  std::size_t written = 0;
  const auto more = [&] { return captions != 0 ? written < captions : out.written() < bytes; };
  while (more()) {
    out.line(sync_tag(start, random) + sami_caption_text(random, second));
    if (!second.empty()) out.line(second);
    ++written;
    start += 1200 + random.below(2500);
    if (more() && random.chance(40)) {
      // A blank caption that clears the screen.
      out.line(sync_tag(start, random) + "&nbsp;");
      ++written;
      start += 300 + random.below(900);
    }
  }
  sami_trailer(out);
}

void write_sami_worst(Output& out, std::string_view before, std::string_view unit, std::size_t count,
                      std::string_view after, std::size_t bytes) {
  Random random;
  sami_header(out);
  std::uint64_t start = 1000;
  while (out.written() < bytes) {
    std::string line = sync_tag(start, random);
    line += before;
    // Whole units only, as many as the line holds: a tag cut in two
    // would make another caption.
    for (std::size_t i = 0; i < count && line.size() + unit.size() + after.size() <= kMaxLine; ++i) {
      line += unit;
    }
    line += after;
    out.line(line);
    start += 2000;
  }
  sami_trailer(out);
}

// ---------------------------------------------------------------- SSA

void ssa_header(Output& out, bool plus) {
  out.line("[Script Info]");
  out.line("; Script generated for timing quillshift");
  out.line("Title: The Lighthouse Keeper");
  out.line("Original Script: Mara Quill");
  out.line(plus ? "ScriptType: v4.00+" : "ScriptType: v4.00");
  out.line("Collisions: Normal");
  out.line("PlayResY: 240");
  out.line("PlayDepth: 0");
  out.line("Timer: 100.0000");
  out.line("");
  if (plus) {
    out.line("[V4+ Styles]");
    out.line("Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
             "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
             "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding");
    out.line("Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,"
             "100,0,0,1,1,1,2,10,10,10,0");
  } else {
    out.line("[V4 Styles]");
    out.line("Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, "
             "BackColour, Bold, Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, "
             "MarginR, MarginV, AlphaLevel, Encoding");
    out.line("Style: Default,Arial,20,16777215,65535,65535,0,0,0,1,1,0,2,10,10,10,0,0");
  }
  out.line("");
  out.line("[Events]");
  out.line(plus ? "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text"
                : "Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
                  "Text");
}

std::string ssa_time(std::uint64_t ms) {
  const std::uint64_t cs = ms / 10;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%02llu",
                static_cast<unsigned long long>(cs / 360000 % 10),
                static_cast<unsigned long long>(cs / 6000 % 60),
                static_cast<unsigned long long>(cs / 100 % 60),
                static_cast<unsigned long long>(cs % 100));
  return text;
}

std::string ssa_event(bool plus, std::uint64_t start, std::uint64_t end, std::string_view text) {
  std::string line = plus ? "Dialogue: 0," : "Dialogue: Marked=0,";
  line += ssa_time(start);
  line += ',';
  line += ssa_time(end);
  line += plus ? ",Default,,0,0,0,," : ",*Default,,0000,0000,0000,,";
  line += text;
  return line;
}

std::string ssa_caption_text(Random& random) {
  std::string text;
  const std::size_t kind = random.below(10);
  if (kind == 0) {
    text = "{\\i1}";
    append_words(text, random, 3 + random.below(5));
    text += "{\\i0}";
  } else if (kind == 1) {
    text = "{\\c&H";
    text += kSsaColours[random.below(std::size(kSsaColours))] + 2;
    text += '}';
    append_words(text, random, 2 + random.below(4));
  } else if (kind == 2) {
    text = "{\\fs20}";
    append_words(text, random, 2 + random.below(4));
    text += "{\\r}";
  } else if (kind == 3) {
    text = "- ";
    append_words(text, random, 3 + random.below(4));
    text += "\\N- ";
    append_words(text, random, 3 + random.below(4));
  } else if (kind == 4) {
    for (std::size_t i = 0, n = 3 + random.below(4); i < n; ++i) {
      text += "{\\k20}";
      text += kWords[random.below(std::size(kWords))];
      text += ' ';
    }
  } else if (kind == 5) {
    append_words(text, random, 2 + random.below(3));
    text += " {\\b1}";
    append_words(text, random, 1 + random.below(2));
    text += "{\\b0}, ";
    append_words(text, random, 2 + random.below(3));
  } else {
    append_words(text, random, 4 + random.below(8));
    text += random.chance(50) ? "." : "?";
  }
  return text;
}

/// An event line's bytes, at the fewest: what a script of a given size is
/// taken to hold at the most.
constexpr std::size_t kFewestSsaEventBytes = 90;

void write_ssa(Output& out, bool plus, std::size_t captions, std::size_t bytes) {
  Random random;
  ssa_header(out, plus);
  // An event every 2.4 s on average, the pace of dialogue, as far as the
  // events fit in the ten hours that an SSA time's one hour digit holds:
  // past them the times would start again at 0:00 and the script would lie
  // over itself. A longer script has its events closer together.
  const std::size_t events = captions != 0 ? captions : bytes / kFewestSsaEventBytes + 1;
  const std::size_t span = std::max<std::size_t>(24, std::min<std::size_t>(2400, 35'000'000 / events));
  std::uint64_t start = 1000;
  for (std::size_t i = 0; captions != 0 ? i < captions : out.written() < bytes; ++i) {
    const std::uint64_t end = start + span * 5 / 12 + random.below(span * 10 / 12);
    out.line(ssa_event(plus, start, end, ssa_caption_text(random)));
    if (random.chance(5)) out.line("Comment: 0,0:00:00.00,0:00:00.00,Default,,0,0,0,,note");
    start = end + random.below(span * 4 / 12);
  }
}

/// `total` copies of `unit` spread over full event lines, and those lines
/// repeated until the file reaches `bytes`.
void write_ssa_worst(Output& out, std::string_view unit, std::size_t total, std::size_t bytes) {
  ssa_header(out, false);
  std::uint64_t start = 1000;
  while (out.written() < bytes) {
    std::size_t left = total;
    while (left > 0) {
      std::string line = ssa_event(false, start, start + 1500, "");
      while (left > 0 && line.size() + unit.size() <= kMaxLine) {
        line += unit;
        --left;
      }
      out.line(line);
      start += 2000;
    }
  }
}

// ---------------------------------------------------------------- SubRip, WebVTT

/// A SubRip or WebVTT time, "00:01:02,345" (SubRip) or "00:01:02.345".
std::string cue_time(std::uint64_t ms, char separator) {
  char text[32];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu%c%03llu",
                static_cast<unsigned long long>(ms / 3600000),
                static_cast<unsigned long long>(ms / 60000 % 60),
                static_cast<unsigned long long>(ms / 1000 % 60), separator,
                static_cast<unsigned long long>(ms % 1000));
  return text;
}

/// The text lines of one SubRip or WebVTT cue: words, some in <i>,
/// two-line dialogue and sentences broken over two lines, and each
/// format's own tags: SubRip's <font color> and <b>, and now and then a
/// position override that editors leave ("{\an8}"); WebVTT's classes
/// <c.yellow>, voices <v Mara>, <b> and its references.
void cue_text(Random& random, bool vtt, std::string& first, std::string& second) {
  first.clear();
  second.clear();
  const std::size_t kind = random.below(20);
  if (kind < 2) {
    first = "<i>";
    append_words(first, random, 3 + random.below(5));
    first += "</i>";
  } else if (kind == 2 && vtt) {
    first = "<c.";
    first += kVttClasses[random.below(std::size(kVttClasses))];
    first += '>';
    append_words(first, random, 2 + random.below(4));
    first += "</c>";
  } else if (kind == 2) {
    first = "<font color=\"";
    first += kSrtColours[random.below(std::size(kSrtColours))];
    first += "\">";
    append_words(first, random, 2 + random.below(4));
    first += "</font>";
  } else if (kind == 3 && vtt) {
    first = random.chance(50) ? "<v Mara>" : "<v.loud Quill>";
    append_words(first, random, 3 + random.below(4));
    first += random.chance(50) ? "</v>" : "!";
  } else if (kind == 3) {
    append_words(first, random, 2 + random.below(3));
    first += " <b>";
    append_words(first, random, 1 + random.below(2));
    first += "</b>.";
  } else if (kind < 6) {
    first = "- ";
    append_words(first, random, 2 + random.below(4));
    first += random.chance(50) ? "?" : ".";
    second = "- ";
    append_words(second, random, 2 + random.below(4));
    second += '.';
  } else if (kind < 9) {
    append_words(first, random, 4 + random.below(4));
    append_words(second, random, 3 + random.below(4));
    second += random.chance(30) ? "..." : ".";
    if (random.chance(25)) {
      second.insert(0, vtt ? "<b>" : "<i>");
      second += vtt ? "</b>" : "</i>";
    }
  } else if (kind == 9 && vtt) {
    append_words(first, random, 2 + random.below(3));
    first += " &amp; ";
    append_words(first, random, 2 + random.below(3));
  } else if (kind == 9 && random.chance(20)) {
    first = "{\\an8}";
    append_words(first, random, 3 + random.below(4));
  } else {
    append_words(first, random, 3 + random.below(7));
    first += random.chance(60) ? "." : "?";
  }
}

constexpr const char* kVttSettings[] = {
    "align:start position:10%", "line:0", "line:10% align:center", "position:50% align:middle",
    "size:80%", "line:-1 align:end"};

/// A cue's bytes, at the fewest: what a file of a given size is taken to
/// hold at the most.
constexpr std::size_t kFewestCueBytes = 50;

void write_cues(Output& out, bool vtt, std::size_t captions, std::size_t bytes) {
  Random random;
  if (vtt) {
    out.line("WEBVTT");
    out.line("Kind: captions");
    out.line("Language: en");
    out.line("");
    out.line("NOTE Generated for timing quillshift: The Lighthouse Keeper, by Mara Quill");
    out.line("");
  }
  // The pace of dialogue as for SSA: the cues end within the ten hours
  // that every output's times hold.
  const std::size_t cues = captions != 0 ? captions : bytes / kFewestCueBytes + 1;
  const std::size_t span = std::max<std::size_t>(24, std::min<std::size_t>(2400, 35'000'000 / cues));
  const char separator = vtt ? '.' : ',';
  std::uint64_t start = 1000;
  std::string first;
  std::string second;
  std::string timing;
  for (std::size_t i = 0; captions != 0 ? i < captions : out.written() < bytes; ++i) {
    const std::uint64_t end = start + span * 5 / 12 + random.below(span * 10 / 12);
    if (!vtt) {
      out.line(std::to_string(i + 1));
    } else if (random.chance(30)) {
      out.line(random.chance(50) ? std::to_string(i + 1) : "cue-" + std::to_string(i + 1));
    }
    timing = cue_time(start, separator);
    timing += " --> ";
    timing += cue_time(end, separator);
    if (vtt && random.chance(15)) {
      timing += ' ';
      timing += kVttSettings[random.below(std::size(kVttSettings))];
    }
    out.line(timing);
    cue_text(random, vtt, first, second);
    out.line(first);
    if (!second.empty()) out.line(second);
    out.line("");
    start = end + random.below(span * 4 / 12);
  }
}

[[noreturn]] void usage() {
  std::fputs("usage: qs_bench_generate KIND FILE [--captions N | --bytes N]\n"
             "KIND: sami ssa-v4 ssa-v4plus srt vtt worst-lt worst-blanks worst-tags worst-k20-sami "
             "worst-k20 worst-breaks\n",
             stderr);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) usage();
  const std::string_view kind = argv[1];
  std::size_t captions = 0;
  std::size_t bytes = 0;
  if (argc == 5) {
    const std::string_view option = argv[3];
    const auto n = static_cast<std::size_t>(std::strtoull(argv[4], nullptr, 10));
    if (option == "--captions") {
      captions = n;
    } else if (option == "--bytes") {
      bytes = n;
    } else {
      usage();
    }
  }
  const std::size_t worst_bytes = bytes != 0 ? bytes : 4U << 20;
  if (captions == 0 && bytes == 0) captions = 100000;

  Output out(argv[2]);
  if (kind == "sami") {
    write_sami(out, captions, bytes);
  } else if (kind == "ssa-v4") {
    write_ssa(out, false, captions, bytes);
  } else if (kind == "ssa-v4plus") {
    write_ssa(out, true, captions, bytes);
  } else if (kind == "srt") {
    write_cues(out, false, captions, bytes);
  } else if (kind == "vtt") {
    write_cues(out, true, captions, bytes);
  } else if (kind == "worst-lt") {
    write_sami_worst(out, "", "<", 32000, "", worst_bytes);
  } else if (kind == "worst-blanks") {
    write_sami_worst(out, "x", "  ", 16000, "x", worst_bytes);
  } else if (kind == "worst-tags") {
    write_sami_worst(out, "", "<i>a</i><b>b</b><font color=red>c</font><br>", kMaxLine, "",
                     worst_bytes);
  } else if (kind == "worst-k20-sami") {
    write_sami_worst(out, "", "{\\k20}", kMaxLine, "", worst_bytes);
  } else if (kind == "worst-k20") {
    write_ssa_worst(out, "{\\k20}", 30000, worst_bytes);
  } else if (kind == "worst-breaks") {
    write_ssa_worst(out, "\\N", 30000, worst_bytes);
  } else {
    usage();
  }
  return 0;
}
