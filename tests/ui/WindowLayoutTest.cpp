// The built window against its description: geometry, texts, keyboard ring,
// hints, fonts and the status bar.

#include "platform/Platform.h"
#include "support/TempDir.h"
#include "ui/qt/AboutPicture.h"
#include "ui/qt/ApplicationSetUp.h"
#include "ui/qt/ByteLineEdit.h"
#include "ui/qt/ByteMemo.h"
#include "ui/FormDescription.h"
#include "ui/qt/HintStyle.h"
#include "ui/qt/PushButton.h"
#include "ui/qt/QMel_Source.h"
#include "ui/qt/StatusBar.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using qmel::test::ScopedCurrentDirectory;
using qmel::test::TempDir;

// One window, built once in initTestCase, serves every slot, and Qt runs the slots in their
// declared order. A slot that changes the window's text puts it back, and each slot that needs the
// focus sets it again.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private:
    TempDir startDirectory_;
    std::unique_ptr<ScopedCurrentDirectory> inStartDirectory_;
    std::unique_ptr<TQMel_V1_by_Tavik> window_;

    // Searches every descendant of the window by object name; null when none has it.
    QWidget* control(const char* name) const
    {
        return window_->findChild<QWidget*>(QString::fromUtf8(name));
    }

private slots:
    void initTestCase()
    {
        qmel::setUpApplication(*qApp);
        // MailToMe is pressed below: no mail handler may be found and started.
        qputenv("PATH", QByteArray::fromStdString(startDirectory_.path()));
        inStartDirectory_ = std::make_unique<ScopedCurrentDirectory>(startDirectory_.path());
        window_ = std::make_unique<TQMel_V1_by_Tavik>(qmel::systemPlatform());
        window_->show();
        // Active, not only exposed: the focus and key slots need the window to hold the keyboard.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanupTestCase()
    {
        window_.reset();
        inStartDirectory_.reset();
    }

    void windowProperties()
    {
        QCOMPARE(window_->windowTitle(), QStringLiteral("QMel V1,2 by Tavik"));
        QCOMPARE(window_->size(), QSize(536, 427));
        // Only the maximize box changes the size, and only upwards.
        QCOMPARE(window_->minimumSize(), QSize(536, 427));
        // 11 pixels in a proportional font; of the controls checked in memos, only the About memo
        // is fixed-pitch.
        QCOMPARE(window_->font().pixelSize(), 11);
        QVERIFY(!window_->font().fixedPitch());
    }

    void controlsMatchTheirDescription_data()
    {
        QTest::addColumn<int>("index");
        // One row per described control, named after it, so a failure names the control.
        for (int index = 0; index < static_cast<int>(qmel::MainWindowControls.size()); ++index)
            QTest::newRow(qmel::MainWindowControls[index].name) << index;
    }

    void controlsMatchTheirDescription()
    {
        QFETCH(int, index);
        const auto& description = qmel::MainWindowControls[index];
        QWidget* widget = control(description.name);
        QVERIFY2(widget, description.name);
        // An empty parent name means the window itself; the geometry is relative to that parent.
        QWidget* expectedParent = description.parent[0] ? control(description.parent) : window_.get();
        QCOMPARE(widget->parentWidget(), expectedParent);
        QCOMPARE(widget->geometry(),
                 QRect(description.left, description.top, description.width, description.height));
        // A control takes focus exactly when its class is a tab stop.
        QCOMPARE(widget->focusPolicy() != Qt::NoFocus, qmel::isTabStop(description.controlClass));

        const QString text = QString::fromUtf8(description.text);
        // Only group boxes, push buttons and line edits have their text compared; the text of
        // other classes is not checked here.
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            QCOMPARE(box->title(), text);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QCOMPARE(button->text(), text);
            // No button is a default one, so Enter in an edit presses none of them.
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            QCOMPARE(edit->text(), text);
    }

    void drawingOrderIsCreationOrder()
    {
        // Later siblings lie over earlier ones: the window's children in
        // creation order are its stacking order from the bottom.
        QStringList expected;
        for (const auto& description : qmel::MainWindowControls) {
            if (!description.parent[0])
                expected << QString::fromUtf8(description.name);
        }
        QStringList stacked;
        // children() lists the window's own children in creation order; widgets not in the
        // description are left out.
        for (QObject* child : window_->children()) {
            if (auto* widget = qobject_cast<QWidget*>(child); widget && expected.contains(widget->objectName()))
                stacked << widget->objectName();
        }
        QCOMPARE(stacked, expected);
    }

    void tabRingBothWays()
    {
        // Ten stops: step k forward expects ring[k % 10], so the tenth Tab wraps from Memo3 back
        // to Start.
        const QStringList ring{"Start",   "Edit1", "DriveComboBox1", "DirectoryListBox1", "FileListBox1",
                               "MailToMe", "Quit", "Memo1",          "Memo2",             "Memo3"};
        QWidget* start = control("Start");
        start->setFocus();
        QCOMPARE(QApplication::focusWidget(), start);
        for (int step = 1; step <= ring.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), ring[step % ring.size()]);
        }
        // Backward from Start: the first Backtab reaches ring[9], Memo3, and the last brings the
        // focus back to ring[0], Start.
        for (int step = ring.size() - 1; step >= 0; --step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget()->objectName(), ring[step]);
        }
    }

    void firstFocusIsStart()
    {
        // A second window, destroyed when the slot ends: the shared window's focus has been moved
        // by tabRingBothWays and cannot show what a new window focuses first.
        TQMel_V1_by_Tavik fresh(qmel::systemPlatform());
        fresh.show();
        QVERIFY(QTest::qWaitForWindowActive(&fresh));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fresh.Start));
    }

    void hintsOnlyOnTheThreeButtons()
    {
        QCOMPARE(window_->Start->toolTip(), QStringLiteral("Start Dboy"));
        QCOMPARE(window_->MailToMe->toolTip(), QStringLiteral("Send email to author"));
        QCOMPARE(window_->Quit->toolTip(), QStringLiteral("Exit QMel"));
        // Each hint stays 2500 ms once shown, after a wait of 500 ms.
        for (auto* button : {window_->Start, window_->MailToMe, window_->Quit})
            QCOMPARE(button->toolTipDuration(), 2500);
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);

        // findChildren is recursive, so every widget inside the group boxes is checked too.
        const auto widgets = window_->findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            if (widget != window_->Start && widget != window_->MailToMe && widget != window_->Quit)
                QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
        }
        QVERIFY(window_->toolTip().isEmpty());
    }

    void enterAndSpacePressTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void enterAndSpacePressTheFocusedButton()
    {
        QFETCH(int, key);
        QSignalSpy clicks(window_->MailToMe, &QPushButton::clicked);
        window_->MailToMe->setFocus();
        QTest::keyClick(window_->MailToMe, Qt::Key(key));
        QCOMPARE(clicks.count(), 1);
        // Enter in the edit presses nothing: there is no default button.
        QSignalSpy startClicks(window_->Start, &QPushButton::clicked);
        window_->Edit1->setFocus();
        QTest::keyClick(window_->Edit1, Qt::Key_Return);
        // Neither Enter nor Escape in the edit may press Start.
        QTest::keyClick(window_->Edit1, Qt::Key_Escape);
        QCOMPARE(startClicks.count(), 0);
    }

    void enterWithShiftCtrlOrAltPressesNoButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("presses");
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 0;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << 0;
        QTest::newRow("Shift+keypad Enter") << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier) << 0;
        // Keypad Enter arrives with KeypadModifier; with that modifier alone the button is still
        // pressed once.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    }

    // Only Enter without Shift, Ctrl or Alt presses the focused button (all
    // three are one button class).
    void enterWithShiftCtrlOrAltPressesNoButton()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, presses);
        QSignalSpy clicks(window_->MailToMe, &QPushButton::clicked);
        window_->MailToMe->setFocus();
        QTest::keyClick(window_->MailToMe, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicks.count(), presses);
    }

    void memos()
    {
        for (auto* memo : {window_->Memo1, window_->Memo2}) {
            QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QVERIFY(memo->toPlainText().isEmpty());
        }
        // Enter in Memo1 inserts a line break, stored as CR LF.
        window_->Memo1->setFocus();
        QTest::keyClicks(window_->Memo1, "a");
        QTest::keyClick(window_->Memo1, Qt::Key_Return);
        QTest::keyClicks(window_->Memo1, "b");
        QCOMPARE(window_->memoText(qmel::Memo::Memo1), std::string("a\r\nb"));
        // Emptied again, because the window is shared with the slots after this one.
        window_->setMemoText(qmel::Memo::Memo1, "");

        qmel::ByteMemo* about = window_->Memo3;
        QVERIFY(about->isReadOnly());
        QCOMPARE(about->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(about->font().fixedPitch());
        QCOMPARE(about->font().pixelSize(), 11);
        QCOMPARE(about->palette().color(QPalette::Base), QColor(192, 192, 192));
        QStringList lines;
        // Compared line by line, the memo's text split on LF.
        for (const char* line : qmel::AboutLines)
            lines << QString::fromUtf8(line);
        QCOMPARE(about->toPlainText().split(QLatin1Char('\n')), lines);
        // Typing into the read-only memo leaves every line unchanged.
        about->setFocus();
        QTest::keyClicks(about, "typed");
        QCOMPARE(about->toPlainText().split(QLatin1Char('\n')), lines);
    }

    void statusBar()
    {
        qmel::StatusBar* bar = window_->StatusBar1;
        QCOMPARE(bar->panelText(0), QStringLiteral("Status"));
        QCOMPARE(bar->panelText(1), QStringLiteral("...Ready..."));
        // Panel 0 is 50 wide and panel 1 takes the rest of the 536-pixel window, 486; both are 19
        // high.
        QCOMPARE(bar->panelRect(0), QRect(0, 0, 50, 19));
        QCOMPARE(bar->panelRect(1), QRect(50, 0, 486, 19));
        // The system's status-bar font as it is: the window's style hint
        // would make it another font, loaded for the status bar alone.
        QCOMPARE(bar->font(), QApplication::font("QStatusBar"));
        QCOMPARE(bar->font().styleHint(), QApplication::font("QStatusBar").styleHint());
    }

    // Every size a desktop asks for, each the picture of that size.
    void windowIconHasEverySize()
    {
        const QIcon icon = qApp->windowIcon();
        QVERIFY(!icon.isNull());
        // In this order, because the comparison is of lists.
        const QList<QSize> sizes = {{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
        QCOMPARE(icon.availableSizes(), sizes);
        for (const QSize& size : sizes) {
            // The 48-pixel picture is the plain file; each other size has its own, 16 being
            // :/qmel-16.png.
            const QString file =
                size.width() == 48 ? QStringLiteral(":/qmel.png") : QStringLiteral(":/qmel-%1.png").arg(size.width());
            // At ratio 1.0 the pixmap has exactly the size asked, whatever the screen's ratio.
            const QPixmap pixmap = icon.pixmap(size, 1.0);
            QCOMPARE(pixmap.size(), size);
            // Both through a pixmap: its premultiplied pixels round the edges' alpha.
            QCOMPARE(pixmap.toImage(), QPixmap::fromImage(QImage(file)).toImage());
        }
    }

    // A screen reader finds each control inside the group box drawn around
    // it, keeping its own role, and the parent lists it among its children.
    void controlsAreAccessibleInsideTheGroupBoxDrawnAroundThem()
    {
        // Each control, the accessible name of the parent a reader gives it, and its role; a
        // control outside any group box has the window, named by its title, as its parent.
        const struct {
            const char* control;
            const char* parent;
            QAccessible::Role role;
        } cases[] = {
            {"Start", "Controls", QAccessible::Button},
            {"Quit", "Controls", QAccessible::Button},
            {"Edit1", "FileManager", QAccessible::EditableText},
            {"DriveComboBox1", "FileManager", QAccessible::ComboBox},
            {"DirectoryListBox1", "FileManager", QAccessible::List},
            {"FileListBox1", "FileManager", QAccessible::List},
            {"MailToMe", "About", QAccessible::Button},
            {"Image1", "About", QAccessible::Graphic},
            {"Memo1", "DBoyPath", QAccessible::EditableText},
            {"Memo2", "GameboyRoms", QAccessible::EditableText},
            {"DBoyPath", "Config", QAccessible::Grouping},
            {"GroupBox1", "QMel V1,2 by Tavik", QAccessible::Grouping},
            {"StatusBar1", "QMel V1,2 by Tavik", QAccessible::StatusBar},
        };
        // For each case: the role, then the parent's name, then that the parent's child at the
        // index it reports is the same interface, so the parent lists it.
        for (const auto& c : cases) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control(c.control));
            QVERIFY2(iface, c.control);
            QCOMPARE(iface->role(), c.role);
            QAccessibleInterface* parent = iface->parent();
            QVERIFY2(parent, c.control);
            QCOMPARE(parent->text(QAccessible::Name), QString::fromUtf8(c.parent));
            const int index = parent->indexOfChild(iface);
            QVERIFY2(index >= 0, c.control);
            QCOMPARE(parent->child(index), iface);
        }
    }

    void aboutPictureIsDrawnUnscaledWhereItBelongs()
    {
        qmel::AboutPicture* picture = window_->Image1;
        QCOMPARE(picture->pictureSize(), QSize(100, 100));
        // Its top-left in window coordinates, so the centre of the 100-pixel picture is at 466,
        // 74.
        QCOMPARE(picture->mapTo(window_.get(), QPoint(0, 0)), QPoint(416, 24));
        const QImage shot = window_->grab().toImage();
        QVERIFY(picture->isDecoded());
        // The picture's centre is not the window's button-face grey.
        const QColor centre = shot.pixelColor(416 + 50, 24 + 50);
        // Any colour there other than the window's background passes.
        QVERIFY(centre != window_->palette().color(QPalette::Window));
    }
};

// Makes the application and runs the slots in declared order; the moc output is included for the
// class declared in this file.
QTEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
