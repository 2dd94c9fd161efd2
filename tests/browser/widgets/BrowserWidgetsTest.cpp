// The browser's controls driven as a user drives them, on the offscreen
// platform, over a real temporary tree.

#include "support/TempDir.h"
#include "tests/browser/RecordingFileEdit.h"
#include "tests/browser/VolumePlatform.h"
#include "ui/FailureReport.h"
#include "ui/browser/RomBrowser.h"
#include "ui/qt/browser/DirectoryListBox.h"
#include "ui/qt/browser/DriveComboBox.h"
#include "ui/qt/browser/FileListBox.h"

#include <QScrollBar>
#include <QTest>

#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace qmel {
namespace {

// The frame with the three controls, built as the window builds it, each at
// its size in the window.
struct Frame {
    // Builds the browser first, then wraps its drive box, directory list and file list in the
    // three Qt controls, all parented to one window so the window deletes them. Each control gets
    // the geometry it has in the real window: drive box 19 high at the top, directory list from y
    // 24 to 121, file list from y 128 to 329, filling the 249 by 329 window. createWindows runs
    // last, after every control is attached to its model.
    Frame(Platform& platform, FileEdit& edit) : browser(platform, edit)
    {
        drives = new DriveComboBox(browser.driveBox(), &window);
        directories = new DirectoryListBox(browser.directoryList(), &window);
        files = new FileListBox(browser.fileList(), &window);
        drives->setGeometry(0, 0, 249, 19);
        directories->setGeometry(0, 24, 249, 97);
        files->setGeometry(0, 128, 249, 201);
        window.resize(249, 329);
        browser.createWindows();
    }

    // Declared before window, so it is destroyed after it: the window deletes the three controls
    // while the browser they show is still alive.
    RomBrowser browser;
    QWidget window;
    DriveComboBox* drives;
    DirectoryListBox* directories;
    FileListBox* files;
};

}  // namespace

// Each test gets a fresh tree, platform and edit from init, then calls startFrame itself. A test
// can therefore change the tree or the platform's volumes before the frame first reads them.
class BrowserWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clickingAFilePutsItsNameIntoTheEdit();
    void aClickOnTheRowLastReportedKeepsTypedText();
    void arrowKeysInTheFileListReportTheSelection();
    void aDoubleClickOnAFileRunsTheHandlerOnce();
    void aDoubleClickBelowTheFilesRunsTheHandlerOnceOnTheEdit();
    void namesThatAreNotUtf8ShowReplacementCharactersButKeepTheirBytes();
    void aSingleClickOnADirectoryOnlyMovesTheSelection();
    void eachKindOfDirectoryRowHasItsOwnTransparentPicture();
    void aDoubleClickOnADirectoryOpensIt();
    void enterOpensTheSelectedDirectory();
    void aFailedOpenReachesTheFailureBoxAndChangesNothing();
    void choosingAVolumeInTheDriveBoxEntersIt();
    void theDriveBoxShowsTheMachinesVolumes();
    void aHundredThousandFilesUseUniformRowsAndScrollWithoutReading();

private:
    void startFrame();
    QPoint centreOfRow(QListView* view, int row);
    void doubleClickRow(QListView* view, int row);
    int rowNamed(const NameRows& rows, const std::string& name);
    int subdirectoryRow(const std::string& name);

    // Holds the temporary tree that init fills with roms, and that tests extend.
    std::unique_ptr<test::TempDir> tree_;
    // Keeps the process in the roms directory while a test runs, so the browser starts there.
    std::unique_ptr<test::ScopedCurrentDirectory> inTree_;
    std::unique_ptr<test::VolumePlatform> platform_;
    std::unique_ptr<test::RecordingFileEdit> edit_;
    std::unique_ptr<Frame> frame_;
    // One entry per change callback: the directory the list holds at that moment.
    std::vector<std::string> changes_;
    // One entry per file double-click callback: the edit's text when the handler ran.
    std::vector<std::string> doubleClickEdits_;
    // Messages that reached the failure box, which init replaces for the duration of each test.
    std::vector<std::string> failures_;
};

// Four files with mixed letter case, one of them named with the lone byte 0xE9 (not valid UTF-8 on
// its own), plus the subdirectories SAVE and other.
void BrowserWidgetsTest::init()
{
    tree_ = std::make_unique<test::TempDir>();
    for (const char* name : {"tetris.gb", "ROMS.ZIP", "Zelda.GBC", "caf\xE9.gb"})
        tree_->write(std::string("roms/") + name, "rom");
    tree_->makeDirectory("roms/SAVE");
    tree_->makeDirectory("roms/other");
    inTree_ = std::make_unique<test::ScopedCurrentDirectory>(*tree_ / "roms");
    platform_ = std::make_unique<test::VolumePlatform>();
    edit_ = std::make_unique<test::RecordingFileEdit>();
    changes_.clear();
    doubleClickEdits_.clear();
    failures_.clear();
    // A failed open records its message here instead of showing a box; cleanup restores the empty
    // box.
    setFailureBox([this](const std::string& message) { failures_.push_back(message); });
}

// Tears down in dependency order: the failure box first so nothing calls into this object
// afterwards, then the frame built on the edit and platform, and the current directory restored
// before the tree it points into is deleted.
void BrowserWidgetsTest::cleanup()
{
    setFailureBox({});
    frame_.reset();
    edit_.reset();
    platform_.reset();
    inTree_.reset();
    tree_.reset();
}

// The callbacks are set after the frame is built, so anything the construction does is not
// recorded. The wait ensures mouse events land on a window that is actually shown.
void BrowserWidgetsTest::startFrame()
{
    frame_ = std::make_unique<Frame>(*platform_, *edit_);
    frame_->browser.setOnChange([this] { changes_.push_back(frame_->browser.directoryList().directory()); });
    frame_->browser.setOnFileDoubleClick([this] { doubleClickEdits_.push_back(edit_->text); });
    frame_->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame_->window));
}

// Where a user points at a row: the middle of the part the list shows, with
// no scrolling first. A row the list does not show fails the test.
QPoint BrowserWidgetsTest::centreOfRow(QListView* view, int row)
{
    // Intersecting with the viewport keeps the point inside what is drawn: a row half scrolled out
    // gives the centre of its visible half, and a row wholly out of view gives an empty rectangle.
    const QRect shown = view->visualRect(view->model()->index(row, 0)) & view->viewport()->rect();
    if (shown.isEmpty())
        QTest::qFail("the row is not in view", __FILE__, __LINE__);
    return shown.center();
}

// Through the window, so that the view gets what a real double-click gives
// it: press, release, double-click, release.
void BrowserWidgetsTest::doubleClickRow(QListView* view, int row)
{
    // mouseDClick on the window handle takes window coordinates, so the point in the viewport is
    // mapped up to the window.
    const QPoint inWindow = view->viewport()->mapTo(&frame_->window, centreOfRow(view, row));
    QTest::mouseDClick(frame_->window.windowHandle(), Qt::LeftButton, {}, inWindow);
}

// Linear search with exact byte comparison, so case must match; gives -1 when no row has the name.
int BrowserWidgetsTest::rowNamed(const NameRows& rows, const std::string& name)
{
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row] == name)
            return static_cast<int>(row);
    }
    return -1;
}

// Only rows of kind Subdirectory count, so an ancestor or current row with the same name is
// skipped; gives -1 when none matches.
int BrowserWidgetsTest::subdirectoryRow(const std::string& name)
{
    const auto& rows = frame_->browser.directoryList().rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == DirectoryRowKind::Subdirectory && rows[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

void BrowserWidgetsTest::clickingAFilePutsItsNameIntoTheEdit()
{
    startFrame();
    // Before any click the edit holds the filter text.
    QCOMPARE(edit_->text, std::string("*.zip;*.gb;*.gbc"));
    const int tetris = rowNamed(frame_->browser.fileList().rows(), "tetris.gb");
    QVERIFY(tetris >= 0);
    // Taken before the click so the comparison below shows that a click does not list the
    // directory again.
    const int listingsBefore = platform_->listings;

    QTest::mouseClick(frame_->files->viewport(), Qt::LeftButton, {}, centreOfRow(frame_->files, tetris));
    QCOMPARE(edit_->text, std::string("tetris.gb"));
    QCOMPARE(frame_->files->currentIndex().row(), tetris);
    QVERIFY(frame_->files->selectionModel()->isRowSelected(tetris));
    QCOMPARE(platform_->listings, listingsBefore);
    QVERIFY(changes_.empty());
    QVERIFY(doubleClickEdits_.empty());
}

// Clicking the row last reported again leaves typed text alone; only a click on a different row
// reports a name again, so going to Zelda and back to tetris puts tetris.gb back.
void BrowserWidgetsTest::aClickOnTheRowLastReportedKeepsTypedText()
{
    startFrame();
    const auto& rows = frame_->browser.fileList().rows();
    const int tetris = rowNamed(rows, "tetris.gb");
    const int zelda = rowNamed(rows, "Zelda.GBC");
    QTest::mouseClick(frame_->files->viewport(), Qt::LeftButton, {}, centreOfRow(frame_->files, tetris));
    edit_->type("TEST.GB");
    QTest::mouseClick(frame_->files->viewport(), Qt::LeftButton, {}, centreOfRow(frame_->files, tetris));
    QCOMPARE(edit_->text, std::string("TEST.GB"));
    QTest::mouseClick(frame_->files->viewport(), Qt::LeftButton, {}, centreOfRow(frame_->files, zelda));
    QTest::mouseClick(frame_->files->viewport(), Qt::LeftButton, {}, centreOfRow(frame_->files, tetris));
    QCOMPARE(edit_->text, std::string("tetris.gb"));
}

void BrowserWidgetsTest::arrowKeysInTheFileListReportTheSelection()
{
    startFrame();
    const auto& rows = frame_->browser.fileList().rows();
    // Row 0 is clicked first so the list has a current row for the arrow keys to move from.
    QTest::mouseClick(frame_->files->viewport(), Qt::LeftButton, {}, centreOfRow(frame_->files, 0));
    QCOMPARE(edit_->text, rows[0]);
    QTest::keyClick(frame_->files, Qt::Key_Down);
    QCOMPARE(edit_->text, rows[1]);
    QCOMPARE(frame_->browser.fileList().selectedRow(), std::optional<std::size_t>(1));
    QTest::keyClick(frame_->files, Qt::Key_End);
    QCOMPARE(edit_->text, rows.back());
}

// A single entry shows the handler ran once for the double-click, with the edit already holding
// the file's name.
void BrowserWidgetsTest::aDoubleClickOnAFileRunsTheHandlerOnce()
{
    startFrame();
    const int zelda = rowNamed(frame_->browser.fileList().rows(), "Zelda.GBC");
    doubleClickRow(frame_->files, zelda);
    QCOMPARE(doubleClickEdits_, std::vector<std::string>{"Zelda.GBC"});
    QCOMPARE(edit_->text, std::string("Zelda.GBC"));
    QVERIFY(changes_.empty());
}

void BrowserWidgetsTest::aDoubleClickBelowTheFilesRunsTheHandlerOnceOnTheEdit()
{
    startFrame();
    edit_->type("typed.gb");
    // Ten pixels above the bottom of the viewport, below the few rows; the check after it confirms
    // the point misses every row.
    const QPoint below(10, frame_->files->viewport()->height() - 10);
    QVERIFY(!frame_->files->indexAt(below).isValid());
    QTest::mouseDClick(frame_->window.windowHandle(), Qt::LeftButton, {},
                       frame_->files->viewport()->mapTo(&frame_->window, below));
    // With no row hit, the handler still runs once, on the text typed into the edit, and no row is
    // selected.
    QCOMPARE(doubleClickEdits_, std::vector<std::string>{"typed.gb"});
    QCOMPARE(frame_->browser.fileList().selectedRow(), std::nullopt);
    QVERIFY(changes_.empty());
}

void BrowserWidgetsTest::namesThatAreNotUtf8ShowReplacementCharactersButKeepTheirBytes()
{
    startFrame();
    const int cafe = rowNamed(frame_->browser.fileList().rows(), "caf\xE9.gb");
    QVERIFY(cafe >= 0);
    // The view shows U+FFFD in place of the 0xE9 byte, while the row and the edit keep the
    // original byte.
    const QString shown = frame_->files->model()->index(cafe, 0).data().toString();
    QCOMPARE(shown, QString::fromUtf8("caf\xEF\xBF\xBD.gb"));  // U+FFFD in place of the byte
    doubleClickRow(frame_->files, cafe);
    QCOMPARE(edit_->text, std::string("caf\xE9.gb"));
    QCOMPARE(doubleClickEdits_, std::vector<std::string>{"caf\xE9.gb"});
}

// A single click only selects: the directory stays roms, nothing is listed, and no change is
// reported. Up then moves the selection to the row above SAVE, still without opening it.
void BrowserWidgetsTest::aSingleClickOnADirectoryOnlyMovesTheSelection()
{
    startFrame();
    const int save = subdirectoryRow("SAVE");
    QVERIFY(save >= 0);
    const int listingsBefore = platform_->listings;
    QTest::mouseClick(frame_->directories->viewport(), Qt::LeftButton, {}, centreOfRow(frame_->directories, save));
    QCOMPARE(frame_->browser.directoryList().selectedRow(), std::optional<std::size_t>(save));
    QCOMPARE(frame_->directories->currentIndex().row(), save);
    QCOMPARE(frame_->browser.directoryList().directory(), *tree_ / "roms");
    QCOMPARE(platform_->listings, listingsBefore);
    QTest::keyClick(frame_->directories, Qt::Key_Up);
    QCOMPARE(frame_->browser.directoryList().selectedRow(), std::optional<std::size_t>(save - 1));
    QCOMPARE(frame_->browser.directoryList().directory(), *tree_ / "roms");
    QVERIFY(changes_.empty());
}

// Every row's icon offers a 16 by 15 drawing and a 32 by 30 one. Pixel (0,14) is the bottom-left
// of the small drawing and (0,29) of the large one; (8,10) and (16,20) are the same inner point at
// both scales.
void BrowserWidgetsTest::eachKindOfDirectoryRowHasItsOwnTransparentPicture()
{
    startFrame();
    const auto& rows = frame_->browser.directoryList().rows();
    std::map<DirectoryRowKind, QImage> pictures;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const QIcon icon = frame_->directories->model()->index(static_cast<int>(row), 0).data(Qt::DecorationRole).value<QIcon>();
        QVERIFY(!icon.isNull());
        // The 16-pixel drawing and its 2x drawing for dense screens.
        const QList<QSize> sizes = icon.availableSizes();
        QCOMPARE(sizes, (QList<QSize>{QSize(16, 15), QSize(32, 30)}));
        const QImage picture = icon.pixmap(QSize(16, 15)).toImage();
        // Drawn transparent by the colour of the bottom-left pixel.
        QCOMPARE(qAlpha(picture.pixel(0, 14)), 0);
        QVERIFY(qAlpha(picture.pixel(8, 10)) == 255);
        const QImage doubled = icon.pixmap(QSize(16, 15), 2.0).toImage();
        QCOMPARE(doubled.size(), QSize(32, 30));
        QCOMPARE(qAlpha(doubled.pixel(0, 29)), 0);
        QVERIFY(qAlpha(doubled.pixel(16, 20)) == 255);
        // emplace keeps the first picture seen for each kind; a later row of the same kind must
        // draw the same picture.
        const auto [known, added] = pictures.emplace(rows[row].kind, picture);
        QVERIFY(added || known->second == picture);
    }
    // Exactly three kinds appear in the roms list, and their three pictures all differ.
    QCOMPARE(pictures.size(), std::size_t(3));
    QVERIFY(pictures[DirectoryRowKind::Ancestor] != pictures[DirectoryRowKind::Current]);
    QVERIFY(pictures[DirectoryRowKind::Ancestor] != pictures[DirectoryRowKind::Subdirectory]);
    QVERIFY(pictures[DirectoryRowKind::Current] != pictures[DirectoryRowKind::Subdirectory]);
}

void BrowserWidgetsTest::aDoubleClickOnADirectoryOpensIt()
{
    // Written before the frame starts, so SAVE holds one file when it is opened.
    tree_->write("roms/SAVE/saved.gb", "rom");
    startFrame();
    const int save = subdirectoryRow("SAVE");
    doubleClickRow(frame_->directories, save);
    // One double-click gives one change, to SAVE. The file list then holds only saved.gb, and the
    // edit keeps the filter text.
    QCOMPARE(changes_, std::vector<std::string>{*tree_ / "roms/SAVE"});
    QCOMPARE(frame_->browser.fileList().rows(), std::vector<std::string>{"saved.gb"});
    QCOMPARE(frame_->files->model()->rowCount(), 1);
    QCOMPARE(edit_->text, std::string("*.zip;*.gb;*.gbc"));
    // The view shows the new rows with the current row selected.
    const auto current = frame_->browser.directoryList().selectedRow();
    QVERIFY(current.has_value());
    QCOMPARE(frame_->directories->currentIndex().row(), static_cast<int>(*current));
    QCOMPARE(frame_->directories->model()->index(static_cast<int>(*current), 0).data().toString(), QString("SAVE"));
}

void BrowserWidgetsTest::enterOpensTheSelectedDirectory()
{
    startFrame();
    const int other = subdirectoryRow("other");
    QTest::mouseClick(frame_->directories->viewport(), Qt::LeftButton, {}, centreOfRow(frame_->directories, other));
    QVERIFY(changes_.empty());
    // The click alone reports no change; Return opens the selected directory and also moves the
    // process's current directory there.
    QTest::keyClick(frame_->directories, Qt::Key_Return);
    QCOMPARE(changes_, std::vector<std::string>{*tree_ / "roms/other"});
    QCOMPARE(platform_->currentDirectory(), *tree_ / "roms/other");
}

void BrowserWidgetsTest::aFailedOpenReachesTheFailureBoxAndChangesNothing()
{
    startFrame();
    const int other = subdirectoryRow("other");
    // The subdirectory is removed after its row exists, so the open fails on the double-click.
    QCOMPARE(rmdir((*tree_ / "roms/other").c_str()), 0);  // gone since the list was built
    doubleClickRow(frame_->directories, other);
    // The failure box gets a single not-found message naming the full path, and the list stays on
    // roms.
    QCOMPARE(failures_, std::vector<std::string>{"File not found: " + *tree_ / "roms/other"});
    QCOMPARE(frame_->browser.directoryList().directory(), *tree_ / "roms");
    QVERIFY(changes_.empty());
}

void BrowserWidgetsTest::choosingAVolumeInTheDriveBoxEntersIt()
{
    tree_->write("usb/game.gb", "rom");
    Volume start;
    // Asked before shownVolumes is set, so VolumePlatform finds no shown root and falls back to
    // the real volume root of the tree.
    start.root = platform_->volumeRootOf(tree_->path());
    Volume usb;
    usb.root = *tree_ / "usb";
    usb.kind = VolumeKind::Removable;
    // The removable volume lies inside the tree but not above roms, so the start volume, row 0, is
    // the selected one.
    platform_->shownVolumes = {start, usb};
    startFrame();
    QCOMPARE(frame_->drives->count(), 2);
    QCOMPARE(frame_->drives->currentIndex(), 0);
    QCOMPARE(frame_->drives->itemText(1), QString::fromStdString(usb.root));

    frame_->drives->setFocus();
    // Down in the focused box selects row 1, which enters the usb volume at once: one change to
    // its root, and the file list shows its one file.
    QTest::keyClick(frame_->drives, Qt::Key_Down);
    QCOMPARE(frame_->drives->currentIndex(), 1);
    QCOMPARE(changes_, std::vector<std::string>{usb.root});
    QCOMPARE(frame_->browser.fileList().rows(), std::vector<std::string>{"game.gb"});
}

void BrowserWidgetsTest::theDriveBoxShowsTheMachinesVolumes()
{
    // Replaces the platform made by init, so no volumes set by other code carry over.
    platform_.reset();
    platform_ = std::make_unique<test::VolumePlatform>();
    Platform& real = systemPlatform();
    const auto volumes = real.volumes();
    QVERIFY(!volumes.empty());
    platform_->shownVolumes = volumes;
    startFrame();
    QCOMPARE(frame_->drives->count(), static_cast<int>(volumes.size()));
    QCOMPARE(frame_->drives->itemText(0), QString::fromUtf8(DriveBox::rowText(volumes[0])));
    const auto selected = frame_->browser.driveBox().selectedRow();
    // The control's current index follows the drive box model's selected row, or is -1 when the
    // model selects none.
    QCOMPARE(frame_->drives->currentIndex(), selected ? static_cast<int>(*selected) : -1);
}

// Makes 100000 empty files, lists them through setDirectory, and checks that both lists use
// uniform item sizes with each row at FileListBox::rowHeight. Scrolling to the last row and
// clicking it must report that name without listing the directory again.
void BrowserWidgetsTest::aHundredThousandFilesUseUniformRowsAndScrollWithoutReading()
{
    constexpr int count = 100000;
    tree_->makeDirectory("many");
    for (int i = 0; i < count; ++i) {
        const std::string name = *tree_ / ("many/rom" + std::to_string(i) + ".gb");
        // open with O_CREAT makes an empty file; it is closed at once since nothing is written.
        const int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        close(fd);
    }
    startFrame();
    frame_->browser.directoryList().setDirectory(*tree_ / "many");
    QCOMPARE(frame_->files->model()->rowCount(), count);
    QVERIFY(frame_->files->uniformItemSizes());
    QVERIFY(frame_->directories->uniformItemSizes());
    QCOMPARE(frame_->files->sizeHintForRow(count - 1), FileListBox::rowHeight);

    const int listingsBefore = platform_->listings;
    const QModelIndex last = frame_->files->model()->index(count - 1, 0);
    frame_->files->scrollToBottom();
    // After scrolling, the last row must be at least partly in the viewport before it is clicked.
    QVERIFY(frame_->files->viewport()->rect().intersects(frame_->files->visualRect(last)));
    QTest::mouseClick(frame_->files->viewport(), Qt::LeftButton, {}, frame_->files->visualRect(last).center());
    QCOMPARE(edit_->text, frame_->browser.fileList().rows().back());
    QCOMPARE(platform_->listings, listingsBefore);
}

}  // namespace qmel

// QTEST_MAIN creates the application and runs every private slot as a test; the moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(qmel::BrowserWidgetsTest)
#include "BrowserWidgetsTest.moc"
