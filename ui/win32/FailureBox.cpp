#include "ui/win32/FailureBox.h"

#include "core/FailureMessage.h"
#include "ui/ApplicationTitle.h"

#include <windows.h>

namespace qmel {

void showFailureBox(const std::string& message)
{
    // Owned by the active window, which it disables; before the window shows
    // there is none, and the box stops the whole task instead.
    HWND owner = GetActiveWindow();
    const UINT modality = owner ? MB_APPLMODAL : MB_TASKMODAL;
    MessageBoxA(owner, failureBoxText(message).c_str(), ApplicationTitle, MB_OK | MB_ICONSTOP | modality);
}

void showFatalErrorBox(const std::string& message)
{
    MessageBoxA(nullptr, message.c_str(), "Application Error", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

}  // namespace qmel
