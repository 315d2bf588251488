/*
 * Resets the attempt count, output format and prompt answers; other fields stay.
 */
#include "driver/conversion_state.h"

namespace qs {

void set_defaults(ConversionState& state) {
  state.open_attempt = 0;
  state.output_format = FormatCode::kUnknown;
  state.settings = Settings{};
}

}  // namespace qs
