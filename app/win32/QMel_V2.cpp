// The program on Windows: builds the main window, loads the settings before
// the window shows, runs the message loop and halts.

#include "platform/Platform.h"
#include "platform/win32/DllSearch.h"
#include "platform/win32/DosboxWaiter.h"
#include "ui/FailureReport.h"
#include "ui/win32/ApplicationWindow.h"
#include "ui/win32/FailureBox.h"
#include "ui/win32/QMel_Source.h"

#include <commctrl.h>
#include <objbase.h>
#include <windows.h>

#include <exception>

namespace {
// Waits for each message without using the processor; ends at WM_QUIT.
void runMessageLoop(TQMel_V1_by_Tavik& window)
{
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (window.preTranslate(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand)
{
    qmel::loadDllsFromTheSystemOnly();
    // Started again to wait for a DOSBox run: no window, no COM.
    if (const int waited = qmel::runAsDosboxWaiter(); waited >= 0)
        return waited;
    // The About picture is decoded through COM.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    qmel::setFailureBox(&qmel::showFailureBox);

    TQMel_V1_by_Tavik* window = nullptr;
    try {
        window = new TQMel_V1_by_Tavik(qmel::systemPlatform(), qmel::taskbarButtonBelongsToOwner());
        QMel_V1_by_Tavik = window;
    } catch (const std::exception& failure) {
        qmel::showFatalErrorBox(failure.what());
        return 1;
    }

    // The halt: from Quit's handler, at once; the loop ends with WM_QUIT.
    bool halted = false;
    window->setHalt([&halted, window] {
        halted = true;
        window->destroy();
        PostQuitMessage(0);
    });
    window->raiseOnCreate();
    if (!halted) {
        window->show(showCommand);
        runMessageLoop(*window);
    }
    delete window;
    QMel_V1_by_Tavik = nullptr;
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}
