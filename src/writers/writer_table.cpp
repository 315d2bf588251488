/*
 * Finds the header, cue, trailer and translation functions of an output format code in a constant
 * table.
 */
#include "writers/writer_table.h"

#include "translate/translate.h"
#include "writers/writers.h"

namespace qs {

namespace {

// Each row ends with the translation its cue writer makes first; SSA and JACOsub share one.
constexpr Writer kWriters[] = {
    {format::kSami, write_sami_header, write_sami_cue, write_sami_trailer, translate_sami_cue},
    {format::kRealText, write_smil_and_realtext_headers, write_realtext_cue,
     write_realtext_trailer, translate_realtext_cue},
    {format::kSsa, write_ssa_header, write_ssa_cue, write_ssa_trailer, translate_caption_markup},
    {format::kJacosub, write_jacosub_header, write_jacosub_cue, write_jacosub_trailer,
     translate_caption_markup},
};

}  // namespace

const Writer* writer_for(float output_format) {
  for (const Writer& writer : kWriters) {
    // The float codes must be exactly equal; the pointer stays valid because the table has static
    // storage.
    if (writer.format == output_format) return &writer;
  }
  return nullptr;
}

}  // namespace qs
