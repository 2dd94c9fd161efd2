#pragma once

// The main window's frame offers maximize and restore but no border drag.
// Window systems that take the two apart (the Motif hints on X11) are told
// so; the window itself undoes any other change of its normal size.

class QWidget;

namespace qmel {

// Call once the window's flags are set; creates its native window.
void offerMaximizeWithoutBorderDrag(QWidget& window);

}  // namespace qmel
