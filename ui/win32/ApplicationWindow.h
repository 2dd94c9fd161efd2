#pragma once

// The application's own window, titled with the application title: it owns
// the main window, so that Windows gives the program one taskbar button and
// one task-switcher entry, labelled "QMel v1.2", while the main window's
// title bar keeps its caption. It is never seen itself: shown with no size
// beside the screen. Minimizing either minimizes both; restoring either
// (the taskbar button restores this one) restores both.

#include <windows.h>

namespace qmel {

// Whether the desktop gives an owned window's taskbar button to its owner, as
// Windows does. Wine's X desktop labels every window by its own title and
// skips an owned window in its task lists, so there the main window stays
// unowned and carries its own entry.
bool taskbarButtonBelongsToOwner();

class ApplicationWindow {
public:
    // Throws when the window cannot be made.
    ApplicationWindow();
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    HWND handle() const { return handle_; }
    // The main window, which it activates, minimizes, restores and closes.
    void setMainWindow(HWND main) { main_ = main; }
    // Gives the taskbar its button, minimized when the start request asks so.
    void show(bool minimized);
    // The main window's own minimize and restore, so that the button follows.
    void followMainWindow(WPARAM systemCommand);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;
    HWND main_ = nullptr;
};

}  // namespace qmel
