#include <filesystem>
#include <string>
#include <vector>

#include "common/failure.h"
#include "formats/sami/sami.h"
#include "support/testing.h"

namespace qs {
namespace {

using testing::crlf_lines;
using testing::expect_failure;
using testing::TempDir;
using testing::write_file;

std::string sami_fixture(const std::string& name) { return QS_FIXTURES "/sami/" + name; }

/// The file layer and the script information a header pass reads into.
struct Reading {
  Files files;
  ScriptInfo script;
};

/// Writes `lines` as a SAMI file and reads its header into `r.script`.
void read_lines(Reading& r, const TempDir& dir, const std::vector<std::string>& lines) {
  const std::string path = dir / "movie.smi";
  write_file(path, crlf_lines(lines));
  r.files.open_input(path);
  read_sami_header(r.files, {}, r.script);
}

/// A style block holding `rules`, as a SAMI head would carry it.
std::vector<std::string> style_block(const std::vector<std::string>& rules) {
  std::vector<std::string> lines = {"<SAMI>", "<HEAD>", "<STYLE TYPE=\"text/css\">", "<!--"};
  lines.insert(lines.end(), rules.begin(), rules.end());
  lines.insert(lines.end(), {"-->", "</STYLE>", "</HEAD>", "<BODY>", "</BODY>", "</SAMI>"});
  return lines;
}

/// Every field the reader writes, to compare in one go.
struct Style {
  std::string title, author, copyright;
  float margin_left, margin_right, margin_bottom, margin_top;
  std::string text_align;
  float font_size;
  std::string font_family, font_weight, text_color;
  std::string language_name, language_code, sami_type, caption_class;
  float standard_print_size, large_print_size, small_print_size;
};

void expect_style(const ScriptInfo& s, const Style& want) {
  EXPECT_EQ(s.title, want.title);
  EXPECT_EQ(s.author, want.author);
  EXPECT_EQ(s.copyright, want.copyright);
  EXPECT_EQ(s.margin_left, want.margin_left);
  EXPECT_EQ(s.margin_right, want.margin_right);
  EXPECT_EQ(s.margin_bottom, want.margin_bottom);
  EXPECT_EQ(s.margin_top, want.margin_top);
  EXPECT_EQ(s.text_align, want.text_align);
  EXPECT_EQ(s.font_size, want.font_size);
  EXPECT_EQ(s.font_family, want.font_family);
  EXPECT_EQ(s.font_weight, want.font_weight);
  EXPECT_EQ(s.text_color, want.text_color);
  EXPECT_EQ(s.language_name, want.language_name);
  EXPECT_EQ(s.language_code, want.language_code);
  EXPECT_EQ(s.sami_type, want.sami_type);
  EXPECT_EQ(s.caption_class, want.caption_class);
  EXPECT_EQ(s.standard_print_size, want.standard_print_size);
  EXPECT_EQ(s.large_print_size, want.large_print_size);
  EXPECT_EQ(s.small_print_size, want.small_print_size);
}

/// Puts values into every style field that no file sets, so a field the
/// reader fails to read shows up instead of passing on its start value.
void fill_with_sentinels(ScriptInfo& s) {
  s.margin_left = s.margin_right = s.margin_bottom = s.margin_top = 99;
  s.font_size = s.standard_print_size = s.large_print_size = s.small_print_size = 99;
  for (Text* field : {&s.text_align, &s.font_family, &s.font_weight, &s.text_color,
                      &s.language_name, &s.language_code, &s.sami_type}) {
    *field = "sentinel";
  }
  s.caption_class = "NONE";
}

// The style sheet our SAMI writer writes reads back to the values it was
// written from.
TEST(SamiHeaderReader, ReadsBackTheWritersStyleSheet) {
  struct Case {
    const char* file;
    Style want;
  };
  const Case cases[] = {
      {"writer_defaults.smi",
       {"Untitled", "Wrenfeather", "(c) 2000", 8, 8, 8, 8, "center", 12, "arial", "normal",
        "white", "English", "en-US", "CC", "ENUSCC", 15, 20, 10}},
      {"writer_custom.smi",
       {"Night Harbour", "Wrenfeather", "(c) 2000", 4, 5, 16, 7, "left", 14, "Verdana, Arial",
        "bold", "#FF8000", "Korean", "ko-KR", "CC", "KRCC", 16, 24, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Reading r;
    fill_with_sentinels(r.script);
    r.files.open_input(sami_fixture(c.file));
    read_sami_header(r.files, {}, r.script);
    expect_style(r.script, c.want);
    // The input stays open: the next pass reads the same file from its start.
    r.files.rewind_input();
    EXPECT_EQ(r.files.input().read_line(), "<SAMI>");
  }
}

// Fields left empty or 0 take their defaults after the file is read.
TEST(SamiHeaderReader, EmptyFieldsTakeTheirDefaults) {
  Reading r;
  ScriptInfo& s = r.script;
  s.margin_left = s.margin_right = s.margin_bottom = s.margin_top = 0;
  s.font_size = s.standard_print_size = s.large_print_size = s.small_print_size = 0;
  for (Text* field : {&s.text_align, &s.font_family, &s.font_weight, &s.text_color,
                      &s.language_name, &s.language_code, &s.sami_type, &s.author,
                      &s.copyright}) {
    field->clear();
  }
  TempDir dir;
  read_lines(r, dir, {"<SAMI>", "<BODY>", "</BODY>", "</SAMI>"});
  expect_style(s, {"Untitled", "Wrenfeather", "(c) 2000", 8, 8, 8, 8, "center", 12, "arial",
                   "normal", "white", "English", "en-US", "CC", "ENUSCC", 15, 20, 10});
}

TEST(SamiHeaderReader, BlanksAroundValuesAreDropped) {
  Reading r;
  r.files.open_input(sami_fixture("blanks_after_colons.smi"));
  read_sami_header(r.files, {}, r.script);
  EXPECT_EQ(r.script.title, "Loose Rule");
  EXPECT_EQ(r.script.font_family, "Arial, Helvetica");
  EXPECT_EQ(r.script.text_color, "red");
}

// Every value reads as if written without the blanks or tabs after its
// colon and without the blanks before the ";" or "}" that ends it.
TEST(SamiHeaderReader, StyleSheetWithBlanks) {
  struct Case {
    std::vector<std::string> rules;
    Style want;
  };
  const Case cases[] = {
      {{"P {margin-left: 8pt; color: white; font-size: 20pt; font-family: Arial}",
        ".KRCC {Name: Korean; lang: ko-KR; SAMIType: CC;}"},
       {"Untitled", "Wrenfeather", "(c) 2000", 8, 8, 8, 8, "center", 20, "Arial", "normal",
        "white", "Korean", "ko-KR", "CC", "KRCC", 15, 20, 10}},
      {{"P { margin-left:\t12pt; margin-right:  16pt ; margin-bottom: 24pt; margin-top: 30pt;",
        "   text-align: left ; font-family:\tVerdana, Arial ; font-weight: bold ; color: #FF8000 }",
        ".ENUSCC { name: English; lang: en-US ; SAMIType: CC ; }",
        "#STDPrn { Name: Standard Print; font-size: 18; }",
        "#LargePrn { Name: Large Print; font-size: 28pt; }",
        "#SmallPrn { Name: Small Print; font-size:\t11; }"},
       {"Untitled", "Wrenfeather", "(c) 2000", 12, 16, 24, 30, "left", 12, "Verdana, Arial",
        "bold", "#FF8000", "English", "en-US", "CC", "ENUSCC", 18, 28, 11}},
      // The value is what stands between the blanks, blanks inside kept;
      // a value of blanks only is empty, and takes its default.
      {{"P { font-family: Times New Roman ; color:   ; font-weight: }"},
       {"Untitled", "Wrenfeather", "(c) 2000", 8, 8, 8, 8, "center", 12, "Times New Roman",
        "normal", "white", "English", "en-US", "CC", "ENUSCC", 15, 20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules.front());
    Reading r;
    TempDir dir;
    read_lines(r, dir, style_block(c.rules));
    expect_style(r.script, c.want);
  }
}

// The colour is kept as the script writes it, a name or digits, whatever
// the output: a writer that wants another form converts it.
TEST(SamiHeaderReader, ColourIsKeptAsWritten) {
  struct Case {
    std::string rule;
    std::string want;
  };
  const Case cases[] = {
      {"   font-weight:normal; color:#FF8000;}", "#FF8000"},
      {"   font-weight:normal; color:red;}", "red"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Reading r;
    TempDir dir;
    read_lines(r, dir, style_block({c.rule}));
    EXPECT_EQ(r.script.text_color, c.want);
  }
}

TEST(SamiHeaderReader, CaptionClassLine) {
  struct Case {
    std::vector<std::string> rules;
    std::string name, code, type, caption_class;
  };
  const Case cases[] = {
      {{".KRCC {Name:Korean; lang:ko-KR; SAMIType:CC;}"}, "Korean", "ko-KR", "CC", "KRCC"},
      // Keys match in any case; values keep theirs.
      {{".krcc {NAME:Korean; LANG:KO-kr; samitype:cc;}"}, "Korean", "KO-kr", "cc", "KRCC"},
      // Both classes on one line: ENUSCC is looked at last.
      {{".KRCC, .ENUSCC {Name:Korean; lang:ko-KR; SAMIType:CC;}"}, "Korean", "ko-KR", "CC",
       "ENUSCC"},
      // Over several lines the last class named decides.
      {{".ENUSCC {Name:English; lang:en-US; SAMIType:CC;}", ".KRCC {lang:ko-KR;}"}, "English",
       "ko-KR", "CC", "KRCC"},
      // Name: and SAMIType: count only on a line that holds lang:.
      {{"#STDPrn {Name:Standard Print; SAMIType:XX; font-size:15;}"}, "English", "en-US", "CC",
       "ENUSCC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules.front());
    Reading r;
    TempDir dir;
    read_lines(r, dir, style_block(c.rules));
    EXPECT_EQ(r.script.language_name, c.name);
    EXPECT_EQ(r.script.language_code, c.code);
    EXPECT_EQ(r.script.sami_type, c.type);
    EXPECT_EQ(r.script.caption_class, c.caption_class);
  }
}

// Sizes are read from the two characters after the first "font-size:" of
// the line; the caption font size only from a line naming no print style.
TEST(SamiHeaderReader, FontAndPrintSizes) {
  struct Case {
    std::string rule;
    float font, standard, large, small;
  };
  const Case cases[] = {
      {"#STDPrn {Name:Standard Print; font-size:18;}", 12, 18, 20, 10},
      {"#LargePrn {Name:Large Print; font-size:30pt;}", 12, 15, 30, 10},
      {"#SmallPrn {Name:Small Print; font-size:8;}", 12, 15, 20, 8},
      {"#LargePrn, #SmallPrn {font-size:22pt;}", 12, 15, 22, 22},
      {"#StdPrn {font-size:14pt;} #SmallPrn {font-size:6pt;}", 12, 14, 20, 14},
      {"#STDPrn {Name:Standard Print; font-size:0;}", 12, 15, 20, 10},
      {"   text-align:center; font-size:14pt; font-family:arial;", 14, 15, 20, 10},
      {"P {font-size:100%;}", 10, 15, 20, 10},
      {"P {font-size: 14pt;}", 14, 15, 20, 10},
      {"P {font-size:0pt;}", 12, 15, 20, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Reading r;
    TempDir dir;
    read_lines(r, dir, style_block({c.rule}));
    EXPECT_EQ(r.script.font_size, c.font);
    EXPECT_EQ(r.script.standard_print_size, c.standard);
    EXPECT_EQ(r.script.large_print_size, c.large);
    EXPECT_EQ(r.script.small_print_size, c.small);
  }
}

TEST(SamiHeaderReader, Margins) {
  struct Case {
    std::string rule;
    float left, right, bottom, top;
  };
  const Case cases[] = {
      {"P {margin-left:0pt;}", 8, 8, 8, 8},
      {"P {margin-left:xx;}", 8, 8, 8, 8},
      {"P {margin-left:100pt;}", 10, 8, 8, 8},
      {"P {margin-left:12pt;}", 12, 8, 8, 8},
      {"P {margin-left: 8pt;}", 8, 8, 8, 8},
      {"P {margin-left: 12pt;}", 12, 8, 8, 8},
      {"P {MARGIN-RIGHT:20pt; Margin-Bottom:3pt; margin-top:44pt;}", 8, 20, 3, 44},
      {"P {margin-top:5", 8, 8, 8, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Reading r;
    TempDir dir;
    read_lines(r, dir, style_block({c.rule}));
    EXPECT_EQ(r.script.margin_left, c.left);
    EXPECT_EQ(r.script.margin_right, c.right);
    EXPECT_EQ(r.script.margin_bottom, c.bottom);
    EXPECT_EQ(r.script.margin_top, c.top);
  }
}

TEST(SamiHeaderReader, ValuesAreCutVerbatimUpToTheSemicolon) {
  struct Case {
    std::string rule;
    std::string align, family, weight, colour;
  };
  const Case cases[] = {
      {"P {text-align:Left; font-family:\"Times New Roman\", serif; font-weight:Bold;}", "Left",
       "\"Times New Roman\", serif", "Bold", "white"},
      // A colour right after "{" or a background colour sets nothing.
      {"P {color:red; background-color:blue;}", "center", "arial", "normal", "white"},
      {"P {text-align:;}", "center", "arial", "normal", "white"},
      // A "}" ends a value too.
      {"P {text-align:right} P {font-family:Gulim} P {font-weight:bold} .X { color:red}", "right",
       "Gulim", "bold", "red"},
      // The value may be as long as the text-align window has room for:
      // p + 8 bytes (here 12), the blanks around it aside.
      {"P {text-align:  abcdefghijkl   ;}", "abcdefghijkl", "arial", "normal", "white"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Reading r;
    TempDir dir;
    read_lines(r, dir, style_block({c.rule}));
    EXPECT_EQ(r.script.text_align, c.align);
    EXPECT_EQ(r.script.font_family, c.family);
    EXPECT_EQ(r.script.font_weight, c.weight);
    EXPECT_EQ(r.script.text_color, c.colour);
  }
}

TEST(SamiHeaderReader, TitleAuthorAndCopyrightLines) {
  struct Case {
    std::string line;
    std::string title, author, copyright;
  };
  const Case cases[] = {
      {"<TITLE>My Film</TITLE>", "My Film", "Wrenfeather", "(c) 2000"},
      {"<title></title>", "Untitled", "Wrenfeather", "(c) 2000"},
      // The last 8 characters are dropped without being looked at.
      {"<TITLE>A</TITLE> ", "A<", "Wrenfeather", "(c) 2000"},
      {"  <title>Indented</title>", "Untitled", "Wrenfeather", "(c) 2000"},
      // Too short to hold both tags: an empty value.
      {"<title>", "Untitled", "Wrenfeather", "(c) 2000"},
      {"<title>ab", "Untitled", "Wrenfeather", "(c) 2000"},
      {"<author>Ann Lee</author>", "Untitled", "Ann Lee", "(c) 2000"},
      {"<Author></Author>", "Untitled", "Wrenfeather", "(c) 2000"},
      {"<author>", "Untitled", "Wrenfeather", "(c) 2000"},
      {"<copyright>(c) 1999 Studio</copyright>", "Untitled", "Wrenfeather", "(c) 1999 Studio"},
      {"<COPYRIGHT></COPYRIGHT>", "Untitled", "Wrenfeather", "(c) 2000"},
      {"<copyright>(c)", "Untitled", "Wrenfeather", "(c) 2000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reading r;
    TempDir dir;
    read_lines(r, dir, {"<SAMI>", "<HEAD>", c.line, "</HEAD>", "</SAMI>"});
    EXPECT_EQ(r.script.title, c.title);
    EXPECT_EQ(r.script.author, c.author);
    EXPECT_EQ(r.script.copyright, c.copyright);
  }
}

TEST(SamiHeaderReader, TheLastTagLineDecides) {
  Reading r;
  TempDir dir;
  read_lines(r, dir,
             {"<title>First</title>", "<author>Ann</author>", "<title>Second</title>",
              "<author></author>"});
  EXPECT_EQ(r.script.title, "Second");
  EXPECT_EQ(r.script.author, "Wrenfeather");
}

TEST(SamiHeaderReader, CommentBoundaries) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    float left, right, top;
  };
  const Case cases[] = {
      {"a one-line comment examines nothing",
       {"<BODY>", "<!-- P {margin-left:20pt; margin-right:30pt;} -->", "P {margin-top:40pt;}",
        "</BODY>"},
       8, 8, 8},
      {"the opening line is not examined, the closing line is",
       {"<!- P {margin-left:20pt;}", "P {margin-right:30pt;}", "P {margin-top:40pt;} ->",
        "P {margin-left:50pt;}"},
       8, 30, 40},
      {"a comment in the body makes style lines too",
       {"<BODY>", "<SYNC Start=1000><P Class=ENUSCC>Hi <!-- note", "margin-left:20pt;", "-->",
        "</BODY>"},
       20, 8, 8},
      {"a closed block leaves the next line to the main scan",
       {"<!--", "-->", "margin-left:20pt;"}, 8, 8, 8},
      {"other exclamation marks before the opening do not hide it",
       {"<BODY>", "<SYNC Start=1000><P Class=ENUSCC>Hi! <! <!x !<!--", "margin-left:20pt;", "-->",
        "</BODY>"},
       20, 8, 8},
      {"exclamation marks without the opening open nothing",
       {"<BODY>", "!<SYNC Start=1000><P>Hi!! <! !- <<!!-- -!", "margin-left:20pt;", "</BODY>"},
       8, 8, 8},
      // A line holding several captions is read as a line for each.
      {"an opening in a later caption of a line",
       {"<BODY>", "<SYNC Start=1>a!<SYNC Start=2>b <!-- note", "margin-left:20pt;", "-->", "</BODY>"},
       20, 8, 8},
      {"a block opened before a caption of its line", {"<BODY>x<!-- <SYNC Start=1>margin-right:30pt; -->"},
       8, 30, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reading r;
    TempDir dir;
    read_lines(r, dir, c.lines);
    EXPECT_EQ(r.script.margin_left, c.left);
    EXPECT_EQ(r.script.margin_right, c.right);
    EXPECT_EQ(r.script.margin_top, c.top);
  }
}

TEST(SamiHeaderReader, TagLinesInsideAStyleBlockAreNotMetadata) {
  Reading r;
  TempDir dir;
  read_lines(r, dir, {"<!--", "<title>Hidden</title>", "-->", "<author>Seen</author>"});
  EXPECT_EQ(r.script.title, "Untitled");
  EXPECT_EQ(r.script.author, "Seen");
}

TEST(SamiHeaderReader, UnclosedCommentReadsPastTheEnd) {
  Reading r;
  r.files.open_input(sami_fixture("unclosed_comment.smi"));
  expect_failure(failure::kReadPastEnd, [&] { read_sami_header(r.files, {}, r.script); });
}

// A value key whose value has no ";" or "}" after it (for text-align: a
// value longer than its window has room for) asks for a negative length.
TEST(SamiHeaderReader, ValueWithoutItsEndFails) {
  const char* const rules[] = {
      "   text-align:center",
      "P {text-align:abcdefghijklm;}",
      "P {font-family:arial",
      "P {font-weight: bold ",
      "P { color:red",
      ".KRCC {lang:ko-KR; Name:Korean",
      ".KRCC {lang:ko-KR",
      ".KRCC {lang:ko-KR; SAMIType:CC",
  };
  for (const char* rule : rules) {
    SCOPED_TRACE(rule);
    Reading r;
    TempDir dir;
    expect_failure(failure::kBadArgument, [&] { read_lines(r, dir, style_block({rule})); });
  }
}

TEST(SamiHeaderReader, ReadsTheOpenInputNeverANameAgain) {
  Reading r;
  expect_failure(failure::kBadFileName, [&] { read_sami_header(r.files, {}, r.script); });

  // The file is renamed and another takes its name while the run goes on:
  // the pass still reads the file that was opened.
  TempDir dir;
  write_file(dir / "movie.smi", crlf_lines({"<SAMI>", "<TITLE>First</TITLE>"}));
  r.files.open_input(dir / "movie.smi");
  std::filesystem::rename(dir / "movie.smi", dir / "old.smi");
  write_file(dir / "movie.smi", crlf_lines({"<SAMI>", "<TITLE>Second</TITLE>"}));
  read_sami_header(r.files, {}, r.script);
  EXPECT_EQ(r.script.title, "First");
}

}  // namespace
}  // namespace qs
