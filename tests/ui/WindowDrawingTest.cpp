// What the window draws, read from a rendered image of it: the group boxes'
// frames where the controls sit inside them, the About text's border, and
// the window maximized and restored.

#include "support/TempDir.h"
#include "platform/Platform.h"
#include "ui/qt/ApplicationSetUp.h"
#include "ui/qt/ByteMemo.h"
#include "ui/FormDescription.h"
#include "ui/qt/PushButton.h"
#include "ui/qt/QMel_Source.h"
#include "ui/qt/StatusBar.h"

#include <QApplication>
#include <QGroupBox>
#include <QHelpEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <map>
#include <memory>

using qmel::test::ScopedCurrentDirectory;
using qmel::test::TempDir;

namespace {

// Which controls stand inside each group box's frame.
const std::map<QString, QStringList> insideTheirFrames{
    {"About", {"Memo3", "Image1"}},
    {"FileManager", {"DriveComboBox1", "DirectoryListBox1", "FileListBox1", "Edit1"}},
    {"Controls", {"Start", "Quit"}},
    {"GroupBox1", {"DBoyPath", "GameboyRoms"}},
    {"DBoyPath", {"Memo1"}},
    {"GameboyRoms", {"Memo2"}},
};

// Clearly darker than the window's background: a frame line or text.
bool isDark(const QImage& image, int x, int y, QColor background)
{
    return qGray(image.pixel(x, y)) < qGray(background.rgb()) - 40;
}

}  // namespace

class WindowDrawingTest : public QObject {
    Q_OBJECT

private:
    TempDir startDirectory_;
    std::unique_ptr<ScopedCurrentDirectory> inStartDirectory_;
    std::unique_ptr<TQMel_V1_by_Tavik> window_;

    QWidget* control(const QString& name) const { return window_->findChild<QWidget*>(name); }

    QRect inWindow(const QWidget* widget) const
    {
        return QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size());
    }

private slots:
    void init()
    {
        qmel::setUpApplication(*qApp);
        inStartDirectory_ = std::make_unique<ScopedCurrentDirectory>(startDirectory_.path());
        window_ = std::make_unique<TQMel_V1_by_Tavik>(qmel::systemPlatform());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // A reason wider than panel 1 is drawn shortened in its middle; the
    // whole of it is the panel's hint, and its accessible text. A reason
    // that fits has no hint.
    void longStatusTextIsWholeInThePanelsHint()
    {
        const QString reason = QStringLiteral(
            "dboy.exe not found in /home/ana/My Games/Game Boy Emulators/DBoy for DOS version/and a few more/folders "
            "to make it/far wider than the panel");
        qmel::StatusBar* bar = window_->StatusBar1;
        const QPoint inPanel = bar->panelRect(1).center();
        auto askForHint = [&] {
            QHelpEvent help(QEvent::ToolTip, inPanel, bar->mapToGlobal(inPanel));
            QApplication::sendEvent(bar, &help);
        };
        window_->setStatusText(reason.toStdString());
        askForHint();
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), reason);
        QCOMPARE(bar->panelText(1), reason);

        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        window_->setStatusText("...Ready...");
        askForHint();
        QVERIFY(!QToolTip::isVisible());
    }

    void cleanup()
    {
        window_.reset();
        inStartDirectory_.reset();
    }

    void groupBoxFramesRunFivePixelsDownThroughTheCaption_data()
    {
        QTest::addColumn<QString>("box");
        for (const auto& [box, inside] : insideTheirFrames)
            QTest::newRow(qPrintable(box)) << box;
    }

    void groupBoxFramesRunFivePixelsDownThroughTheCaption()
    {
        QFETCH(QString, box);
        const QImage shot = window_->grab().toImage();
        const QColor background = window_->palette().color(QPalette::Window);
        const QRect frame = inWindow(control(box));

        // The top line: the first dark pixel down a column right of the
        // caption, and it also runs left of the caption, which starts 8 in.
        const int column = frame.right() - 6;
        int top = -1;
        for (int y = frame.top(); y < frame.bottom() && top < 0; ++y) {
            if (isDark(shot, column, y, background))
                top = y;
        }
        QCOMPARE(top, frame.top() + 5);
        QVERIFY(isDark(shot, frame.left() + 3, frame.top() + 5, background));
        QVERIFY(!isDark(shot, frame.left() + 3, frame.top() + 4, background));
        int captionStart = -1;
        for (int x = frame.left() + 1; x < frame.left() + 30 && captionStart < 0; ++x) {
            for (int y = frame.top(); y < frame.top() + 5 && captionStart < 0; ++y) {
                if (isDark(shot, x, y, background))
                    captionStart = x;
            }
        }
        QVERIFY2(captionStart >= frame.left() + 8, qPrintable(QString::number(captionStart - frame.left())));

        // The left line runs down the box's left edge below the top line.
        QVERIFY(isDark(shot, frame.left(), frame.top() + 5 + (frame.height() - 5) / 2, background));

        // Every control of the frame lies below the top line and within the
        // left, right and bottom lines.
        const QRect insideLines = QRect(frame.left() + 2, top + 2, frame.width() - 4, frame.bottom() - 1 - (top + 2));
        for (const QString& name : insideTheirFrames.at(box)) {
            const QRect rect = inWindow(control(name));
            QVERIFY2(insideLines.contains(rect), qPrintable(name));
        }
    }

    void aboutTextHasAVisibleSunkenBorder()
    {
        qmel::ByteMemo* about = window_->Memo3;
        const QImage shot = about->grab().toImage();
        const QColor silver(192, 192, 192);
        QCOMPARE(about->viewport()->palette().color(QPalette::Base), silver);
        const QPoint middle(shot.width() / 2, shot.height() / 2);
        // Sunken: dark above and left, light below and right, each far from
        // the silver inside.
        for (const QPoint edge : {QPoint(middle.x(), 0), QPoint(0, middle.y())})
            QVERIFY2(qGray(shot.pixel(edge)) <= 140, qPrintable(QString::number(qGray(shot.pixel(edge)))));
        for (const QPoint edge : {QPoint(middle.x(), shot.height() - 1), QPoint(shot.width() - 1, middle.y())})
            QVERIFY2(qGray(shot.pixel(edge)) >= 230, qPrintable(QString::number(qGray(shot.pixel(edge)))));
    }

    void maximizeGrowsTheStatusBarAndRestoreBringsTheSizeBack()
    {
        QCOMPARE(window_->size(), QSize(536, 427));
        QCOMPARE(window_->minimumSize(), QSize(536, 427));
        const QRect startBefore = window_->Start->geometry();

        window_->showMaximized();
        QTRY_VERIFY(window_->isMaximized());
        // The frame fills the working area; the client area is what is inside it.
        QTRY_COMPARE(window_->frameGeometry(), window_->screen()->availableGeometry());
        const QSize available = window_->size();
        QVERIFY(available.width() > 536 && available.height() > 427);
        qmel::StatusBar* bar = window_->StatusBar1;
        QCOMPARE(bar->geometry(), QRect(0, available.height() - 19, available.width(), 19));
        QCOMPARE(bar->panelRect(1), QRect(50, 0, available.width() - 50, 19));
        QCOMPARE(window_->Start->geometry(), startBefore);

        window_->showNormal();
        QTRY_VERIFY(!window_->isMaximized());
        QTRY_COMPARE(window_->size(), QSize(536, 427));
        QCOMPARE(bar->geometry(), QRect(0, 408, 536, 19));
        QCOMPARE(bar->panelRect(1), QRect(50, 0, 486, 19));
    }
};

QTEST_MAIN(WindowDrawingTest)
#include "WindowDrawingTest.moc"
