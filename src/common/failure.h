#pragma once
/// The one failure of the program: every file, console or text operation
/// that cannot complete throws a Failure carrying its failure number.
/// Only the driver catches it (driver/error_trap).
#include <exception>

namespace qs {

/// Failure numbers used by the program.
namespace failure {
inline constexpr int kBadArgument = 5;       // text operation out of range
inline constexpr int kOutOfMemory = 7;
inline constexpr int kOutOfTextStorage = 14;
inline constexpr int kBadFileName = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIo = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kReadPastEnd = 62;
inline constexpr int kBadName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kAccessRefused = 70;
inline constexpr int kPathAccess = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace failure

class Failure : public std::exception {
 public:
  explicit Failure(int number) : number_(number) {}
  int number() const noexcept { return number_; }
  const char* what() const noexcept override { return "failure"; }

 private:
  int number_;
};

}  // namespace qs
