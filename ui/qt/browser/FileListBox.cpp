/*
 * Wires a FileList to a RuleListView: the list's selection and click calls become the view's
 * rules, and a FileListModel reads its rows.
 */
#include "ui/qt/browser/FileListBox.h"

#include "ui/qt/browser/FileListModel.h"

namespace qmel {

FileListBox::FileListBox(FileList& list, QWidget* parent)
    : RuleListView(rowHeight,
                   {[&list] { return list.selectedRow(); }, [&list](std::size_t row) { list.select(row); },
                    [&list](std::size_t row) { list.doubleClick(row); },
                    [&list] { list.doubleClickAwayFromRows(); }},
                   parent),
      model_(new FileListModel(list, this))
{
    setModel(model_);
    // This comes after setModel, as observersFor needs; followSelection then shows the list's
    // current selection.
    list.setObservers(observersFor(model_));
    followSelection();
}

}  // namespace qmel
