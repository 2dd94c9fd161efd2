#pragma once

// The browser's native controls: the drive box and the directory list draw
// their rows with glyphs, the file list shows names. They show what the
// rules hold and hand the user's choices to them, each under the failure
// report.

#include "ui/FormDescription.h"
#include "ui/browser/RomBrowser.h"
#include "ui/win32/Glyphs.h"

#include <windows.h>

namespace qmel {

class BrowserControls {
public:
    BrowserControls(RomBrowser& browser, HWND driveBox, HWND directoryList, HWND fileList);
    ~BrowserControls();
    BrowserControls(const BrowserControls&) = delete;
    BrowserControls& operator=(const BrowserControls&) = delete;

    // WM_MEASUREITEM: fixed row heights. Arrives while the controls are
    // created, so it goes by the control's kind alone.
    static void measure(ControlClass controlClass, MEASUREITEMSTRUCT& item);
    // WM_DRAWITEM for the drive box and the directory list.
    bool draw(const DRAWITEMSTRUCT& item);
    // WM_COMMAND from one of the three; false when it was not theirs.
    bool command(HWND control, int code);

private:
    void showDriveRows();
    void showDriveSelection();
    void showDirectoryRows();
    void showDirectorySelection();
    void showFileRows();
    void showFileSelection();
    void drawDriveRow(const DRAWITEMSTRUCT& item);
    void drawDirectoryRow(const DRAWITEMSTRUCT& item);

    RomBrowser& browser_;
    HWND driveBox_;
    HWND directoryList_;
    HWND fileList_;
    Glyphs glyphs_;
};

}  // namespace qmel
