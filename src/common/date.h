#pragma once
#include "common/text.h"

namespace qs {
/// Today's date from the system clock as mm-dd-yyyy.
Text today_text();
}  // namespace qs
