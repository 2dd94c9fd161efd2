#pragma once

// The main window: one instance of TQMel_V1_by_Tavik, built from the window
// description, with the handlers that call into the launcher core.

#include "core/LauncherState.h"
#include "core/LauncherWindow.h"
#include "ui/CloseSequence.h"
#include "ui/FormDescription.h"
#include "ui/qt/BorderDragUndo.h"

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <memory>

class QGroupBox;

namespace qmel {
class AboutPicture;
class ByteLineEdit;
class ByteMemo;
class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class Platform;
class PushButton;
class RomBrowser;
class StatusBar;
}  // namespace qmel

class TQMel_V1_by_Tavik : public QWidget, public qmel::LauncherWindow {
    Q_OBJECT
public:
    explicit TQMel_V1_by_Tavik(qmel::Platform& platform, QWidget* parent = nullptr);
    ~TQMel_V1_by_Tavik() override;

    // The controls, owned by the window.
    qmel::PushButton* Start = nullptr;
    qmel::ByteLineEdit* Edit1 = nullptr;
    qmel::DriveComboBox* DriveComboBox1 = nullptr;
    qmel::DirectoryListBox* DirectoryListBox1 = nullptr;
    qmel::FileListBox* FileListBox1 = nullptr;
    qmel::StatusBar* StatusBar1 = nullptr;
    qmel::PushButton* MailToMe = nullptr;
    qmel::PushButton* Quit = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* DBoyPath = nullptr;
    QGroupBox* GameboyRoms = nullptr;
    QGroupBox* Controls = nullptr;
    QGroupBox* FileManager = nullptr;
    QGroupBox* About = nullptr;
    qmel::ByteMemo* Memo3 = nullptr;
    qmel::AboutPicture* Image1 = nullptr;
    qmel::ByteMemo* Memo1 = nullptr;
    qmel::ByteMemo* Memo2 = nullptr;

    // The handlers.
    void StartClick(QObject* Sender);
    void MailToMeClick(QObject* Sender);
    void QuitClick(QObject* Sender);
    void Test(QObject* Sender);
    void SciezkaRomy(QObject* Sender);
    void SaveConfig(QObject* Sender, TCloseAction& Action);

    // Raises OnCreate once the window is built, under the failure report.
    void raiseOnCreate();
    // What ends the program; the frame installs the real halt.
    void setHalt(std::function<void()> halt) { halt_ = std::move(halt); }

    qmel::RomBrowser& browser() { return *browser_; }

    // LauncherWindow
    std::string memoText(qmel::Memo memo) const override;
    void setMemoText(qmel::Memo memo, const std::string& text) override;
    std::string editText() const override;
    void setStatusText(const std::string& text) override;
    std::string directoryListDirectory() const override;
    void setDirectoryListDirectory(const std::string& text) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void buildControls();
    QWidget* createControl(const qmel::ControlDescription& description, QWidget* parent);
    void bindEvents();
    // Maximized, full screen or minimized: sizes that are not the designed one.
    bool isGrown() const;
    static QSize designedSize();
    // Whether the window system tells a new state no later than the new size.
    static bool stateComesWithSize();
    // After a new place or size: a size other than the designed one in the
    // normal state is undone, back where the window stood before.
    void undoBorderDrag();
    // Status panel 1 says which folder is being read, then what it said before.
    void showReading(const std::optional<std::string>& folder);

    // How long the start-up waits for its folders before the window shows.
    static constexpr std::chrono::milliseconds StartUpReadWait{500};

    qmel::Platform& platform_;
    std::unique_ptr<qmel::RomBrowser> browser_;
    std::function<void()> halt_;
    qmel::BorderDragUndo borderDragUndo_{*this, designedSize()};
    QString statusBeforeReading_;
};

// The one main window of the program.
extern TQMel_V1_by_Tavik* QMel_V1_by_Tavik;

// The launcher state of this run.
qmel::LauncherState& launcherState();
