#pragma once

// The main window on Windows: one instance of TQMel_V1_by_Tavik, built from
// the window description with native controls, with the handlers that call
// into the launcher core.

#include "core/LauncherState.h"
#include "core/LauncherWindow.h"
#include "ui/CloseSequence.h"
#include "ui/FormDescription.h"
#include "ui/browser/FileEdit.h"

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace qmel {
class ApplicationWindow;
class BrowserControls;
class Platform;
class RomBrowser;
}  // namespace qmel

class TQMel_V1_by_Tavik : public qmel::LauncherWindow, public qmel::FileEdit {
public:
    // Builds the window, hidden, with every control; raises no event of the
    // event table. With applicationWindow it is owned by the application
    // window, which carries the taskbar button. Throws when a part of it
    // cannot be built.
    TQMel_V1_by_Tavik(qmel::Platform& platform, bool applicationWindow);
    ~TQMel_V1_by_Tavik() override;
    TQMel_V1_by_Tavik(const TQMel_V1_by_Tavik&) = delete;
    TQMel_V1_by_Tavik& operator=(const TQMel_V1_by_Tavik&) = delete;

    HWND Handle = nullptr;
    // The controls, owned by the window.
    HWND About = nullptr, Image1 = nullptr, Memo3 = nullptr, FileManager = nullptr, Controls = nullptr,
         GroupBox1 = nullptr, GameboyRoms = nullptr, DBoyPath = nullptr, Start = nullptr, Edit1 = nullptr,
         DriveComboBox1 = nullptr, DirectoryListBox1 = nullptr, FileListBox1 = nullptr, StatusBar1 = nullptr,
         MailToMe = nullptr, Quit = nullptr, Memo1 = nullptr, Memo2 = nullptr;

    // The handlers.
    void StartClick(HWND Sender);
    void MailToMeClick(HWND Sender);
    void QuitClick(HWND Sender);
    void Test(HWND Sender);
    void SciezkaRomy(HWND Sender);
    void SaveConfig(HWND Sender, TCloseAction& Action);

    // Raises OnCreate under the failure report.
    void raiseOnCreate();
    // Shows the window as the start request asks.
    void show(int showCommand);
    // Hides and destroys the window; no handler runs.
    void destroy();
    // What ends the program; the frame installs the real halt.
    void setHalt(std::function<void()> halt) { halt_ = std::move(halt); }
    // Keys the window takes before its controls (Tab, Enter); true when
    // the message was used up.
    bool preTranslate(const MSG& message);

    // The control of that name, or null.
    HWND control(const std::string& name) const;
    // The window that owns this one and carries the taskbar button.
    HWND applicationWindow() const;
    // Whether the focus coming to this control by the keyboard selects all its text.
    bool selectsAllOnKeyboardFocus(HWND control) const;
    qmel::RomBrowser& browser() { return *browser_; }

    // LauncherWindow
    std::string memoText(qmel::Memo memo) const override;
    void setMemoText(qmel::Memo memo, const std::string& text) override;
    std::string editText() const override;
    void setStatusText(const std::string& text) override;
    std::string directoryListDirectory() const override;
    void setDirectoryListDirectory(const std::string& text) override;
    // FileEdit, for Edit1
    void setFileEditText(const std::string& bytes) override;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void createWindow(bool applicationWindow);
    void buildControls();
    HWND& member(const std::string& name);
    void command(int id, int code, HWND control);
    HBRUSH controlColour(HDC dc, HWND control);
    void activate(bool active);
    void followClientSize(int width, int height);
    // Sets a status panel's text, and keeps it whole for a new width.
    void showStatusPanelText(int panel, const std::string& text);

    qmel::Platform& platform_;
    // Owns the main window: the taskbar button's window.
    std::unique_ptr<qmel::ApplicationWindow> application_;
    std::unique_ptr<qmel::RomBrowser> browser_;
    std::unique_ptr<qmel::BrowserControls> browserControls_;
    std::array<HWND, qmel::MainWindowControls.size()> controls_{};
    std::function<void()> halt_;
    HFONT windowFont_ = nullptr;
    HFONT aboutFont_ = nullptr;
    HBRUSH silver_ = nullptr;
    HWND hints_ = nullptr;
    HWND lastFocus_ = nullptr;
    std::array<std::string, 2> statusTexts_;  // whole, as set
};

// The one main window of the program.
extern TQMel_V1_by_Tavik* QMel_V1_by_Tavik;

// The launcher state of this run.
qmel::LauncherState& launcherState();
