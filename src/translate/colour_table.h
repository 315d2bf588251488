#pragma once
/// The colour name table behind `convert_colour`, for the tests that set
/// the lookup beside a plain search of it.
#include <span>
#include <string_view>

namespace qs {

/// Every entry as the bracketed text "[NAME]name[HTML]RRGGBB[!]", in the
/// order in which they are looked at.
std::span<const std::string_view> colour_table_entries();

}  // namespace qs
