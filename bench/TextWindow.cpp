#include "bench/TextWindow.h"

#include <QPainter>

namespace qmel::bench {

namespace {

// The faces and sizes the program's window asks for.
QFont windowFace()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont fixedPitchFace()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    return font;
}

}  // namespace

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
