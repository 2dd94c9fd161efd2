/*
 * Draws a window of the given fixed size, with one line in the widget's window face and a second
 * line in the fixed-pitch face, so both faces get rendered.
 */
#include "bench/TextWindow.h"

#include "bench/WindowFaces.h"

#include <QPainter>

namespace qmel::bench {

TextWindow::TextWindow(int width, int height) : fixedPitch_(fixedPitchFace())
{
    setFont(windowFace());
    setFixedSize(width, height);
}

void TextWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawText(8, 20, QStringLiteral("Super Mario Land.gb"));
    painter.setFont(fixedPitch_);
    painter.drawText(8, 40, QStringLiteral("QMel v1.2 by Tavik"));
}

}  // namespace qmel::bench
