/*
 * Presents DirectoryList's rows to Qt as a flat list model. Text, description, icon and indent are
 * read straight from the list on each request, and the rules bracket their changes with a model
 * reset.
 */
#include "ui/qt/browser/DirectoryListModel.h"

#include "ui/browser/RowText.h"

#include "ui/qt/browser/BrowserIcons.h"
#include "ui/qt/browser/ByteDisplay.h"
#include "ui/qt/browser/RowDelegate.h"

namespace qmel {

// The three icons are made once, in DirectoryRowKind order, so data can pick one by the row's
// kind.
DirectoryListModel::DirectoryListModel(DirectoryList& list, QObject* parent)
    : QAbstractListModel(parent),
      list_(list),
      icons_{directoryRowIcon(DirectoryRowKind::Ancestor), directoryRowIcon(DirectoryRowKind::Current),
             directoryRowIcon(DirectoryRowKind::Subdirectory)}
{
}

int DirectoryListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : static_cast<int>(list_.rows().size());
}

QVariant DirectoryListModel::data(const QModelIndex& index, int role) const
{
    // A row past the list's current rows gets no data.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= list_.rows().size())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const DirectoryRow& entry = list_.rows()[row];
    switch (role) {
    // No ToolTipRole: only the three buttons carry a hint.
    case Qt::DisplayRole:
        return displayText(directoryRowText(list_, row));
    case Qt::AccessibleDescriptionRole: return QString::fromStdString(directoryRowDescription(list_, row));
    case Qt::DecorationRole: return icons_[static_cast<std::size_t>(entry.kind)];
    case IndentRole: return list_.glyphX(row);
    default: return {};
    }
}

}  // namespace qmel
