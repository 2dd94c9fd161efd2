#pragma once

namespace qmel {

// The application's title: the failure boxes' caption.
inline constexpr const char* ApplicationTitle = "QMel v1.2";

}  // namespace qmel
