#pragma once

// What assistive technology (AT-SPI on Linux) learns of the window beyond
// what Qt tells by itself: the window as a frame, the status bar's two
// panels with their texts, the About picture as an image, the drive box
// with a name of its own besides its current row.

namespace qmel {

// Once, before the window is built.
void installAccessibility();

}  // namespace qmel
