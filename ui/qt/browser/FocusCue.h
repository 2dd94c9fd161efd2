#pragma once

// The dotted rectangle that marks the focused row of a list, drawn the same
// whatever the style, so that Tab visibly reaches the list.

#include <QColor>
#include <QRect>

class QPainter;

namespace qmel {

void drawFocusCue(QPainter& painter, const QRect& rect, const QColor& colour);

}  // namespace qmel
