// Placeholder: being written.
#include "common/number.h"

#include <cstdlib>
#include <string>

namespace qs {
Text number_text(float value) { return std::to_string(value); }
Text number_text_bare(float value) { return (value >= 0 ? " " : "") + number_text(value); }
float read_number(std::string_view text) { return std::strtof(Text(text).c_str(), nullptr); }
bool is_number_answer(std::string_view) { return true; }
}  // namespace qs
