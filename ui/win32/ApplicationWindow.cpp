/*
 * Keeps a hidden, zero-sized top-level window whose taskbar button stands for the program, and
 * passes that button's restore, minimize, close and activation on to the main window given by
 * setMainWindow. The static window procedure finds the object through the window's user data,
 * which is stored at WM_NCCREATE from the creation parameter. followMainWindow works the other way
 * round, so that the button follows the main window's own minimize and restore.
 */
#include "ui/win32/ApplicationWindow.h"

#include "ui/ApplicationTitle.h"

#include <stdexcept>

namespace qmel {

namespace {
constexpr const char* windowClass = "TQMelApplication";
}  // namespace

// True unless the loaded ntdll exports wine_get_version.
bool taskbarButtonBelongsToOwner()
{
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
}

ApplicationWindow::ApplicationWindow()
{
    // The class is registered once per process, and later constructions reuse it.
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!registered) {
        WNDCLASSEXA info{};
        info.cbSize = sizeof info;
        info.lpfnWndProc = &ApplicationWindow::windowProc;
        info.hInstance = instance;
        info.hIcon = LoadIconA(instance, "MAINICON");
        info.hIconSm = static_cast<HICON>(LoadImageA(instance, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                     GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        info.hCursor = LoadCursor(nullptr, IDC_ARROW);
        info.lpszClassName = windowClass;
        if (!RegisterClassExA(&info))
            throw std::runtime_error("Cannot register the application window's class");
        // The flag is set only after RegisterClassExA succeeds, so the next construction tries a
        // failed registration again.
        registered = true;
    }
    // No size, left of and above every screen: a taskbar button, and nothing
    // to see (Wine maps no window that lies wholly off the screens).
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN) - 100, top = GetSystemMetrics(SM_YVIRTUALSCREEN) - 100;
    // Passing this as the creation parameter lets windowProc bind the window to this object at
    // WM_NCCREATE.
    handle_ = CreateWindowExA(0, windowClass, ApplicationTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                              left, top, 0, 0, nullptr, nullptr, instance, this);
    if (!handle_)
        throw std::runtime_error("Cannot create the application window");
}

ApplicationWindow::~ApplicationWindow()
{
    if (handle_)
        DestroyWindow(handle_);
}

void ApplicationWindow::show(bool minimized)
{
    ShowWindow(handle_, minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
}

void ApplicationWindow::followMainWindow(WPARAM systemCommand)
{
    // The system uses the low four bits of a system command, hence the 0xFFF0 mask. The IsIconic
    // tests skip a ShowWindow that would change nothing.
    if ((systemCommand & 0xFFF0) == SC_MINIMIZE && !IsIconic(handle_))
        ShowWindow(handle_, SW_SHOWMINNOACTIVE);
    else if ((systemCommand & 0xFFF0) == SC_RESTORE && IsIconic(handle_))
        ShowWindow(handle_, SW_SHOWNOACTIVATE);
}

LRESULT CALLBACK ApplicationWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* self = reinterpret_cast<ApplicationWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // handle_ is still null until CreateWindowExA returns, so messages sent during creation go to
    // DefWindowProcA and not to handle.
    if (self && self->handle_ == window)
        return self->handle(message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT ApplicationWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSCOMMAND:
        // The taskbar button's clicks and its menu.
        if (main_ && (wParam & 0xFFF0) == SC_RESTORE) {
            // This window leaves the minimized state first, and then the main window is restored
            // or shown and brought to the front.
            ShowWindow(handle_, SW_SHOWNOACTIVATE);
            ShowWindow(main_, IsIconic(main_) ? SW_RESTORE : SW_SHOW);
            SetForegroundWindow(main_);
            return 0;
        }
        if (main_ && (wParam & 0xFFF0) == SC_MINIMIZE) {
            ShowWindow(main_, SW_SHOWMINNOACTIVE);
            ShowWindow(handle_, SW_SHOWMINNOACTIVE);
            return 0;
        }
        if (main_ && (wParam & 0xFFF0) == SC_CLOSE) {
            // Close in the button's menu is the main window's close request.
            PostMessageA(main_, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // Activated through its button while not minimized: the main window
        // takes the activation.
        if (main_ && LOWORD(wParam) != WA_INACTIVE && !IsIconic(handle_) && IsWindowVisible(main_)) {
            SetActiveWindow(main_);
            return 0;
        }
        break;
    // Returning 0 keeps DefWindowProcA from destroying this window, so only the main window
    // decides whether the program closes.
    case WM_CLOSE:
        if (main_)
            PostMessageA(main_, WM_CLOSE, 0, 0);
        return 0;
    default: break;
    }
    return DefWindowProcA(handle_, message, wParam, lParam);
}

}  // namespace qmel
