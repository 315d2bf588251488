#pragma once
/// The numbered channels of a conversion: the input and the two outputs.
namespace qs::channel {

/// The input script, opened afresh by each reading pass.
inline constexpr int kInput = 1;
/// The staged output; for RealText output, the SMIL presentation.
inline constexpr int kOutput = 2;
/// The RealText captions, staged like the presentation.
inline constexpr int kRealText = 3;

}  // namespace qs::channel
