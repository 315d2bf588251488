#pragma once
// The passes a conversion makes over one input of a format whose cues come
// as SAMI captions' markup (SubRip, WebVTT), read through its row of the
// format table, with the cues each pass hands on.
#include <ostream>
#include <string>
#include <vector>

#include "formats/format_table.h"
#include "formats/script.h"

namespace qs::testing {

/// A cue as a pass hands it on, copied.
struct Handed {
  float start;
  float end;
  std::string text;
  bool operator==(const Handed&) const = default;
};

void PrintTo(const Handed& cue, std::ostream* out);

/// Keeps the cues a pass hands on. Each is checked as such a reader hands
/// it on: its end given, its text in the markup of SAMI captions, no
/// failure waiting at its end.
class Recorder final : public CueSink {
 public:
  void put(const Cue& cue) override;
  std::vector<Handed> cues;
};

/// Every pass over one file, as a conversion makes them.
struct Read {
  ScriptInfo script;
  std::vector<Handed> cues;
  std::vector<Handed> times;
  bool shows_text = false;
};

/// Writes `bytes` to a file of the format's extension and reads it through
/// the format's row: the header, the cue stream, the times pass and
/// whether it shows text, with no reading setting. Checks that the times
/// pass hands on the stream's cues, in its order, without text.
Read read_passes(FormatCode format, const std::string& bytes);

/// A real-shaped file of the fixtures and what its passes find.
struct WholeFile {
  const char* name;  // below tests/fixtures
  std::size_t cues;
  bool in_sequence;
  float last_end;
};

/// Reads the fixture and checks what its passes find: as many cues as
/// told, each with text, the order and latest end the header found, text
/// shown. The read, for checks of the format's own.
Read expect_read_whole(FormatCode format, const WholeFile& file);

/// Checks that the header pass left the script's information as a
/// script's header would give it, at its defaults: such a file has none.
void expect_default_information(const ScriptInfo& script);

}  // namespace qs::testing
