/*
 * Draws a one-pixel dotted outline inside a rectangle and leaves the painter's state as it found
 * it.
 */
#include "ui/qt/browser/FocusCue.h"

#include <QPainter>

namespace qmel {

void drawFocusCue(QPainter& painter, const QRect& rect, const QColor& colour)
{
    painter.save();
    QPen pen(colour, 1, Qt::DotLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Shrunk by one so that the right and bottom edges fall inside the rectangle.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace qmel
