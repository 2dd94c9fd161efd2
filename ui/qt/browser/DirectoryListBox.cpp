/*
 * Shows the directory list's rules as a list view. The base view reads the selection, moves it and
 * opens rows through callbacks into DirectoryList, and a model built here supplies the rows.
 */
#include "ui/qt/browser/DirectoryListBox.h"

#include "ui/FailureReport.h"
#include "ui/browser/ListKeys.h"
#include "ui/qt/browser/DirectoryListModel.h"

#include <QKeyEvent>

namespace qmel {

DirectoryListBox::DirectoryListBox(DirectoryList& list, QWidget* parent)
    : RuleListView(rowHeight,
                   {[&list] { return list.selectedRow(); }, [&list](std::size_t row) { list.moveSelection(row); },
                    [&list](std::size_t row) { list.openRow(row); },
                    {}},
                   parent),
      list_(list), model_(new DirectoryListModel(list, this))
{
    setModel(model_);
    setIconSize(QSize(16, 16));
    // The rules tell the model around each row change, so the view resets along with them.
    list_.setObservers(observersFor(model_));
    followSelection();
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter goes to the list's key rules instead of the base view, under the failure report,
        // and is accepted so it goes no further.
        reportFailures([&] { directoryListKeyPress(list_, EnterKey); });
        event->accept();
        return;
    }
    RuleListView::keyPressEvent(event);
}

}  // namespace qmel
