#pragma once
/// Character references of SAMI captions (&amp;, &#201;, &eacute;, ...)
/// decoded for the outputs that write plain text: SSA and JACOsub show a
/// reference as it is written, where a SAMI player shows its character.
#include "common/text.h"
#include "translate/translate.h"

namespace qs {

/// Decodes the character references of `text`, a caption already
/// translated into `target` (SSA or plain text), in one pass from the left;
/// a decoded character is never read again as part of a reference.
///
/// &amp; &lt; &gt; &quot; and &apos; always become their characters. The
/// other named references of HTML 4 (&eacute;, &copy;, &hellip;, ...) and
/// numeric ones (&#201;, &#xC9;) become their characters in UTF-8 only when
/// `utf8_text`: the caption's other bytes are then UTF-8 as well. Left as
/// written: &nbsp; (the mark of a caption that blanks the screen, dropped
/// before this), names in another letter case than HTML's, unknown names,
/// references without their ";", and numbers naming no character (0, a
/// surrogate, past 10FFFF) or a line end (CR, LF), which would end the
/// output's line. For plain text (JACOsub), where "~" is a hard space, a
/// decoded "~" is written "\~". The text never grows: every reference is
/// longer than what it becomes.
void decode_references(Text& text, TargetMarkup target, bool utf8_text);

}  // namespace qs
