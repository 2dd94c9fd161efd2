#include "ui/qt/BorderDragUndo.h"

namespace qmel {

// The frame's own style offers no border drag: nothing to put back.
BorderDragUndo::BorderDragUndo(QWidget& window, QSize designedSize) : window_(window), designedSize_(designedSize) {}

bool BorderDragUndo::isPlacementNotice(const QByteArray&, const void*) const { return false; }

bool BorderDragUndo::settle() { return false; }

}  // namespace qmel
