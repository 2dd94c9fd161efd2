#include "ui/qt/BorderDragUndo.h"

namespace qmel {

// The frame's own style offers no border drag: nothing to put back.
BorderDragUndo::BorderDragUndo(QWidget& window, QSize designedSize) : window_(window), designedSize_(designedSize) {}

void BorderDragUndo::remember() {}

bool BorderDragUndo::undo() { return false; }

}  // namespace qmel
