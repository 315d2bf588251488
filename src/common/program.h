#pragma once
/// The program's name and version, as its banner, its outputs and
/// --version show them.
#include <string_view>

namespace qs {

inline constexpr std::string_view kProgramBanner = "Quillshift VERSION 1.30";
inline constexpr std::string_view kProgramAuthorLine = "BY Wrenfeather 12/27/2000";
inline constexpr std::string_view kProgramVersionLine = "quillshift 1.30\n";

}  // namespace qs
