// The frame around the handlers: settings load before the window shows,
// close and Quit each saving once, failures shown and survived, Start and a
// double-click starting the emulator.

#include "CountingPlatform.h"
#include "support/Recorder.h"
#include "support/TempDir.h"
#include "ui/qt/ByteMemo.h"
#include "ui/qt/FailureBox.h"
#include "ui/FailureReport.h"
#include "ui/qt/PushButton.h"
#include "ui/qt/QMel_Source.h"
#include "ui/qt/StatusBar.h"
#include "ui/qt/browser/FileListBox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace qmel::test;

namespace {
// A failure as the recording hook received it: the message, and whether the window was already
// visible then, which tells a load failure during OnCreate from one after show.
struct ShownFailure {
    std::string message;
    bool windowVisible;
};
}  // namespace

// Each slot gets a fresh start-up directory, a counting platform and a failure hook from init, and
// calls start when it needs the window. Cleanup drops the window, then the directory change, then
// the directory, undoing in reverse what init and start made.
class WindowFrameTest : public QObject {
    Q_OBJECT

private:
    // What showBox read from the open box; when no label holds the text asked for, labelFound
    // stays false and the format and both widths keep these defaults.
    struct ShownBox {
        QString title;
        int width = 0;
        bool labelFound = false;
        Qt::TextFormat format = Qt::AutoText;
        int labelWidth = 0;
        int textWidth = 0;
    };

    // Shows a box as the program does and reads it while it is open; shown
    // is the label text to look at.
    static ShownBox showBox(bool fatal, const QString& message, const QString& shown)
    {
        ShownBox seen;
        // Queued with no delay, so it runs only once events are processed again; the show call
        // below must do that while its box is the active modal widget, and the click on Ok then
        // lets that call return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No message box is open: nothing is read, and the caller's checks fail on the
            // defaults.
            if (!box)
                return;
            seen.title = box->windowTitle();
            seen.width = box->width();
            for (QLabel* label : box->findChildren<QLabel*>()) {
                // An empty shown matches no label, so a caller that passes one reads only the
                // title and width.
                if (shown.isEmpty() || label->text() != shown)
                    continue;
                seen.labelFound = true;
                seen.format = label->textFormat();
                // The width the label asks for, set against the width its text takes in the
                // label's own font.
                seen.labelWidth = label->sizeHint().width();
                seen.textWidth = label->fontMetrics().horizontalAdvance(shown);
            }
            box->button(QMessageBox::Ok)->click();
        });
        if (fatal)
            qmel::showFatalErrorBox(message.toStdString());
        else
            qmel::showFailureBox(message.toStdString());
        return seen;
    }

    // Held through pointers so that init can make a new directory and platform for every slot.
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<ScopedCurrentDirectory> inStartDirectory_;
    std::unique_ptr<CountingPlatform> platform_;
    std::unique_ptr<TQMel_V1_by_Tavik> window_;
    std::vector<ShownFailure> failures_;
    // Counts calls of the halt set in start, which replaces the window's own, so a close or Quit
    // that halts leaves the window and the test running.
    int halts_ = 0;

    // Builds the window in the start-up directory, runs OnCreate, shows it.
    void start()
    {
        // The ini files the slots write lie in this directory, which must be current before
        // OnCreate loads them.
        inStartDirectory_ = std::make_unique<ScopedCurrentDirectory>(dir_->path());
        window_ = std::make_unique<TQMel_V1_by_Tavik>(*platform_);
        window_->setHalt([this] { ++halts_; });
        // OnCreate runs before show, so a load failure is reported while the window is still
        // hidden.
        window_->raiseOnCreate();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<TempDir>();
        platform_ = std::make_unique<CountingPlatform>();
        failures_.clear();
        halts_ = 0;
        // window_ is still null before start builds the window, and a failure then counts as shown
        // without a window.
        qmel::setFailureBox([this](const std::string& message) {
            failures_.push_back({message, window_ && window_->isVisible()});
        });
    }

    void cleanup()
    {
        // The window goes first, while its directory is still current and still exists.
        window_.reset();
        inStartDirectory_.reset();
        dir_.reset();
    }

    // A fresh directory holds no settings, so Memo1 starts as the start-up directory and Memo2
    // empty; the close saves both files, one replacement each (2), and halts once.
    void firstRunCloseSavesOnceAndHalts()
    {
        start();
        QCOMPARE(window_->memoText(qmel::Memo::Memo1), dir_->path());
        window_->close();
        QCOMPARE(halts_, 1);
        QCOMPARE(platform_->replaces, 2);
        QVERIFY(failures_.empty());
        QCOMPARE(readBytes(*dir_ / "QMel_DBoyPath.ini"), dir_->path());
        QCOMPARE(readBytes(*dir_ / "Qmel_DBoyRoms.ini"), std::string());
        // The halt, not the close, takes the window away.
        QVERIFY(window_->isVisible());
    }

    // Quit saves and halts just as a close does, but does not close the window.
    void quitSavesOnceWithoutClosing()
    {
        start();
        QTest::mouseClick(window_->Quit, Qt::LeftButton);
        QCOMPARE(halts_, 1);
        QCOMPARE(platform_->replaces, 2);
        QCOMPARE(readBytes(*dir_ / "QMel_DBoyPath.ini"), dir_->path());
    }

    // The path file is saved inside the folder Memo1 names, here one that does not exist, so every
    // save fails: for a start-up directory /t the message is Cannot create file
    // /t/missing/QMel_DBoyPath.ini.
    void failingSaveKeepsTheWindowOpen()
    {
        const std::string missing = *dir_ / "missing";
        dir_->write("QMel_DBoyPath.ini", missing);
        start();
        const std::string expected = "Cannot create file " + missing + "/QMel_DBoyPath.ini";
        window_->close();
        // Two closes and a Quit, each failing on its own: three reports, no halt, and the window
        // stays.
        window_->close();
        QTest::mouseClick(window_->Quit, Qt::LeftButton);
        QCOMPARE(halts_, 0);
        QCOMPARE(failures_.size(), std::size_t(3));
        for (const auto& failure : failures_)
            QCOMPARE(failure.message, expected);
        QVERIFY(window_->isVisible());
        // The path file in the start-up directory is untouched.
        QCOMPARE(readBytes(*dir_ / "QMel_DBoyPath.ini"), missing);
    }

    void failingLoadIsShownBeforeTheWindow()
    {
        // The roms file names a folder that is not there; no path file is written.
        dir_->write("QMel_DBoyRoms.ini", *dir_ / "nosuch");
        start();
        QCOMPARE(failures_.size(), std::size_t(1));
        QCOMPARE(failures_[0].message, "File not found: " + (*dir_ / "nosuch"));
        // Reported during OnCreate, before show made the window visible.
        QVERIFY(!failures_[0].windowVisible);
        // The path part of the load ran; the browser stayed where it started.
        QCOMPARE(window_->memoText(qmel::Memo::Memo1), dir_->path());
        QCOMPARE(window_->directoryListDirectory(), dir_->path());
        QVERIFY(window_->isVisible());
    }

    // records[i] holds the arguments and the working directory of the i-th run of the recorder
    // installed as dboy.exe; waitForRecords waits until that many runs are recorded.
    void startAndDoubleClickRunTheEmulator()
    {
        dir_->makeDirectory("emu");
        dir_->makeDirectory("roms");
        dir_->makeDirectory("records");
        dir_->write("roms/tetris.gb", "rom");
        installRecorder(*dir_ / "emu/dboy.exe");
        qputenv("QMEL_RECORDER_DIR", QByteArray::fromStdString(*dir_ / "records"));
        dir_->write("QMel_DBoyPath.ini", *dir_ / "emu");
        dir_->write("QMel_DBoyRoms.ini", *dir_ / "roms");
        start();
        QVERIFY(failures_.empty());
        QCOMPARE(window_->memoText(qmel::Memo::Memo2), *dir_ / "roms");

        QTest::mouseClick(window_->Start, Qt::LeftButton);
        auto records = waitForRecords(*dir_ / "records", 1);
        QCOMPARE(records.size(), std::size_t(1));
        // The last argument is Edit1's text, at first the mask.
        const std::vector<std::string> withMask{*dir_ / "emu/dboy.exe", "-verbose", "0", "*.zip;*.gb;*.gbc"};
        QCOMPARE(records[0].arguments, withMask);
        QCOMPARE(records[0].workingDirectory, *dir_ / "roms");
        QCOMPARE(window_->StatusBar1->panelText(1), QStringLiteral("...Ready..."));

        // A double-click on a file puts its name into Edit1, then starts once.
        QListView* files = window_->FileListBox1;
        const QRect row = files->visualRect(files->model()->index(0, 0));
        // The click makes the row current before the double-click on it.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, row.center());
        records = waitForRecords(*dir_ / "records", 2);
        QCOMPARE(records.size(), std::size_t(2));
        QCOMPARE(records[1].arguments.back(), std::string("tetris.gb"));
        // One start for Start and one for the double-click: the double-click started only once.
        QCOMPARE(platform_->starts, 2);
        qunsetenv("QMEL_RECORDER_DIR");
    }

    // Read while open by a queued reader, as in showBox: the box adds a full stop to the message
    // and has one Ok button under a Critical icon.
    void failureBoxShowsTheMessageWithItsFullStop()
    {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            box->button(QMessageBox::Ok)->click();
        });
        qmel::showFailureBox("Cannot create file /x/QMel_DBoyPath.ini");
        QCOMPARE(title, QStringLiteral("QMel v1.2"));
        QCOMPARE(text, QStringLiteral("Cannot create file /x/QMel_DBoyPath.ini."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, 1);
    }

    // Messages are shown as written: a file name may hold markup.
    void boxesShowMessagesAsPlainText_data()
    {
        // The failure box adds its full stop and the Application Error box shows the message as it
        // is; in both the tags and the entity stay as typed.
        QTest::addColumn<bool>("fatal");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("failure box") << false << QStringLiteral("/x/<b>bold</b> &amp; co")
                                     << QStringLiteral("/x/<b>bold</b> &amp; co.");
        QTest::newRow("Application Error") << true << QStringLiteral("<b>bold</b> &amp; co")
                                           << QStringLiteral("<b>bold</b> &amp; co");
    }

    void boxesShowMessagesAsPlainText()
    {
        QFETCH(bool, fatal);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        const ShownBox box = showBox(fatal, message, shown);
        QVERIFY(box.labelFound);
        QCOMPARE(box.format, Qt::PlainText);
        // Rich text would drop the tags and draw narrower than the characters.
        QVERIFY2(box.labelWidth >= box.textWidth,
                 qPrintable(QString("label %1 < text %2").arg(box.labelWidth).arg(box.textWidth)));
    }

    // The window manager shows the caption whole, also above a short message.
    void boxesHaveRoomForTheirCaption_data()
    {
        QTest::addColumn<bool>("fatal");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        // An empty message must still get a box wide enough for its caption.
        QTest::newRow("failure box") << false << QStringLiteral("File not found") << QStringLiteral("QMel v1.2");
        QTest::newRow("empty failure") << false << QString() << QStringLiteral("QMel v1.2");
        QTest::newRow("Application Error") << true << QStringLiteral("x") << QStringLiteral("Application Error");
    }

    void boxesHaveRoomForTheirCaption()
    {
        QFETCH(bool, fatal);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        // An empty shown: only the title and the width are read.
        const ShownBox box = showBox(fatal, message, QString());
        QCOMPARE(box.title, caption);
        const int need = qmel::captionWidthNeed(caption);
        QVERIFY2(box.width >= need, qPrintable(QString("box %1 < caption %2").arg(box.width).arg(need)));
    }

    // The need covers the caption in a bold title-bar font and the bar's buttons.
    void captionNeedCoversTextAndButtons()
    {
        // The lower bound here is the caption's advance in the bold title font plus three font
        // heights for the bar's buttons.
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        font.setBold(true);
        const QFontMetrics metrics(font);
        for (const QString& caption : {QStringLiteral("QMel v1.2"), QStringLiteral("Application Error")})
            QVERIFY(qmel::captionWidthNeed(caption) >= metrics.horizontalAdvance(caption) + 3 * metrics.height());
    }

    // A typed character changes only itself: the bytes around it stay.
    void memoEditKeepsBytesThatAreNotUtf8()
    {
        // A Latin-1 name with a no-break space: neither is to be rewritten.
        dir_->makeDirectory("j\xE9\xC2\xA0");
        const std::string emulator = *dir_ / "j\xE9\xC2\xA0";
        dir_->write("QMel_DBoyPath.ini", emulator);
        start();
        // Ctrl+End puts the caret after the last character, so the x is appended and no byte of
        // the name is retyped.
        QTest::keyClick(window_->Memo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(window_->Memo1, QStringLiteral("x"));
        QTest::mouseClick(window_->Quit, Qt::LeftButton);
        QCOMPARE(halts_, 1);
        // Saved inside the folder Memo1 names: its bytes as loaded, then the typed x.
        QCOMPARE(readBytes(emulator + "/QMel_DBoyPath.ini"), emulator + "x");
    }
};

// QTEST_MAIN makes the application and runs the slots in order; the moc output is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(WindowFrameTest)
#include "WindowFrameTest.moc"
