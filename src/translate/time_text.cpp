// Placeholder: being written.
#include "translate/translate.h"
namespace qs {
void format_time_text(ConversionState& state) { state.time_text = "0:00:00.00"; }
}  // namespace qs
