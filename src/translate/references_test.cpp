#include "translate/references.h"

#include <gtest/gtest.h>

#include <string>

namespace qs {
namespace {

struct ReferenceCase {
  std::string in;
  std::string utf8;    // decoded for a UTF-8 script
  std::string legacy;  // decoded for a script in an 8-bit code page
};

TEST(decode_references, markup_references_always_others_only_for_utf8) {
  const ReferenceCase cases[] = {
      {"Tom &amp; Jerry", "Tom & Jerry", "Tom & Jerry"},
      {"&quot;Hi&quot; &lt;b&gt; it&apos;s", "\"Hi\" <b> it's", "\"Hi\" <b> it's"},
      {"&#201;t&eacute;", "\xc3\x89t\xc3\xa9", "&#201;t&eacute;"},
      {"&#xC9;&#Xc9;&#00201;", "\xc3\x89\xc3\x89\xc3\x89", "&#xC9;&#Xc9;&#00201;"},
      {"&copy; &hellip; &euro; &thetasym; &AElig;",
       "\xc2\xa9 \xe2\x80\xa6 \xe2\x82\xac \xcf\x91 \xc3\x86", "&copy; &hellip; &euro; &thetasym; &AElig;"},
      {"&#128512;&#x1F600;&#x10FFFF;", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
       "&#128512;&#x1F600;&#x10FFFF;"},
      // Names in HTML's letter case only.
      {"&Eacute;&eacute;&EACUTE;&AMP;&Amp;", "\xc3\x89\xc3\xa9&EACUTE;&AMP;&Amp;",
       "&Eacute;&eacute;&EACUTE;&AMP;&Amp;"},
      // &nbsp; is never decoded.
      {"a&nbsp;b", "a&nbsp;b", "a&nbsp;b"},
      // Unknown, unfinished and malformed references stay as written.
      {"&bogus; &amp &#; &#x; &#12a; & ; &;", "&bogus; &amp &#; &#x; &#12a; & ; &;",
       "&bogus; &amp &#; &#x; &#12a; & ; &;"},
      {"&thetasyms; &#", "&thetasyms; &#", "&thetasyms; &#"},
      // Numbers that name no character, and line ends.
      {"&#0;&#xD800;&#xDFFF;&#x110000;&#99999999999999999999;&#10;&#13;&#xA;",
       "&#0;&#xD800;&#xDFFF;&#x110000;&#99999999999999999999;&#10;&#13;&#xA;",
       "&#0;&#xD800;&#xDFFF;&#x110000;&#99999999999999999999;&#10;&#13;&#xA;"},
      // One pass: a decoded "&" does not begin another reference.
      {"&amp;quot; &&amp;", "&quot; &&", "&quot; &&"},
      {"&amp;#201;&#38;eacute;", "&#201;&eacute;", "&#201;&#38;eacute;"},
      {"no references", "no references", "no references"},
      {"", "", ""},
  };
  for (const ReferenceCase& c : cases) {
    SCOPED_TRACE(c.in);
    for (const TargetMarkup target : {TargetMarkup::kSsa, TargetMarkup::kPlain}) {
      Text utf8 = c.in;
      decode_references(utf8, target, true);
      EXPECT_EQ(c.utf8, utf8);
      Text legacy = c.in;
      decode_references(legacy, target, false);
      EXPECT_EQ(c.legacy, legacy);
    }
  }
}

// "~" is JACOsub's hard space: a decoded tilde is written "\~" there.
TEST(decode_references, a_tilde_in_plain_text_is_escaped) {
  Text ssa = "a&#126;b&#x7E;";
  decode_references(ssa, TargetMarkup::kSsa, true);
  EXPECT_EQ("a~b~", ssa);
  Text plain = "a&#126;b&#x7E;";
  decode_references(plain, TargetMarkup::kPlain, true);
  EXPECT_EQ("a\\~b\\~", plain);
}

// Code points at the edges of the UTF-8 lengths, and names from all three
// of HTML 4's sets (Latin-1, symbols, special), the first and last of the
// table and those whose character HTML 5 changed (&lang;, &rang;).
TEST(decode_references, numbers_and_names_in_utf8) {
  const std::pair<const char*, const char*> cases[] = {
      {"&#1;", "\x01"},           {"&#127;", "\x7f"},         {"&#128;", "\xc2\x80"},
      {"&#x7FF;", "\xdf\xbf"},    {"&#x800;", "\xe0\xa0\x80"}, {"&#xD7FF;", "\xed\x9f\xbf"},
      {"&#xE000;", "\xee\x80\x80"}, {"&#xFFFF;", "\xef\xbf\xbf"}, {"&#x10000;", "\xf0\x90\x80\x80"},
      {"&AElig;", "\xc3\x86"},     {"&zwnj;", "\xe2\x80\x8c"}, {"&yuml;", "\xc3\xbf"},
      {"&Yuml;", "\xc5\xb8"},      {"&iexcl;", "\xc2\xa1"},     {"&frac12;", "\xc2\xbd"},
      {"&alefsym;", "\xe2\x84\xb5"}, {"&upsih;", "\xcf\x92"}, {"&lang;", "\xe2\x8c\xa9"},
      {"&rang;", "\xe2\x8c\xaa"}, {"&spades;", "\xe2\x99\xa0"}, {"&OElig;", "\xc5\x92"},
      {"&lsaquo;", "\xe2\x80\xb9"}, {"&tilde;", "\xcb\x9c"},  {"&sup2;", "\xc2\xb2"},
  };
  for (const auto& [reference, bytes] : cases) {
    SCOPED_TRACE(reference);
    Text text = reference;
    decode_references(text, TargetMarkup::kSsa, true);
    EXPECT_EQ(bytes, text);
  }
}

}  // namespace
}  // namespace qs
