#include "ui/qt/Accessibility.h"

#include "ui/qt/AboutPicture.h"
#include "ui/qt/QMel_Source.h"
#include "ui/qt/StatusBar.h"
#include "ui/qt/browser/DriveComboBox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QPointer>

namespace qmel {

namespace {

// One panel of the status bar. It is no widget of its own, so it is an
// interface without an object; its text is both its name and its text, so
// that a reader finds it either way.
class StatusPanelAccessible : public QAccessibleInterface, public QAccessibleTextInterface {
public:
    StatusPanelAccessible(StatusBar* bar, int index) : bar_(bar), index_(index) {}

    bool isValid() const override { return !bar_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name || kind == QAccessible::Value ? panel() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!bar_)
            return {};
        const QRect area = bar_->panelRect(index_);
        return {bar_->mapToGlobal(area.topLeft()), area.size()};
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !bar_ || !bar_->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
    }

    // The text, read only, without a caret or a selection.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return panel().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(panel().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QString panel() const { return bar_ ? bar_->panelText(index_) : QString(); }

    QPointer<StatusBar> bar_;
    int index_;
};

// The status bar with its two panels as children. The panels' interfaces
// are registered with Qt for their ids and go with the bar's.
class StatusBarAccessible : public QAccessibleWidget {
public:
    explicit StatusBarAccessible(StatusBar* bar) : QAccessibleWidget(bar, QAccessible::StatusBar)
    {
        for (int index = 0; index < 2; ++index) {
            panels_[index] = new StatusPanelAccessible(bar, index);
            ids_[index] = QAccessible::registerAccessibleInterface(panels_[index]);
        }
    }
    ~StatusBarAccessible() override
    {
        for (QAccessible::Id id : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return 2; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 || index == 1 ? panels_[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child == panels_[0] ? 0 : child == panels_[1] ? 1 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (auto* panel : panels_) {
            if (panel->rect().contains(x, y))
                return panel;
        }
        return nullptr;
    }

private:
    StatusPanelAccessible* panels_[2] = {};
    QAccessible::Id ids_[2] = {};
};

// Qt names a combo box on Linux by its current row alone. This one is named
// as the drive box and gives its current row as its value; its child is the
// drop-down list, opened by Press or ShowMenu.
class DriveBoxAccessible : public QAccessibleWidget {
public:
    explicit DriveBoxAccessible(DriveComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction()) {
            if (box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    DriveComboBox* box() const { return static_cast<DriveComboBox*>(widget()); }
};

template <class Widget>
bool is(const QString& className)
{
    return className == QLatin1String(Widget::staticMetaObject.className());
}

QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // The main window is a frame, not an anonymous filler.
    if (is<TQMel_V1_by_Tavik>(className))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (is<StatusBar>(className))
        return new StatusBarAccessible(static_cast<StatusBar*>(widget));
    if (is<AboutPicture>(className))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (is<DriveComboBox>(className))
        return new DriveBoxAccessible(static_cast<DriveComboBox*>(widget));
    return nullptr;
}

}  // namespace

void installAccessibility() { QAccessible::installFactory(&interfaceFor); }

}  // namespace qmel
