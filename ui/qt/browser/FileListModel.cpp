/*
 * Serves the file list's rows to Qt as a flat model, reading each row's display text from the list
 * on every call and giving every row the same indent.
 */
#include "ui/qt/browser/FileListModel.h"

#include "ui/qt/browser/ByteDisplay.h"
#include "ui/qt/browser/RowDelegate.h"

namespace qmel {

namespace {
constexpr int textIndent = 2;
}

FileListModel::FileListModel(FileList& list, QObject* parent) : QAbstractListModel(parent), list_(list) {}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(list_.rows().size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    // An index past the list's current end gets no data.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= list_.rows().size())
        return {};
    switch (role) {
    // No ToolTipRole: only the three buttons carry a hint.
    case Qt::DisplayRole: return displayText(list_.rows()[static_cast<std::size_t>(index.row())]);
    case IndentRole: return textIndent;
    default: return {};
    }
}

}  // namespace qmel
