#pragma once

// A message box's frame: a title bar with the close button only. The window
// flags ask every window manager that reads them; window managers that
// offer minimize on every dialog whatever the hints (openbox, whose
// minimize also hides the box's main window) are asked in their own terms.

class QWidget;

namespace qmel {

// Call once the box's flags are set and before it is shown; creates its
// native window.
void offerNeitherMinimizeNorMaximize(QWidget& box);

}  // namespace qmel
