#pragma once
/// JACOsub (".js"): recognised as input and refused; written as output.
#include <string_view>

#include "formats/format_table.h"

namespace qs {

/// The content test: a line that begins with "#".
bool recognises_jacosub(std::string_view lowered_line);

/// JACOsub output: one file, staged as "<stem>.sm0".
inline constexpr OutputFileName kJacosubOutputFiles[] = {{".sm0", ".js", true}};

void write_jacosub_header(const OutputJob& job);
bool write_jacosub_cue(const OutputJob& job, const Cue& cue);
void write_jacosub_trailer(const OutputJob& job);

}  // namespace qs
