#pragma once
/// SAMI (Microsoft Synchronized Accessible Media Interchange, ".smi"): its
/// reader and its writer.
#include <string_view>

#include "formats/format_table.h"

namespace qs {

/// The content test: a line holding "<sami>".
bool recognises_sami(std::string_view lowered_line);

/// Reads the title, author, copyright and the style sheet.
void read_sami_header(Files& files, ScriptInfo& script);
/// The pre-pass: `last_caption_start` = the start of the last caption
/// before the body end.
void read_sami_length(Files& files, ScriptInfo& script);
/// The caption stream: hands each SYNC caption on as one cue.
void read_sami_captions(Files& files, CueSink& sink);

void write_sami_header(const OutputJob& job);
void write_sami_cue(const OutputJob& job, const Cue& cue);
void write_sami_trailer(const OutputJob& job);

}  // namespace qs
