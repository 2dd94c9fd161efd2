#include "ui/qt/GroupBox.h"

#include <QPainter>

namespace qmel {

GroupBox::GroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

int GroupBox::frameTop() const
{
    // Half the text height less one: 5 for 13-pixel text.
    return fontMetrics().height() / 2 - 1;
}

void GroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int top = frameTop();
    const QRect shadow(0, top, width() - 1, height() - top - 1);
    // Etched: a light rectangle one pixel right and down, the shadow over it.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(shadow.translated(1, 1).adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(shadow.adjusted(0, 0, -1, -1));

    const QString caption = title();
    if (caption.isEmpty())
        return;
    const QFontMetrics metrics = fontMetrics();
    const QRect captionRect(captionLeft, 0, metrics.horizontalAdvance(caption), metrics.height());
    painter.fillRect(captionRect, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
}

}  // namespace qmel
