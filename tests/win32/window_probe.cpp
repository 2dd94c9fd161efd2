// Reads the running program's window from outside, as another Windows
// process on the same desktop does, for the journeys to wait on:
//   window_probe text NAME      the text of control NAME (WM_GETTEXT)
//   window_probe selected NAME  the selected row of list NAME, -1 for none
//   window_probe rows NAME      the number of rows of list NAME
//   window_probe focus          the control holding the keyboard focus
//   window_probe active         "yes" when the main window is the active one
//   window_probe ended PID      "yes" when process PID has ended
//   window_probe client         "X Y WIDTH HEIGHT": the client area on the desktop
//   window_probe maximize       maximizes the window, as its maximize box does
//   window_probe zoomed         "yes" when the window is maximized
// Prints the answer on one line; exit code 1 when the window or the control
// is not there (yet), 2 for a wrong request. With QMEL_PROBE_DESKTOP set,
// the window is looked for on that desktop (a Wine virtual desktop).

#include "ui/FormDescription.h"
#include "ui/win32/NativeControls.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT answerMs = 5000;

struct Search {
    int id;
    HWND found;
};

BOOL CALLBACK findById(HWND child, LPARAM data)
{
    auto* wanted = reinterpret_cast<Search*>(data);
    if (GetDlgCtrlID(child) != wanted->id)
        return TRUE;
    wanted->found = child;
    return FALSE;
}

HWND findControl(HWND window, const char* name)
{
    for (std::size_t i = 0; i < qmel::MainWindowControls.size(); ++i) {
        if (std::strcmp(qmel::MainWindowControls[i].name, name) != 0)
            continue;
        // Some controls lie inside a group box: search every descendant.
        Search search{qmel::FirstControlId + static_cast<int>(i), nullptr};
        EnumChildWindows(window, findById, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    return nullptr;
}

const char* nameOf(HWND window, HWND control)
{
    if (!control || GetAncestor(control, GA_ROOT) != window)
        return "none";
    const int index = GetDlgCtrlID(control) - qmel::FirstControlId;
    if (index < 0 || index >= static_cast<int>(qmel::MainWindowControls.size()))
        return "other";
    return qmel::MainWindowControls[static_cast<std::size_t>(index)].name;
}

bool ask(HWND control, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR& result)
{
    return SendMessageTimeoutA(control, message, wParam, lParam, SMTO_ABORTIFHUNG, answerMs, &result) != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string request = argc > 1 ? argv[1] : "";
    if (request == "ended" && argc == 3) {
        const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
        const bool ended = !process || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        if (process)
            CloseHandle(process);
        std::puts(ended ? "yes" : "no");
        return 0;
    }
    if (const char* desktop = std::getenv("QMEL_PROBE_DESKTOP")) {
        HDESK other = OpenDesktopA(desktop, 0, FALSE, GENERIC_ALL);
        if (!other || !SetThreadDesktop(other))
            return 1;
    }
    HWND window = FindWindowA("TQMel_V1_by_Tavik", nullptr);
    if (!window || !IsWindowVisible(window))
        return 1;
    if (request == "active") {
        std::puts(GetForegroundWindow() == window ? "yes" : "no");
        return 0;
    }
    if (request == "client") {
        RECT client{};
        POINT corner{0, 0};
        if (!GetClientRect(window, &client) || !ClientToScreen(window, &corner))
            return 1;
        std::printf("%ld %ld %ld %ld\n", corner.x, corner.y, client.right, client.bottom);
        return 0;
    }
    if (request == "maximize") {
        PostMessageA(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        return 0;
    }
    if (request == "zoomed") {
        std::puts(IsZoomed(window) ? "yes" : "no");
        return 0;
    }
    if (request == "focus") {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info))
            return 1;
        std::puts(nameOf(window, info.hwndFocus));
        return 0;
    }
    if (argc != 3 || (request != "text" && request != "selected" && request != "rows"))
        return 2;
    HWND control = findControl(window, argv[2]);
    if (!control)
        return 1;
    DWORD_PTR result = 0;
    if (request == "selected" || request == "rows") {
        if (!ask(control, request == "rows" ? LB_GETCOUNT : LB_GETCURSEL, 0, 0, result))
            return 1;
        std::printf("%d\n", static_cast<int>(static_cast<LRESULT>(result)));
        return 0;
    }
    DWORD_PTR length = 0;
    if (!ask(control, WM_GETTEXTLENGTH, 0, 0, length))
        return 1;
    std::string text(length + 1, '\0');
    if (!ask(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), result))
        return 1;
    text.resize(result);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::putchar('\n');
    return 0;
}
