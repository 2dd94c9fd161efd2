#include "ui/qt/browser/RuleListView.h"

#include "ui/FailureReport.h"
#include "ui/qt/browser/FocusCue.h"
#include "ui/qt/browser/RowDelegate.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

namespace qmel {

RuleListView::RuleListView(int rowHeight, Rules rules, QWidget* parent)
    : QListView(parent), rules_(std::move(rules)), rowHeight_(rowHeight)
{
    setItemDelegate(new RowDelegate(rowHeight, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void RuleListView::followSelection()
{
    // Selection, not the current row: the view makes the first row current
    // when it gets the focus, which selects nothing.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &RuleListView::selectionMoved);
    // Qt delivers press, release and double-click: the press has moved the
    // selection, the double-click acts once.
    connect(this, &QAbstractItemView::doubleClicked, this, &RuleListView::doubleClickedRow);
    showSelection();
}

void RuleListView::showSelection()
{
    showingSelection_ = true;
    if (const auto selected = rules_.selectedRow()) {
        const QModelIndex index = model()->index(static_cast<int>(*selected), 0);
        // Scroll only to a row the view did not choose itself. A press leaves
        // a partly visible row where it is, so that the second click of a
        // double-click lands on the same row; keys have scrolled already.
        const bool chosenByTheView = currentIndex() == index;
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        if (!chosenByTheView)
            scrollTo(index);
    } else {
        selectionModel()->clear();
    }
    showingSelection_ = false;
}

void RuleListView::selectionMoved()
{
    if (showingSelection_)
        return;
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        const auto row = static_cast<std::size_t>(selected.first().row());
        reportFailures([&] { rules_.moveSelection(row); });
    }
    // A deselecting Ctrl+click, or anything the rules refused, is put right.
    showSelection();
}

void RuleListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    // Away from every row the view reports nothing; the rules may still act.
    if (event->button() == Qt::LeftButton && rules_.doubleClickAway &&
        !indexAt(event->position().toPoint()).isValid())
        reportFailures([&] { rules_.doubleClickAway(); });
}

void RuleListView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // A screen reader says the row the focus lands on, as in any list, once
    // it has said the list: Qt tells it of the list after this handler.
    QPointer<RuleListView> self(this);
    QMetaObject::invokeMethod(
        this, [self] { if (self && self->hasFocus()) self->reportFocusedRow(); }, Qt::QueuedConnection);
}

void RuleListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Qt 6.4's list view reports its new current row as focused even where
    // the focus is elsewhere (the directory list follows a new drive), and
    // a screen reader then reads the row and the list: only the focused
    // list says its row.
    if (hasFocus())
        QListView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void RuleListView::reportFocusedRow()
{
    const QModelIndex current = currentIndex();
    if (!QAccessible::isActive() || !current.isValid())
        return;
    QAccessibleEvent focused(this, QAccessible::Focus);
    focused.setChild(current.row());
    QAccessible::updateAccessibility(&focused);
}

void RuleListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // A focused empty list has no row to mark: mark where the first would be.
    if (hasFocus() && model() && model()->rowCount() == 0) {
        QPainter painter(viewport());
        drawFocusCue(painter, QRect(0, 0, viewport()->width(), rowHeight_), palette().color(QPalette::Text));
    }
}

void RuleListView::doubleClickedRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const auto row = static_cast<std::size_t>(index.row());
    reportFailures([&] { rules_.doubleClick(row); });
    showSelection();
}

}  // namespace qmel
