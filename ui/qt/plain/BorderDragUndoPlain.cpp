#include "ui/qt/BorderDragUndo.h"

namespace qmel {

// No window system here can say where the window stands: the caller undoes
// a dragged size alone.
BorderDragUndo::BorderDragUndo(QWidget& window, QSize designedSize) : window_(window), designedSize_(designedSize) {}

bool BorderDragUndo::isPlacementNotice(const QByteArray&, const void*) const { return false; }

bool BorderDragUndo::settle() { return false; }

}  // namespace qmel
