#include "ui/qt/Accessibility.h"

#include "ui/FormDescription.h"
#include "ui/qt/AboutPicture.h"
#include "ui/qt/GroupBox.h"
#include "ui/qt/QMel_Source.h"
#include "ui/qt/StatusBar.h"
#include "ui/qt/TextUnitsAccessible.h"
#include "ui/qt/browser/DriveComboBox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <memory>

namespace qmel {

namespace {

// One panel of the status bar. It is no widget of its own, so it is an
// interface without an object; its text is both its name and its text, so
// that a reader finds it either way.
//
// The same, as a notice, announces panel 1's text: Orca and other readers
// present a notification when it is shown, where they pass over a label's
// new text. It takes no place on the screen, so that reading the status
// bar reads the panel alone.
class StatusPanelAccessible : public QAccessibleInterface, public ReadOnlyTextAccessible {
public:
    StatusPanelAccessible(StatusBar* bar, int index, QAccessible::Role role = QAccessible::StaticText)
        : bar_(bar), index_(index), role_(role)
    {
    }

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
        if (!bar_ || isNotice())
            return {};
        const QRect area = bar_->panelRect(index_);
        return {bar_->mapToGlobal(area.topLeft()), area.size()};
    }
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !bar_ || !bar_->isVisible() || isNotice();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface && !isNotice() ? static_cast<QAccessibleTextInterface*>(this)
                                                                 : nullptr;
    }

protected:
    QString readOnlyText() const override { return panel(); }

private:
    QString panel() const { return bar_ ? bar_->panelText(index_) : QString(); }
    bool isNotice() const { return role_ == QAccessible::Notification; }

    QPointer<StatusBar> bar_;
    int index_;
    QAccessible::Role role_;
};

// The status bar with its two panels and the notice as children. Their
// interfaces are registered with Qt for their ids and go with the bar's.
class StatusBarAccessible : public QAccessibleWidget {
public:
    explicit StatusBarAccessible(StatusBar* bar) : QAccessibleWidget(bar, QAccessible::StatusBar)
    {
        for (int index = 0; index < 2; ++index)
            panels_[index] = new StatusPanelAccessible(bar, index);
        panels_[StatusBar::StatusNoticeIndex] = new StatusPanelAccessible(bar, 1, QAccessible::Notification);
        for (int index = 0; index < ChildCount; ++index)
            ids_[index] = QAccessible::registerAccessibleInterface(panels_[index]);
    }
    ~StatusBarAccessible() override
    {
        for (QAccessible::Id id : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return ChildCount; }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < ChildCount ? panels_[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int index = 0; index < ChildCount; ++index) {
            if (child == panels_[index])
                return index;
        }
        return -1;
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
    static constexpr int ChildCount = StatusBar::StatusNoticeIndex + 1;

    StatusPanelAccessible* panels_[ChildCount] = {};
    QAccessible::Id ids_[ChildCount] = {};
};

// Qt names a combo box on Linux by its current row alone. This one is named
// as the drive box and gives its current row as its value and as its text,
// where a screen reader reads the value of a combo box (Qt 6.4's list offers
// no selection to read it from); its child is the drop-down list, opened by
// Press or ShowMenu.
class DriveBoxAccessible : public QAccessibleWidget, public ReadOnlyTextAccessible {
public:
    explicit DriveBoxAccessible(DriveComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        // The row as it is spoken, without the brackets of an empty label.
        if (kind == QAccessible::Value)
            return box()->currentData(Qt::AccessibleTextRole).toString();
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

protected:
    QString readOnlyText() const override { return text(QAccessible::Value); }

private:
    DriveComboBox* box() const { return static_cast<DriveComboBox*>(widget()); }
};

// The interfaces of the members of a group (GROUP "" for the window), as the
// window description places them.
class Members {
public:
    Members(QWidget* window, std::string group) : window_(window), group_(std::move(group)) {}

    int count() const { return static_cast<int>(widgets().size()); }
    QAccessibleInterface* at(int index) const
    {
        const auto all = widgets();
        return index >= 0 && index < static_cast<int>(all.size()) ? QAccessible::queryAccessibleInterface(all[index])
                                                                   : nullptr;
    }
    int indexOf(const QAccessibleInterface* member) const
    {
        const auto all = widgets();
        for (std::size_t index = 0; index < all.size(); ++index) {
            if (member && member->object() == all[index])
                return static_cast<int>(index);
        }
        return -1;
    }

private:
    std::vector<QWidget*> widgets() const
    {
        std::vector<QWidget*> found;
        if (!window_)
            return found;
        for (const auto& name : groupMembers(group_)) {
            if (auto* widget = window_->findChild<QWidget*>(QString::fromStdString(name)))
                found.push_back(widget);
        }
        return found;
    }

    QPointer<QWidget> window_;
    std::string group_;
};

// The main window, a frame, whose children are the controls and group boxes
// that no group box encloses.
class MainWindowAccessible : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window), members_(window, "")
    {
    }

    int childCount() const override { return members_.count(); }
    QAccessibleInterface* child(int index) const override { return members_.at(index); }
    int indexOfChild(const QAccessibleInterface* child) const override { return members_.indexOf(child); }

private:
    Members members_;
};

// A group box with the controls drawn inside its frame as its children, so
// that a screen reader says the group as the focus enters it, as it does for
// the controls of any group box.
class GroupBoxAccessible : public QAccessibleWidget {
public:
    explicit GroupBoxAccessible(GroupBox* box)
        : QAccessibleWidget(box, QAccessible::Grouping), members_(box->window(), box->objectName().toStdString())
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<GroupBox*>(widget())->title();
        return QAccessibleWidget::text(kind);
    }
    QAccessibleInterface* parent() const override { return groupInterface(widget()); }
    int childCount() const override { return members_.count(); }
    QAccessibleInterface* child(int index) const override { return members_.at(index); }
    int indexOfChild(const QAccessibleInterface* child) const override { return members_.indexOf(child); }

    // The interface of the group that encloses CONTROL, or of the window.
    static QAccessibleInterface* groupInterface(QWidget* control)
    {
        QWidget* window = control->window();
        const std::string group = enclosingGroupBox(control->objectName().toStdString());
        QWidget* parent = group.empty() ? window : window->findChild<QWidget*>(QString::fromStdString(group));
        return QAccessible::queryAccessibleInterface(parent ? parent : window);
    }

private:
    Members members_;
};

bool isTextControl(QObject* control)
{
    return qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control);
}

// Qt's own interface of a control, or the one made here, given the group
// box it is drawn in as its parent. Qt offers no way to give one of its
// interfaces another parent: it is made (and registered for the widget)
// first, then this one takes its place for the widget and goes with it.
// An edit's or a memo's text is read by characters, words and lines by
// the rules of its own (TextUnitsAccessible).
class GroupedControlAccessible : public QAccessibleInterface {
public:
    explicit GroupedControlAccessible(QAccessibleInterface* own) : own_(own), ownId_(QAccessible::uniqueId(own))
    {
        if (own->textInterface() && isTextControl(own->object()))
            text_ = std::make_unique<TextUnitsAccessible>(own, static_cast<QWidget*>(own->object()));
    }
    ~GroupedControlAccessible() override { QAccessible::deleteAccessibleInterface(ownId_); }

    bool isValid() const override { return own_->isValid(); }
    QObject* object() const override { return own_->object(); }
    QWindow* window() const override { return own_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override
    {
        return own_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return own_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return own_->childAt(x, y); }
    QAccessibleInterface* parent() const override
    {
        auto* control = qobject_cast<QWidget*>(own_->object());
        return control ? GroupBoxAccessible::groupInterface(control) : own_->parent();
    }
    QAccessibleInterface* child(int index) const override { return own_->child(index); }
    int childCount() const override { return own_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override { return own_->indexOfChild(child); }
    QString text(QAccessible::Text kind) const override { return own_->text(kind); }
    void setText(QAccessible::Text kind, const QString& text) override { own_->setText(kind, text); }
    QRect rect() const override { return own_->rect(); }
    QAccessible::Role role() const override { return own_->role(); }
    QAccessible::State state() const override { return own_->state(); }
    QColor foregroundColor() const override { return own_->foregroundColor(); }
    QColor backgroundColor() const override { return own_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && text_)
            return static_cast<QAccessibleTextInterface*>(text_.get());
        return own_->interface_cast(type);
    }
    void virtual_hook(int id, void* data) override { own_->virtual_hook(id, data); }

private:
    QAccessibleInterface* own_;
    QAccessible::Id ownId_;
    std::unique_ptr<TextUnitsAccessible> text_;
};

// Set while the interface that a grouped control wraps is being made.
bool makingOwnInterface = false;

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
        return new MainWindowAccessible(widget);
    if (is<GroupBox>(className))
        return new GroupBoxAccessible(static_cast<GroupBox*>(widget));
    // A control placed on the window, or an edit or a memo anywhere (asked
    // for by its own class first).
    if (!makingOwnInterface &&
        (qobject_cast<TQMel_V1_by_Tavik*>(widget->parentWidget()) || isTextControl(widget)) &&
        !is<StatusBar>(className) && className == QLatin1String(object->metaObject()->className())) {
        makingOwnInterface = true;
        QAccessibleInterface* own = QAccessible::queryAccessibleInterface(object);
        makingOwnInterface = false;
        if (own)
            return new GroupedControlAccessible(own);
        return nullptr;
    }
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
