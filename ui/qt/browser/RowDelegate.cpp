/*
 * Paints a row in layers: first the style's item background, then an optional icon at the model's
 * indent, centred vertically, then the text, elided to fit and in the selected or normal colour,
 * and last a dotted cue on the focused row. Every row reports one fixed height.
 */
#include "ui/qt/browser/RowDelegate.h"

#include "ui/browser/RowGeometry.h"
#include "ui/qt/browser/FocusCue.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace qmel {

namespace {
constexpr int glyphSize = GlyphWidth;
constexpr int glyphToText = GlyphToText;
}  // namespace

RowDelegate::RowDelegate(int rowHeight, QObject* parent) : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

    const QRect row = item.rect;
    int x = row.left() + index.data(IndentRole).toInt();
    if (!item.icon.isNull()) {
        // Centred vertically: if glyphSize is 16, a 20-pixel row puts the glyph's top 2 pixels
        // below the row's top.
        const QRect glyph(x, row.top() + (row.height() - glyphSize) / 2, glyphSize, glyphSize);
        item.icon.paint(painter, glyph);
        x += glyphSize + glyphToText;
    }
    const bool selected = item.state & QStyle::State_Selected;
    painter->save();
    painter->setPen(item.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
    // Clamped at zero, so a row narrower than its indent and glyph elides its text to nothing
    // instead of getting a negative width.
    const QRect textArea(x, row.top(), std::max(0, row.right() - x), row.height());
    const QString text = item.fontMetrics.elidedText(item.text, Qt::ElideRight, textArea.width());
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
    // The cue takes the text colour, so it still shows on the highlight of a selected row.
    if (item.state & QStyle::State_HasFocus)
        drawFocusCue(*painter, row, item.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The width does not matter in a list that never scrolls sideways.
    return QSize(option.rect.width(), rowHeight_);
}

}  // namespace qmel
