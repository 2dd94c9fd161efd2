#include "ui/win32/QMel_Source.h"

#include "core/Launches.h"
#include "core/MemoFile.h"
#include "core/Settings.h"
#include "platform/Platform.h"
#include "ui/FailureReport.h"
#include "ui/browser/ListKeys.h"
#include "ui/browser/RomBrowser.h"
#include "ui/win32/ApplicationWindow.h"
#include "ui/win32/BrowserControls.h"
#include "ui/win32/KeyboardRing.h"
#include "ui/win32/NativeControls.h"

#include <commctrl.h>

#include <stdexcept>

TQMel_V1_by_Tavik* QMel_V1_by_Tavik = nullptr;

namespace {
// The launcher state lives for the whole run, outside the window.
qmel::LauncherState unitLauncherState;

constexpr const char* windowClass = "TQMel_V1_by_Tavik";
constexpr DWORD windowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

std::string windowText(HWND control)
{
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    const int length = GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

// Memo3 and Image1 live in the About box: it hands their colour questions on.
LRESULT CALLBACK aboutBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR window)
{
    if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLOREDIT)
        return SendMessageA(reinterpret_cast<HWND>(window), message, wParam, lParam);
    return DefSubclassProc(box, message, wParam, lParam);
}

// A memo takes no more than a settings file the next start reads back: a
// key beyond that is refused, a paste cut to what fits. The edit control's
// own limit would cut a line break in half, leaving a lone CR that the load
// reads as two bytes.
LRESULT CALLBACK memoProc(HWND memo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    std::string insert;
    if (message == WM_CHAR && wParam == '\r')
        insert = "\r\n";
    else if (message == WM_CHAR && (wParam >= 0x20 || wParam == '\t') && wParam != 0x7F)
        insert.assign(1, static_cast<char>(wParam));
    else if (message == WM_PASTE && !(GetWindowLongA(memo, GWL_STYLE) & ES_READONLY) && OpenClipboard(memo)) {
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            if (const char* text = static_cast<const char*>(GlobalLock(data))) {
                insert = text;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        if (insert.empty())
            return DefSubclassProc(memo, message, wParam, lParam);
    } else {
        return DefSubclassProc(memo, message, wParam, lParam);
    }
    DWORD from = 0, to = 0;
    SendMessageA(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    const std::size_t fits = qmel::memoInsertionThatFits(windowText(memo), from, to, insert);
    if (fits < insert.size())
        MessageBeep(MB_OK);
    if (message == WM_CHAR)
        return fits == insert.size() ? DefSubclassProc(memo, message, wParam, lParam) : 0;
    if (fits > 0)
        SendMessageA(memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(insert.substr(0, fits).c_str()));
    return 0;
}

}  // namespace

qmel::LauncherState& launcherState() { return unitLauncherState; }

TQMel_V1_by_Tavik::TQMel_V1_by_Tavik(qmel::Platform& platform, bool applicationWindow) : platform_(platform)
{
    windowFont_ = qmel::createWindowFont();
    aboutFont_ = qmel::createAboutFont();
    silver_ = CreateSolidBrush(RGB(192, 192, 192));
    // The browser's three lists start in the current directory and report nothing.
    browser_ = std::make_unique<qmel::RomBrowser>(platform_, *this);
    browser_->setOnFileDoubleClick([this] { StartClick(FileListBox1); });
    browser_->setOnChange([this] { SciezkaRomy(DirectoryListBox1); });
    createWindow(applicationWindow);
    buildControls();
    // The controls' windows exist now: the browser fills its lists.
    browserControls_ = std::make_unique<qmel::BrowserControls>(*browser_, DriveComboBox1, DirectoryListBox1,
                                                               FileListBox1);
    browser_->createWindows();
}

TQMel_V1_by_Tavik::~TQMel_V1_by_Tavik()
{
    destroy();
    browserControls_.reset();
    DeleteObject(windowFont_);
    DeleteObject(aboutFont_);
    DeleteObject(silver_);
}

void TQMel_V1_by_Tavik::createWindow(bool applicationWindow)
{
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!registered) {
        WNDCLASSEXA info{};
        info.cbSize = sizeof info;
        info.lpfnWndProc = &TQMel_V1_by_Tavik::windowProc;
        info.hInstance = instance;
        info.hIcon = LoadIconA(instance, "MAINICON");
        info.hIconSm = static_cast<HICON>(LoadImageA(instance, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                     GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        info.hCursor = LoadCursor(nullptr, IDC_ARROW);
        info.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        info.lpszClassName = windowClass;
        if (!RegisterClassExA(&info))
            throw std::runtime_error("Cannot register the main window's class");
        registered = true;
    }
    // The described size is the client area; the outer size follows from the frame.
    RECT outer{0, 0, qmel::MainWindow.clientWidth, qmel::MainWindow.clientHeight};
    AdjustWindowRectEx(&outer, windowStyle, FALSE, 0);
    if (applicationWindow)
        application_ = std::make_unique<qmel::ApplicationWindow>();
    Handle = CreateWindowExA(0, windowClass, qmel::MainWindow.caption, windowStyle, qmel::MainWindow.left,
                             qmel::MainWindow.top, outer.right - outer.left, outer.bottom - outer.top,
                             application_ ? application_->handle() : nullptr, nullptr, instance, this);
    if (!Handle)
        throw std::runtime_error("Cannot create the main window");
    if (application_)
        application_->setMainWindow(Handle);
}

HWND& TQMel_V1_by_Tavik::member(const std::string& name)
{
    HWND* members[] = {&About, &Image1, &Memo3, &FileManager, &Controls, &GroupBox1, &GameboyRoms, &DBoyPath, &Start,
                       &Edit1, &DriveComboBox1, &DirectoryListBox1, &FileListBox1, &StatusBar1, &MailToMe, &Quit,
                       &Memo1, &Memo2};
    for (std::size_t i = 0; i < qmel::MainWindowControls.size(); ++i) {
        if (name == qmel::MainWindowControls[i].name)
            return *members[i];
    }
    throw std::logic_error("No control " + name);
}

void TQMel_V1_by_Tavik::buildControls()
{
    for (std::size_t i = 0; i < qmel::MainWindowControls.size(); ++i) {
        const qmel::ControlDescription& description = qmel::MainWindowControls[i];
        HWND parent = description.parent[0] ? control(description.parent) : Handle;
        HWND created = qmel::createNativeControl(description, static_cast<int>(i), parent);
        // Each control lies over every one created before it.
        SetWindowPos(created, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        controls_[i] = created;
        member(description.name) = created;
        if (description.controlClass != qmel::ControlClass::StatusBar)
            SendMessageA(created, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_), FALSE);
    }
    SetWindowSubclass(About, aboutBoxProc, 0, reinterpret_cast<DWORD_PTR>(Handle));
    // Typing and pasting stop at what a settings file can hold, so a save
    // never writes a file the next start refuses. The control's own limit
    // stays as a bound for whatever else inserts text.
    for (HWND memo : {Memo1, Memo2}) {
        SendMessageA(memo, EM_SETLIMITTEXT, qmel::MemoCapacity, 0);
        SetWindowSubclass(memo, memoProc, 0, 0);
    }

    SendMessageA(Memo3, WM_SETFONT, reinterpret_cast<WPARAM>(aboutFont_), FALSE);
    SetWindowTextA(Memo3, qmel::aboutText("\r\n").c_str());

    hints_ = qmel::createButtonHints(Handle, [this](const std::string& name) { return control(name); });
    qmel::addStatusHint(hints_, Handle, StatusBar1);

    qmel::setStatusPanels(StatusBar1);
    showStatusPanelText(0, qmel::StatusPanel0Text);
    showStatusPanelText(1, qmel::StatusReadyText);
}

void TQMel_V1_by_Tavik::showStatusPanelText(int panel, const std::string& text)
{
    statusTexts_[static_cast<std::size_t>(panel)] = text;
    qmel::setStatusPanelText(StatusBar1, panel, text, panel == 1 ? hints_ : nullptr);
}

bool TQMel_V1_by_Tavik::selectsAllOnKeyboardFocus(HWND window) const
{
    for (std::size_t i = 0; i < qmel::MainWindowControls.size(); ++i) {
        if (controls_[i] == window)
            return qmel::selectsAllOnKeyboardFocus(qmel::MainWindowControls[i].controlClass);
    }
    return false;
}

HWND TQMel_V1_by_Tavik::control(const std::string& name) const
{
    for (std::size_t i = 0; i < qmel::MainWindowControls.size(); ++i) {
        if (name == qmel::MainWindowControls[i].name)
            return controls_[i];
    }
    return nullptr;
}

void TQMel_V1_by_Tavik::raiseOnCreate()
{
    qmel::reportFailures([this] { Test(Handle); });
}

HWND TQMel_V1_by_Tavik::applicationWindow() const { return application_ ? application_->handle() : nullptr; }

void TQMel_V1_by_Tavik::show(int showCommand)
{
    const bool minimized = showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE ||
                           showCommand == SW_SHOWMINNOACTIVE || showCommand == SW_FORCEMINIMIZE;
    if (!application_) {
        ShowWindow(Handle, showCommand);
        UpdateWindow(Handle);
        return;
    }
    application_->show(minimized);
    // Minimized, the main window is minimized as well, which Windows shows
    // nowhere for an owned window: the taskbar button restores it.
    ShowWindow(Handle, minimized ? SW_SHOWMINNOACTIVE : showCommand);
    UpdateWindow(Handle);
}

void TQMel_V1_by_Tavik::destroy()
{
    if (!Handle)
        return;
    ShowWindow(Handle, SW_HIDE);
    HWND window = Handle;
    Handle = nullptr;  // from here on no message reaches a handler
    DestroyWindow(window);
    application_.reset();
}

LRESULT CALLBACK TQMel_V1_by_Tavik::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* self = reinterpret_cast<TQMel_V1_by_Tavik*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && self->Handle == window)
        return self->handle(message, wParam, lParam);
    if (message == WM_MEASUREITEM) {
        // Sent while the owner-drawn controls are created.
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        const int index = static_cast<int>(item->CtlID) - qmel::FirstControlId;
        if (index >= 0 && index < static_cast<int>(qmel::MainWindowControls.size()))
            qmel::BrowserControls::measure(qmel::MainWindowControls[static_cast<std::size_t>(index)].controlClass,
                                           *item);
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT TQMel_V1_by_Tavik::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        const int index = static_cast<int>(item->CtlID) - qmel::FirstControlId;
        if (index >= 0 && index < static_cast<int>(qmel::MainWindowControls.size()))
            qmel::BrowserControls::measure(qmel::MainWindowControls[static_cast<std::size_t>(index)].controlClass,
                                           *item);
        return TRUE;
    }
    case WM_DRAWITEM:
        if (browserControls_ && browserControls_->draw(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam)))
            return TRUE;
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        if (HBRUSH brush = controlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
            return reinterpret_cast<LRESULT>(brush);
        break;
    case WM_SIZE:
        followClientSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ACTIVATE:
        activate(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_SETFOCUS:
        activate(true);
        return 0;
    case WM_CLOSE:
        // The window itself never goes away here: a save that went through
        // ends the message loop, and the halt destroys the window.
        qmel::closeSequence([this](TCloseAction& action) { SaveConfig(Handle, action); },
                            [] { PostQuitMessage(0); });
        return 0;
    case WM_SYSCOMMAND:
        // The taskbar button minimizes and restores with the window.
        if (application_)
            application_->followMainWindow(wParam);
        break;
    case WM_QUERYENDSESSION:
        return TRUE;  // Windows may end the session; nothing is asked
    case WM_ENDSESSION:
        if (wParam) {
            // Ends now, without OnClose and without saving.
            destroy();
            ExitProcess(0);
        }
        return 0;
    default: break;
    }
    return DefWindowProcA(Handle, message, wParam, lParam);
}

void TQMel_V1_by_Tavik::command(int id, int code, HWND from)
{
    if (from == Start && code == BN_CLICKED)
        qmel::reportFailures([this] { StartClick(Start); });
    else if (from == MailToMe && code == BN_CLICKED)
        qmel::reportFailures([this] { MailToMeClick(MailToMe); });
    else if (from == Quit && code == BN_CLICKED)
        qmel::reportFailures([this] { QuitClick(Quit); });
    else if (from && browserControls_)
        browserControls_->command(from, code);
    (void)id;
}

HBRUSH TQMel_V1_by_Tavik::controlColour(HDC dc, HWND from)
{
    if (from != Memo3)
        return nullptr;
    SetBkColor(dc, RGB(192, 192, 192));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return silver_;
}

void TQMel_V1_by_Tavik::activate(bool active)
{
    if (!active) {
        HWND focus = GetFocus();
        if (focus && IsChild(Handle, focus))
            lastFocus_ = focus;
        return;
    }
    // The first time, and whenever no control had it, the focus goes to the
    // first control of the keyboard order.
    HWND target = lastFocus_ && IsWindow(lastFocus_) ? lastFocus_
                                                     : qmel::nextInKeyboardOrder(nullptr, false, [this](const std::string& name) { return control(name); });
    if (target)
        SetFocus(target);
}

void TQMel_V1_by_Tavik::followClientSize(int width, int height)
{
    // The status bar keeps to the bottom edge across the full width;
    // everything else keeps its place. Its old pixels are not carried to the
    // new place: the window's background, erased over all it newly shows,
    // would cover them there, and only the bar's new part would be drawn.
    if (StatusBar1) {
        SetWindowPos(StatusBar1, nullptr, 0, height - qmel::StatusBarHeight, width, qmel::StatusBarHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
        qmel::setStatusPanels(StatusBar1);
        // Shortened anew for the panel's new width.
        for (int panel = 0; panel < 2; ++panel)
            showStatusPanelText(panel, statusTexts_[static_cast<std::size_t>(panel)]);
    }
}

bool TQMel_V1_by_Tavik::preTranslate(const MSG& message)
{
    if (message.message != WM_KEYDOWN || !Handle || !IsChild(Handle, message.hwnd))
        return false;
    const bool control = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    if (control || alt)
        return false;
    HWND focus = GetFocus();
    if (message.wParam == VK_TAB) {
        const bool backwards = GetKeyState(VK_SHIFT) < 0;
        if (HWND next = qmel::nextInKeyboardOrder(focus, backwards, [this](const std::string& name) { return this->control(name); }))
            qmel::focusByKeyboard(next, selectsAllOnKeyboardFocus(next));
        return true;
    }
    if (message.wParam == VK_RETURN) {
        // Enter without Shift presses the focused button; no button is the
        // default one.
        if (focus == Start || focus == MailToMe || focus == Quit) {
            if (GetKeyState(VK_SHIFT) >= 0)
                SendMessageA(Handle, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                             reinterpret_cast<LPARAM>(focus));
            return true;
        }
        if (focus == DirectoryListBox1) {
            qmel::reportFailures([this] { qmel::directoryListKeyPress(browser_->directoryList(), qmel::EnterKey); });
            return true;
        }
        if (focus == Edit1 || focus == FileListBox1 || focus == DriveComboBox1)
            return true;  // nothing happens, and nothing beeps
    }
    return false;
}

void TQMel_V1_by_Tavik::StartClick(HWND) { qmel::StartClick(unitLauncherState, *this, platform_); }

void TQMel_V1_by_Tavik::MailToMeClick(HWND) { qmel::MailToMeClick(platform_); }

void TQMel_V1_by_Tavik::QuitClick(HWND)
{
    qmel::quitSequence([this] { qmel::SaveConfig(unitLauncherState, *this, platform_); }, halt_);
}

void TQMel_V1_by_Tavik::Test(HWND) { qmel::Test(unitLauncherState, *this, platform_); }

void TQMel_V1_by_Tavik::SciezkaRomy(HWND) { qmel::SciezkaRomy(*this); }

void TQMel_V1_by_Tavik::SaveConfig(HWND, TCloseAction&) { qmel::SaveConfig(unitLauncherState, *this, platform_); }

std::string TQMel_V1_by_Tavik::memoText(qmel::Memo memo) const
{
    return windowText(memo == qmel::Memo::Memo1 ? Memo1 : Memo2);
}

void TQMel_V1_by_Tavik::setMemoText(qmel::Memo memo, const std::string& text)
{
    SetWindowTextA(memo == qmel::Memo::Memo1 ? Memo1 : Memo2, text.c_str());
}

std::string TQMel_V1_by_Tavik::editText() const { return windowText(Edit1); }

void TQMel_V1_by_Tavik::setStatusText(const std::string& text)
{
    showStatusPanelText(1, text);
    // The text must be on screen while the start is in progress.
    UpdateWindow(StatusBar1);
}

std::string TQMel_V1_by_Tavik::directoryListDirectory() const { return browser_->directoryList().directory(); }

void TQMel_V1_by_Tavik::setDirectoryListDirectory(const std::string& text)
{
    browser_->directoryList().setDirectory(text);
}

void TQMel_V1_by_Tavik::setFileEditText(const std::string& bytes)
{
    if (!Edit1)
        return;
    SetWindowTextA(Edit1, bytes.c_str());
    SendMessageA(Edit1, EM_SETSEL, 0, -1);
}
