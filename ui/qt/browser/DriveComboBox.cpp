#include "ui/qt/browser/DriveComboBox.h"

#include "ui/FailureReport.h"
#include "ui/browser/RowText.h"
#include "ui/qt/browser/BrowserIcons.h"
#include "ui/qt/browser/ByteDisplay.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QPointer>
#include <QSignalBlocker>

namespace qmel {

DriveComboBox::DriveComboBox(DriveBox& driveBox, QWidget* parent) : QComboBox(parent), driveBox_(driveBox)
{
    setIconSize(QSize(16, 16));
    // The rules may outlive this control.
    QPointer<DriveComboBox> self(this);
    driveBox_.setObservers({
        {},
        [self] { if (self) self->showRows(); },
        [self] { if (self) self->showSelection(); },
    });
    connect(this, &QComboBox::activated, this, &DriveComboBox::chosen);
    showRows();
}

void DriveComboBox::showRows()
{
    const QSignalBlocker blocker(this);
    clear();
    for (const DriveRow& row : driveBox_.rows()) {
        addItem(volumeIcon(row.kind), displayText(row.text));
        setItemData(count() - 1, displayText(row.spokenText), Qt::AccessibleTextRole);
        setItemData(count() - 1, QString::fromUtf8(volumeKindText(row.kind)), Qt::AccessibleDescriptionRole);
    }
    showSelection();
}

void DriveComboBox::showSelection()
{
    const QSignalBlocker blocker(this);
    const auto selected = driveBox_.selectedRow();
    setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
    // A screen reader hears the new drive as the row of the box's list, as
    // when the list is open; Qt tells it of a closed box's change only as a
    // new name, which a combo box has not.
    if (currentIndex() != shownRow_ && currentIndex() >= 0 && hasFocus() && !view()->isVisible() &&
        QAccessible::isActive()) {
        QAccessibleEvent said(view(), QAccessible::Focus);
        said.setChild(currentIndex());
        QAccessible::updateAccessibility(&said);
    }
    shownRow_ = currentIndex();
}

void DriveComboBox::chosen(int index)
{
    if (index >= 0)
        reportFailures([&] { driveBox_.choose(static_cast<std::size_t>(index)); });
    showSelection();
}

}  // namespace qmel
