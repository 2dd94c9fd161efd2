// The ROM browser inside the real window at its real sizes, driven through
// the window as a user drives it: double-clicks on the partly visible bottom
// row without scrolling first, double-clicks away from the rows, no hints on
// rows, a focus cue when Tab reaches a list.

#include "CountingPlatform.h"
#include "support/TempDir.h"
#include "ui/qt/ByteLineEdit.h"
#include "ui/FailureReport.h"
#include "ui/qt/PushButton.h"
#include "ui/qt/QMel_Source.h"
#include "ui/browser/RomBrowser.h"
#include "ui/qt/browser/DirectoryListBox.h"
#include "ui/qt/browser/FileListBox.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <memory>

using namespace qmel::test;

namespace {

// Keeps each emulator start instead of making it.
class StartRecordingPlatform : public CountingPlatform {
public:
    // Every ProgramStart handed to startDetached, in call order; startedFiles reads the last
    // argument of each.
    std::vector<qmel::ProgramStart> seen;

    // The base override is never called, so no process is launched and the base class's starts
    // counter stays unchanged.
    std::string startDetached(const qmel::ProgramStart& start) override
    {
        seen.push_back(start);
        return {};
    }
};

// What the tests expect the file edit to hold when no file is chosen; a double-click below the
// file rows then starts with this as the last argument.
const std::string mask = "*.zip;*.gb;*.gbc";

}  // namespace

// init and cleanup run around each test slot. Each test must build its files under dir_/start
// before calling start(), because the window is only built after the working directory has moved
// there.
class BrowserInWindowTest : public QObject {
    Q_OBJECT

private:
    // Temporary tree; cleanup resets it last, after everything that points into it.
    std::unique_ptr<TempDir> dir_;
    // Holds the process's current directory at dir/start for as long as the window exists.
    std::unique_ptr<ScopedCurrentDirectory> inStartDirectory_;
    // The window holds this platform by reference, so cleanup destroys window_ before platform_.
    std::unique_ptr<StartRecordingPlatform> platform_;
    std::unique_ptr<TQMel_V1_by_Tavik> window_;
    // Messages sent to the failure box during a test; each test asserts that none arrived.
    std::vector<std::string> failures_;

    // The window built in dir/start, with OnCreate run, shown and active.
    void start()
    {
        // The directory is entered before the window is constructed, so the browser starts in
        // dir/start.
        inStartDirectory_ = std::make_unique<ScopedCurrentDirectory>(*dir_ / "start");
        window_ = std::make_unique<TQMel_V1_by_Tavik>(*platform_);
        window_->raiseOnCreate();
        window_->show();
        // Synthesized mouse and key events to windowHandle() need an exposed, active window.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    // The middle of the part of a row that the list shows: what a user
    // points at. Fails the test when none of the row is visible.
    static QPoint visiblePartOfRow(QListView* view, int row)
    {
        // The row's rectangle is clipped to the viewport. For a cut row with top 90 and bottom 105
        // in a viewport with bottom 96, the visible part runs from 90 to 96, and the click lands
        // at y 93, inside the list rather than below it.
        const QRect shown = view->visualRect(view->model()->index(row, 0)) & view->viewport()->rect();
        // The point (-1, -1) lies outside every viewport, so a click there hits no row and the
        // test's later checks fail.
        return shown.isEmpty() ? QPoint(-1, -1) : shown.center();
    }

    // The first row that the bottom edge of the list cuts, or -1.
    static int partlyVisibleRow(QListView* view)
    {
        // Viewport pixels run from 0 to height-1, so bottom is the first pixel row that the list
        // does not show.
        const int bottom = view->viewport()->height();
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QRect rect = view->visualRect(view->model()->index(row, 0));
            // QRect::bottom is inclusive. With a height of 97, a row spanning 90 to 105 is cut,
            // while rows lying fully below have top >= 97 and are skipped. The first cut row found
            // is returned.
            if (rect.top() < bottom && rect.bottom() >= bottom)
                return row;
        }
        return -1;
    }

    // Through the window, as the window system delivers it: press, release,
    // press, double-click, release at one point.
    void doubleClickAt(QListView* view, QPoint inViewport)
    {
        // The QTest overloads that take a QWindow expect window-local positions and deliver
        // through the window, so Qt picks the target widget as it would for a real click.
        const QPoint inWindow = view->viewport()->mapTo(window_.get(), inViewport);
        QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {}, inWindow);
    }

    void clickAt(QListView* view, QPoint inViewport)
    {
        const QPoint inWindow = view->viewport()->mapTo(window_.get(), inViewport);
        // Used to choose a file row before the test double-clicks somewhere else.
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, inWindow);
    }

    // Returns the last argument of each recorded start. Tests compare the whole vector, so a
    // second start fails them as surely as a wrong file does.
    std::vector<std::string> startedFiles() const
    {
        std::vector<std::string> files;
        for (const auto& start : platform_->seen)
            files.push_back(start.arguments.back());
        return files;
    }

private slots:
    void init()
    {
        // A fresh tree and a fresh platform for every test slot, so no listing or recorded start
        // carries over.
        dir_ = std::make_unique<TempDir>();
        dir_->makeDirectory("start");
        platform_ = std::make_unique<StartRecordingPlatform>();
        failures_.clear();
        // The lambda captures this, which is why cleanup clears the failure box before anything is
        // destroyed.
        qmel::setFailureBox([this](const std::string& message) { failures_.push_back(message); });
    }

    void cleanup()
    {
        qmel::setFailureBox({});
        // The window goes first, because it refers to the platform and runs in the scoped
        // directory.
        window_.reset();
        inStartDirectory_.reset();
        platform_.reset();
        dir_.reset();
    }

    // Hints first: a hint once shown takes a while to go.
    void rowsShowNoHintOnlyTheButtonsDo()
    {
        // One subdirectory and one file, so both lists have rows to rest on.
        dir_->makeDirectory("start/sub");
        dir_->write("start/tetris.gb", "rom");
        start();
        // Precondition: no hint is left visible from an earlier test.
        QCOMPARE(QToolTip::isVisible(), false);
        for (QListView* view : {static_cast<QListView*>(window_->DirectoryListBox1),
                                static_cast<QListView*>(window_->FileListBox1)}) {
            QVERIFY(view->model()->rowCount() > 0);
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                // The model itself offers no tooltip data for the row.
                QVERIFY(view->model()->index(row, 0).data(Qt::ToolTipRole).isNull());
                const QPoint point = visiblePartOfRow(view, row);
                // A QEvent::ToolTip help event is what Qt sends when the pointer rests. Here it
                // goes straight to the viewport, with the local point and its global position.
                QHelpEvent rest(QEvent::ToolTip, point, view->viewport()->mapToGlobal(point));
                QApplication::sendEvent(view->viewport(), &rest);
                // If a hint does appear, its text becomes the failure message.
                QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
            }
        }
        // The same rest on Start shows its hint: the check above can see one.
        const QPoint centre = window_->Start->rect().center();
        QHelpEvent rest(QEvent::ToolTip, centre, window_->Start->mapToGlobal(centre));
        QApplication::sendEvent(window_->Start, &rest);
        QVERIFY(QToolTip::isVisible());
        // Checks the exact hint text, so the probe is known to reach a widget's real tooltip.
        QCOMPARE(QToolTip::text(), QStringLiteral("Start Dboy"));
        // Hidden explicitly so that it cannot still be visible when later tests start.
        QToolTip::hideText();
    }

    void aDoubleClickOnThePartlyVisibleDirectoryRowOpensThatRow()
    {
        // Eight subdirectories, so the 97-pixel-high list has to cut one row at its bottom edge.
        for (const char* name : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"})
            dir_->makeDirectory(std::string("start/") + name);
        start();
        QListView* view = window_->DirectoryListBox1;
        // Pins the list to its real size in the window; a different layout could change which row
        // is cut.
        QCOMPARE(view->size(), QSize(249, 97));
        const int row = partlyVisibleRow(view);
        QVERIFY2(row >= 0, "no row is cut by the bottom edge");
        auto& list = window_->browser().directoryList();
        // The view's row number indexes the browser's own rows, and the cut row must be a
        // subdirectory so that opening it means something.
        QCOMPARE(list.rows()[row].kind, qmel::DirectoryRowKind::Subdirectory);
        // The path is taken before the click, because opening a directory replaces the listing.
        const std::string expected = list.rowPath(static_cast<std::size_t>(row));

        doubleClickAt(view, visiblePartOfRow(view, row));
        QVERIFY(failures_.empty());
        QCOMPARE(window_->directoryListDirectory(), expected);
        // Memo2 shows the opened directory's path as well.
        QCOMPARE(window_->memoText(qmel::Memo::Memo2), expected);
    }

    void aDoubleClickOnThePartlyVisibleFileRowStartsThatFile()
    {
        // Names are zero-padded, running from game01 to game20.
        for (int i = 1; i <= 20; ++i)
            dir_->write("start/game" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".gb", "rom");
        start();
        QListView* view = window_->FileListBox1;
        // The file list's real size; twenty rows cannot all fit in 201 pixels.
        QCOMPARE(view->size(), QSize(249, 201));
        const int row = partlyVisibleRow(view);
        QVERIFY2(row >= 0, "no row is cut by the bottom edge");
        // The name is copied before the double-click.
        const std::string expected(window_->browser().fileList().rows()[row]);

        doubleClickAt(view, visiblePartOfRow(view, row));
        QVERIFY(failures_.empty());
        // Exactly one start, for that file, and the edit shows the same name.
        QCOMPARE(startedFiles(), std::vector<std::string>{expected});
        QCOMPARE(window_->editText(), expected);
    }

    void aDoubleClickAwayFromTheFileRowsStartsOnceOnTheEdit_data()
    {
        // files is how many ROMs to create; clickedRow is the row to choose first, or -1 to choose
        // none.
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("clickedRow");
        QTest::newRow("below the rows, a file chosen") << 3 << 1;
        QTest::newRow("below the rows, none chosen") << 3 << -1;
        // With no rows at all, the double-click still starts once, with mask.
        QTest::newRow("empty list") << 0 << -1;
    }

    void aDoubleClickAwayFromTheFileRowsStartsOnceOnTheEdit()
    {
        QFETCH(int, files);
        QFETCH(int, clickedRow);
        for (int i = 0; i < files; ++i)
            dir_->write("start/rom" + std::to_string(i) + ".gb", "rom");
        start();
        QListView* view = window_->FileListBox1;
        QCOMPARE(view->model()->rowCount(), files);
        // With no row clicked, the edit still holds mask, and that is what gets started.
        std::string expected = mask;
        if (clickedRow >= 0) {
            // A single click chooses the row and puts its name in the edit.
            clickAt(view, visiblePartOfRow(view, clickedRow));
            expected = std::string(window_->browser().fileList().rows()[clickedRow]);
            QCOMPARE(window_->editText(), expected);
        }
        // Kept so the test can check that a double-click on empty space leaves the selection
        // alone.
        const auto selectedBefore = window_->browser().fileList().selectedRow();

        const QPoint belowTheRows(view->viewport()->width() / 2, view->viewport()->height() - 20);
        // Guards the premise: with three rows or none, 20 pixels above the bottom edge falls on no
        // row.
        QVERIFY(!view->indexAt(belowTheRows).isValid());
        doubleClickAt(view, belowTheRows);
        QVERIFY(failures_.empty());
        QCOMPARE(startedFiles(), std::vector<std::string>{expected});
        // The selection is unchanged, whether it was set or empty.
        QCOMPARE(window_->browser().fileList().selectedRow(), selectedBefore);
    }

    void aDoubleClickAwayFromTheDirectoryRowsOpensNothing()
    {
        start();
        QListView* view = window_->DirectoryListBox1;
        const std::string before = window_->directoryListDirectory();
        // Three pixels above the viewport's bottom edge; the next line checks that no row lies
        // there.
        const QPoint belowTheRows(view->viewport()->width() / 2, view->viewport()->height() - 3);
        QVERIFY(!view->indexAt(belowTheRows).isValid());
        doubleClickAt(view, belowTheRows);
        QVERIFY(failures_.empty());
        QCOMPARE(window_->directoryListDirectory(), before);
        // An empty seen list means no program was started at all.
        QVERIFY(platform_->seen.empty());
    }

    void tabReachingAListShowsAFocusCue_data()
    {
        // list is the object name that findChild looks up; files is how many ROMs to create.
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("files");
        QTest::newRow("directory list") << QStringLiteral("DirectoryListBox1") << 1;
        QTest::newRow("file list") << QStringLiteral("FileListBox1") << 1;
        // The focus cue must also show when the list has no rows.
        QTest::newRow("empty file list") << QStringLiteral("FileListBox1") << 0;
    }

    void tabReachingAListShowsAFocusCue()
    {
        QFETCH(QString, list);
        QFETCH(int, files);
        // Gives the directory list a row in every case.
        dir_->makeDirectory("start/sub");
        for (int i = 0; i < files; ++i)
            dir_->write("start/rom" + std::to_string(i) + ".gb", "rom");
        start();
        auto* view = window_->findChild<QListView*>(list);
        QVERIFY(view);
        // Tabbing starts from Start, which holds the focus after start().
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->Start));
        // The viewport's pixels before the list has focus, for comparison afterwards.
        const QImage unfocused = view->viewport()->grab().toImage();
        while (QApplication::focusWidget() != view) {
            QWidget* before = QApplication::focusWidget();
            QTest::keyClick(before, Qt::Key_Tab);
            // Every Tab must move the focus; without this check the loop could spin forever.
            QVERIFY(QApplication::focusWidget() != before);
            // Reaching MailToMe would mean the Tab chain skipped the list.
            QVERIFY(QApplication::focusWidget() != window_->MailToMe);  // gone past the lists
        }
        const QImage focused = view->viewport()->grab().toImage();
        // Any pixel difference counts as a visible cue.
        QVERIFY2(focused != unfocused, "the list looks the same with and without the focus");
    }
};

QTEST_MAIN(BrowserInWindowTest)
#include "BrowserInWindowTest.moc"
