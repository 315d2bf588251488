#pragma once
/// A stop of the program's own that is not a failure: the driver ends the
/// run with `status`, after printing `message` (if any) on standard error.
#include <string>

namespace qs {

struct Stop {
  int status;
  std::string message;
};

}  // namespace qs
