#pragma once

namespace qmel {

// A button's hint wakes after the pointer has rested on it this long and
// hides again after the second figure.
inline constexpr int HintWakeUpMs = 500;
inline constexpr int HintDurationMs = 2500;

}  // namespace qmel
