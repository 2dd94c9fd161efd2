// The Win32 window on a real (Wine) desktop: built from the window
// description, driven by keyboard input the system delivers, and its
// resources as the program carries them.

#include "core/LauncherState.h"
#include "core/MemoFile.h"
#include "platform/Platform.h"
#include "ui/FormDescription.h"
#include "ui/HintTiming.h"
#include "ui/win32/QMel_Source.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <wincodec.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Reads a window's caption or an edit's contents as ANSI text. Anything longer than 511 characters
// is cut to fit the zero-filled buffer, which stays terminated.
std::string windowText(HWND window)
{
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Returns the registered class name. The 64-byte buffer is enough for the system and control class
// names the tests compare against.
std::string className(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Delivers messages until the state is reached, for at most 20 s.
bool waitFor(const std::function<bool()>& reached)
{
    // GetTickCount64 is used so the deadline does not wrap. The condition is checked before each
    // wait, so a state that already holds returns true without pumping anything.
    const ULONGLONG deadline = GetTickCount64() + 20000;
    while (!reached()) {
        if (GetTickCount64() > deadline)
            return false;
        // With no handles, this sleeps up to 50 ms or until any message or input arrives. The loop
        // then wakes promptly on input instead of spinning.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The global window gets the first look at each message. When preTranslate returns
            // true, the message counts as handled and is neither translated nor dispatched, so
            // keyboard handling goes through the same path the program uses.
            if (QMel_V1_by_Tavik && QMel_V1_by_Tavik->preTranslate(message))
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

// Queues one key press through the system input stream, so it reaches whichever window is in the
// foreground. It returns before anything is delivered; a later waitFor must pump the messages.
void pressKey(WORD key, bool shift = false)
{
    std::vector<INPUT> inputs;
    auto add = [&](WORD virtualKey, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    // The events are built in nesting order: Shift down, key down, key up, Shift up. All four go
    // in one SendInput batch, so no other input can land between them.
    if (shift)
        add(VK_SHIFT, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    if (shift)
        add(VK_SHIFT, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

class WindowTest : public ::testing::Test {
protected:
    // Each test gets a fresh empty working directory, a reset launcher state and a newly built
    // main window that is in the foreground. The tests drive the window through SendInput, which
    // only reaches the foreground window.
    void SetUp() override
    {
        // A start-up directory of its own: no settings files, nothing to list.
        char base[MAX_PATH], unique[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, base), 0u);
        // GetTempFileNameA with a zero unique number creates an empty file with a fresh name.
        // Deleting that file and creating a directory under the same name yields a unique
        // directory.
        ASSERT_NE(GetTempFileNameA(base, "qmw", 0, unique), 0u);
        ASSERT_TRUE(DeleteFileA(unique));
        ASSERT_TRUE(CreateDirectoryA(unique, nullptr));
        directory_ = unique;
        GetCurrentDirectoryA(MAX_PATH, previous_);
        // Relative paths now resolve inside the new directory. This is where TearDown expects the
        // two settings files, and it is why the file list starts empty.
        ASSERT_TRUE(SetCurrentDirectoryA(unique));

        // The launcher state is shared with the window code, so it is reset here. Tests then read
        // CommandLine as empty unless their own action set it.
        launcherState() = {};
        // As on Windows, whose taskbar gives the button to the owner.
        window_ = new TQMel_V1_by_Tavik(qmel::systemPlatform(), true);
        QMel_V1_by_Tavik = window_;
        // The halt hook is replaced with a lambda that only destroys the window.
        window_->setHalt([this] { window_->destroy(); });
        window_->raiseOnCreate();
        window_->show(SW_SHOWNORMAL);
        SetForegroundWindow(window_->Handle);
        // SetForegroundWindow can be refused or take effect late, so the test pumps messages until
        // the system reports the window as active. Every key test depends on this.
        ASSERT_TRUE(waitFor([this] { return GetForegroundWindow() == window_->Handle; }))
            << "the window never became the active one";
    }

    void TearDown() override
    {
        // The window is deleted while the global pointer still refers to it. The pointer is
        // cleared only afterwards, so waitFor and findHints never see a dangling value during
        // later tests.
        delete window_;
        QMel_V1_by_Tavik = nullptr;
        // The old working directory is restored first because Windows will not remove a directory
        // that is some process's current directory. The two settings files are deleted next so
        // that RemoveDirectoryA finds the directory empty.
        SetCurrentDirectoryA(previous_);
        DeleteFileA((directory_ + "\\QMel_DBoyPath.ini").c_str());
        DeleteFileA((directory_ + "\\Qmel_DBoyRoms.ini").c_str());
        RemoveDirectoryA(directory_.c_str());
    }

    HWND control(const char* name) const { return window_->control(name); }

    // Maps the focused window back to its name in MainWindowControls by comparing handles.
    // Anything unmatched becomes a readable failure message: the focused window's class, or
    // "nothing" when no window has focus.
    std::string focusName() const
    {
        HWND focus = GetFocus();
        for (const auto& description : qmel::MainWindowControls) {
            if (window_->control(description.name) == focus)
                return description.name;
        }
        return focus ? "a window of class " + className(focus) : "nothing";
    }

    TQMel_V1_by_Tavik* window_ = nullptr;
    std::string directory_;
    // This buffer holds the working directory from before SetUp, restored in TearDown.
    char previous_[MAX_PATH] = {};
};

TEST_F(WindowTest, OpensAtItsPlaceWithItsClientSizeAndAFixedFrame)
{
    RECT outer, client;
    GetWindowRect(window_->Handle, &outer);
    GetClientRect(window_->Handle, &client);
    // The outer rectangle is in screen coordinates, while the client rectangle always starts at
    // 0,0. So right and bottom give the client width and height, 536 by 427.
    EXPECT_EQ(outer.left, 261);
    EXPECT_EQ(outer.top, 134);
    EXPECT_EQ(client.right, 536);
    EXPECT_EQ(client.bottom, 427);
    EXPECT_EQ(windowText(window_->Handle), "QMel V1,2 by Tavik");
    const LONG style = GetWindowLongA(window_->Handle, GWL_STYLE);
    // The window has a maximize box but no sizing border. It can be maximized and restored, but
    // its frame cannot be dragged to a new size.
    EXPECT_FALSE(style & WS_THICKFRAME) << "the frame can be dragged to another size";
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
}

TEST_F(WindowTest, EveryControlIsTheDescribedNativeControlAtItsPlace)
{
    for (const auto& description : qmel::MainWindowControls) {
        SCOPED_TRACE(description.name);
        HWND window = control(description.name);
        ASSERT_NE(window, nullptr);
        // An empty parent name means the control sits directly on the main window. Otherwise its
        // parent is another described control, such as a group box.
        HWND parent = description.parent[0] ? control(description.parent) : window_->Handle;
        EXPECT_EQ(GetParent(window), parent);
        RECT place;
        GetWindowRect(window, &place);
        // Passing the RECT as two POINTs converts both corners from screen coordinates into the
        // parent's client coordinates. For example, a screen left of 300 with a parent client
        // origin at 270 becomes 30.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, description.left);
        EXPECT_EQ(place.top, description.top);
        EXPECT_EQ(place.right - place.left, description.width);
        // A drop-down list's box is as high as its own field; the picture
        // takes the picture's size, which is the described one.
        if (description.controlClass != qmel::ControlClass::DriveComboBox) {
            EXPECT_EQ(place.bottom - place.top, description.height);
        }

        // Each described class maps to the native window class it must be built from. Group boxes
        // and bit buttons are both Button windows, and memos are multi-line Edit windows.
        const std::string expected = [&] {
            switch (description.controlClass) {
            case qmel::ControlClass::GroupBox:
            case qmel::ControlClass::BitBtn: return "Button";
            case qmel::ControlClass::Memo:
            case qmel::ControlClass::Edit: return "Edit";
            case qmel::ControlClass::DriveComboBox: return "ComboBox";
            case qmel::ControlClass::DirectoryListBox:
            case qmel::ControlClass::FileListBox: return "ListBox";
            case qmel::ControlClass::StatusBar: return "msctls_statusbar32";
            case qmel::ControlClass::Image: return "QMelAboutPicture";
            }
            return "";
        }();
        // The comparison ignores case, so the result does not depend on the case in which a class
        // was registered or is reported.
        EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, className(window).c_str(), -1,
                                 expected.c_str(), -1),
                  CSTR_EQUAL)
            << className(window);
        // Only these two kinds carry their description text as a caption. Edits, lists and memos
        // hold contents that other tests check.
        if (description.controlClass == qmel::ControlClass::GroupBox ||
            description.controlClass == qmel::ControlClass::BitBtn) {
            EXPECT_EQ(windowText(window), description.text);
        }
    }
    // The About picture covers exactly 100 by 100 pixels from window point (416, 24).
    RECT picture;
    // The picture's 100 by 100 size and its corner at (416, 24) are fixed numbers that the pixel
    // test below relies on.
    GetWindowRect(control("Image1"), &picture);
    MapWindowPoints(nullptr, window_->Handle, reinterpret_cast<POINT*>(&picture), 2);
    EXPECT_EQ(picture.left, 416);
    EXPECT_EQ(picture.top, 24);
    EXPECT_EQ(picture.right - picture.left, 100);
    EXPECT_EQ(picture.bottom - picture.top, 100);
}

TEST_F(WindowTest, NoButtonIsTheDefaultOne)
{
    for (const char* name : {"Start", "MailToMe", "Quit"}) {
        SCOPED_TRACE(name);
        // BS_TYPEMASK isolates the button type. Any default-button style would differ from
        // BS_PUSHBUTTON and fail here.
        EXPECT_EQ(GetWindowLongA(control(name), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    }
}

TEST_F(WindowTest, FontsAndTheAboutText)
{
    auto fontOf = [](HWND window) {
        LOGFONTA font{};
        // WM_GETFONT returns the control's font handle. If no font was set, GetObjectA fills
        // nothing, the face name stays empty and the check fails.
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
        return font;
    };
    for (const char* name : {"Start", "Edit1", "Memo1", "FileListBox1", "About"}) {
        SCOPED_TRACE(name);
        const LOGFONTA font = fontOf(control(name));
        EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
        // A negative lfHeight is a character height in pixels that excludes internal leading. Here
        // it is 11 pixels.
        EXPECT_EQ(font.lfHeight, -11);
        EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    }
    const LOGFONTA about = fontOf(control("Memo3"));
    EXPECT_STREQ(about.lfFaceName, "Lucida Console");
    EXPECT_EQ(about.lfHeight, -11);
    EXPECT_EQ(about.lfCharSet, EASTEUROPE_CHARSET);

    std::string expected;
    for (std::size_t i = 0; i < qmel::AboutLines.size(); ++i)
        expected += (i ? "\r\n" : "") + std::string(qmel::AboutLines[i]);
    EXPECT_EQ(windowText(control("Memo3")), expected);
    const LONG style = GetWindowLongA(control("Memo3"), GWL_STYLE);
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_FALSE(style & (WS_HSCROLL | WS_VSCROLL));
}

TEST_F(WindowTest, TabAndShiftTabWalkTheRingFromStart)
{
    EXPECT_EQ(focusName(), "Start") << "the first focus";
    // The ring ends back on Start, so the forward walk also checks that Tab wraps from Memo3 to
    // the first control.
    const std::vector<std::string> ring{"Edit1",   "DriveComboBox1", "DirectoryListBox1", "FileListBox1", "MailToMe",
                                        "Quit",    "Memo1",          "Memo2",             "Memo3",        "Start"};
    for (const std::string& next : ring) {
        pressKey(VK_TAB);
        EXPECT_TRUE(waitFor([&] { return focusName() == next; })) << "Tab went to " << focusName() << ", not " << next;
    }
    // The walk starts one short of the end, because focus is already on Start. Shift+Tab then
    // visits Memo3 through Edit1, and the final press below must wrap from Edit1 to Start.
    for (auto back = ring.rbegin() + 1; back != ring.rend(); ++back) {
        pressKey(VK_TAB, true);
        EXPECT_TRUE(waitFor([&] { return focusName() == *back; }))
            << "Shift+Tab went to " << focusName() << ", not " << *back;
    }
    pressKey(VK_TAB, true);
    EXPECT_TRUE(waitFor([&] { return focusName() == "Start"; }));
}

// Neither memo takes more than a settings file the next start reads back:
// a key beyond the capacity is refused, a line break counts two, and a
// paste is cut to what fits. Each refusal is seen
// through the key after it, which the system delivers in order. (The
// 60,000-character paste is the Linux memo's test; the rule is the same.)
TEST_F(WindowTest, MemosStopAtWhatALoadTakesBack)
{
    // The text is one byte short of MemoCapacity, so exactly one more byte fits.
    const std::string nearlyFull(qmel::MemoCapacity - 1, 'x');
    for (const qmel::Memo memo : {qmel::Memo::Memo1, qmel::Memo::Memo2}) {
        HWND edit = control(memo == qmel::Memo::Memo1 ? "Memo1" : "Memo2");
        window_->setMemoText(memo, nearlyFull);
        SetFocus(edit);
        SendMessageA(edit, EM_SETSEL, nearlyFull.size(), nearlyFull.size());
        pressKey('Y');  // a y, the last byte
        pressKey('Z');  // beyond the capacity
        // If Z had been refused, Backspace removes Y and the memo returns to nearlyFull. If Z had
        // been accepted, the memo would hold nearlyFull plus Y instead.
        pressKey(VK_BACK);
        EXPECT_TRUE(waitFor([&] { return window_->memoText(memo) == nearlyFull; }))
            << "after Y, Z and Backspace the memo holds " << window_->memoText(memo).size() << " bytes";
        pressKey(VK_RETURN);  // CR LF: two bytes where one is left
        pressKey('Q');  // a q: no Shift
        // Return needs two bytes where one is left, so it is refused whole. The Q after it shows
        // the refusal, leaving nearlyFull followed by a lowercase q.
        EXPECT_TRUE(waitFor([&] { return window_->memoText(memo) == nearlyFull + "q"; }))
            << "after Return and Q the memo holds " << window_->memoText(memo).size() << " bytes, ending in "
            << testing::PrintToString(window_->memoText(memo).substr(window_->memoText(memo).size() - 3));

        // A paste into the last byte: its first letter, not half its line break.
        window_->setMemoText(memo, nearlyFull);
        const std::string pasted = "a\r\nbc";
        ASSERT_TRUE(OpenClipboard(window_->Handle));
        EmptyClipboard();
        // Clipboard memory must be moveable global memory. After SetClipboardData succeeds the
        // system owns the block, which is why it is never freed here.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, pasted.size() + 1);
        ASSERT_NE(block, nullptr);
        memcpy(GlobalLock(block), pasted.c_str(), pasted.size() + 1);
        GlobalUnlock(block);
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
        SendMessageA(edit, EM_SETSEL, nearlyFull.size(), nearlyFull.size());
        // SendMessageA runs the paste synchronously, so the result can be checked at once without
        // waitFor. Only "a" fits the one free byte, not half of the CRLF after it.
        SendMessageA(edit, WM_PASTE, 0, 0);
        EXPECT_EQ(window_->memoText(memo), nearlyFull + "a");
        EXPECT_TRUE(qmel::memoTextFits(window_->memoText(memo)));
    }
}

// Tab selects the whole text of Edit1 only; a memo keeps its caret at the
// start and shows its first line, so typing there replaces nothing.
TEST_F(WindowTest, TabSelectsTheWholeTextOfTheEditOnly)
{
    // The paths are long enough that selecting all or scrolling would be visible in the memos.
    const std::string longPath = "C:\\Games\\Game Boy\\emulators\\dboy for dos\\version 1.2 with a long name";
    window_->setMemoText(qmel::Memo::Memo1, longPath);
    window_->setMemoText(qmel::Memo::Memo2, longPath + "\\roms");
    const std::vector<std::string> ring{"Edit1", "DriveComboBox1", "DirectoryListBox1", "FileListBox1", "MailToMe",
                                        "Quit",  "Memo1",          "Memo2",             "Memo3"};
    for (const std::string& next : ring) {
        pressKey(VK_TAB);
        ASSERT_TRUE(waitFor([&] { return focusName() == next; })) << "Tab went to " << focusName() << ", not " << next;
        // rfind with position 0 acts as a starts-with test. Only Edit1 and the three memos have a
        // selection to check.
        if (next != "Edit1" && next.rfind("Memo", 0) != 0)
            continue;
        HWND edit = control(next.c_str());
        DWORD start = 0, end = 0;
        // EM_GETSEL writes the selection's start and end character positions into the two DWORDs.
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        if (next == "Edit1") {
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthA(edit))) << "Edit1's text is not all selected";
        } else {
            EXPECT_EQ(start, 0u) << next << " has text selected";
            EXPECT_EQ(end, 0u) << next << " has text selected";
            EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << next << " does not show its first line";
        }
    }
}

// The two clicks of a double-click, by the system's mouse, at a point of a
// control's client area.
void doubleClickAt(HWND control, POINT point)
{
    // The point is converted from the control's client coordinates to screen coordinates for
    // SetCursorPos.
    ClientToScreen(control, &point);
    SetCursorPos(point.x, point.y);
    std::vector<INPUT> inputs;
    for (int click = 0; click < 2; ++click) {
        // Without MOUSEEVENTF_MOVE the button events act where the cursor already is. Sending all
        // four in one batch keeps them within the double-click time and on the same spot.
        for (DWORD flags : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
            INPUT input{};
            input.type = INPUT_MOUSE;
            input.mi.dwFlags = flags;
            inputs.push_back(input);
        }
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// An empty file list: a double-click starts once on Edit1's text.
TEST_F(WindowTest, ADoubleClickInAnEmptyFileListStartsOnTheEditsText)
{
    // The directory from SetUp is empty, so the file list must start with no entries. Otherwise
    // the double-click could pick a listed file.
    ASSERT_EQ(SendMessageA(control("FileListBox1"), LB_GETCOUNT, 0, 0), 0);
    SetWindowTextA(control("Edit1"), "typed.gb");
    doubleClickAt(control("FileListBox1"), {40, 40});
    // A non-empty CommandLine shows that a start was attempted. The check looks for the quoted
    // Edit1 text inside it.
    EXPECT_TRUE(waitFor([] { return !launcherState().CommandLine.empty(); })) << "the double-click started nothing";
    EXPECT_NE(launcherState().CommandLine.find("dboy.exe -verbose 0 \"typed.gb\""), std::string::npos)
        << launcherState().CommandLine;
}

TEST_F(WindowTest, EnterPressesTheFocusedButtonButNotFromTheEdit)
{
    // In Edit1 Enter presses nothing: no start is tried.
    pressKey(VK_TAB);
    ASSERT_TRUE(waitFor([&] { return focusName() == "Edit1"; }));
    pressKey(VK_RETURN);
    // Shift+Tab back to Start is delivered after Enter, so once focus reaches Start the Enter has
    // been handled and CommandLine can be checked.
    pressKey(VK_TAB, true);
    ASSERT_TRUE(waitFor([&] { return focusName() == "Start"; }));
    EXPECT_EQ(launcherState().CommandLine, "");
    // On Start, Shift+Enter presses nothing either: the Tab after it is
    // handled after it.
    pressKey(VK_RETURN, true);
    pressKey(VK_TAB);
    ASSERT_TRUE(waitFor([&] { return focusName() == "Edit1"; }));
    EXPECT_EQ(launcherState().CommandLine, "") << "Shift+Enter pressed Start";
    pressKey(VK_TAB, true);
    ASSERT_TRUE(waitFor([&] { return focusName() == "Start"; }));
    // On Start, Enter runs StartClick, which keeps the command line it starts.
    pressKey(VK_RETURN);
    EXPECT_TRUE(waitFor([] { return !launcherState().CommandLine.empty(); })) << "Enter did not press Start";
    // With Edit1 never typed into, the quoted argument is the mask "*.zip;*.gb;*.gbc".
    EXPECT_NE(launcherState().CommandLine.find("dboy.exe -verbose 0 \"*.zip;*.gb;*.gbc\""), std::string::npos)
        << launcherState().CommandLine;
    // Space presses it as well.
    launcherState().CommandLine.clear();
    pressKey(VK_SPACE);
    EXPECT_TRUE(waitFor([] { return !launcherState().CommandLine.empty(); })) << "Space did not press Start";
}

// The taskbar button and the task switcher take the text of the window that
// carries them: an application window titled "QMel v1.2" owns the main
// window, which keeps its caption, and is never seen itself.
TEST_F(WindowTest, TheTaskbarButtonIsTheApplicationWindowTitledWithTheApplicationTitle)
{
    HWND main = window_->Handle;
    // GW_OWNER gives the owner window, which carries the taskbar button while the main window
    // keeps its own caption.
    HWND owner = GetWindow(main, GW_OWNER);
    ASSERT_NE(owner, nullptr) << "the main window has no owner: it carries the taskbar button itself";
    EXPECT_EQ(windowText(owner), "QMel v1.2");
    EXPECT_EQ(windowText(main), "QMel V1,2 by Tavik");
    EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowVisible(owner)) << "a hidden window has no taskbar button";
    EXPECT_FALSE(GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_APPWINDOW) << "the main window would get a button of its own";
    // The virtual screen rectangle spans all monitors, built from its origin plus its size.
    RECT place, screens{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                        GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                        GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    GetWindowRect(owner, &place);
    // The owner is visible but lies wholly above and to the left of every monitor, so its button
    // exists while the window itself cannot be seen.
    EXPECT_TRUE(place.right <= screens.left && place.bottom <= screens.top) << "the application window can be seen";

    // Minimizing the window minimizes the application to its button; the
    // button's restore brings the window back.
    SendMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // Minimizing the main window has to minimize its owner as well, since the owner is the one
    // with the taskbar button.
    EXPECT_TRUE(waitFor([&] { return IsIconic(owner) && IsIconic(main); })) << "the button is not minimized";
    SendMessageA(owner, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(waitFor([&] { return !IsIconic(owner) && !IsIconic(main) && IsWindowVisible(main); }))
        << "restoring the application did not bring the window back";
}

// The main window's hint window (a tooltip control it owns), into *found.
BOOL CALLBACK findHints(HWND window, LPARAM found)
{
    // EnumThreadWindows reaches top-level windows, and a tooltip is one. The match is by class and
    // by being owned by the main window. Returning TRUE continues the enumeration, so the last
    // match wins.
    if (className(window) == TOOLTIPS_CLASSA && GetWindow(window, GW_OWNER) == QMel_V1_by_Tavik->Handle)
        *reinterpret_cast<HWND*>(found) = window;
    return TRUE;
}

// The hint of the status bar: empty (none shown) while panel 1's text fits.
std::string statusHint(HWND tips, HWND bar)
{
    // Wide, with the buffer's size: the ANSI message stops at 80 characters.
    wchar_t text[512] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The status bar's tool is identified by its parent window plus the bar's own handle as the
    // id.
    tool.hwnd = GetParent(bar);
    tool.uId = reinterpret_cast<UINT_PTR>(bar);
    tool.lpszText = text;
    // With the W message, the wParam here gives the buffer size in characters, so text longer than
    // 80 characters is returned whole. It is then converted to the ANSI code page.
    SendMessageW(tips, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    char ansi[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
}

TEST_F(WindowTest, HintsOnTheThreeButtonsOnlyWithTheirTimes)
{
    HWND tips = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findHints, reinterpret_cast<LPARAM>(&tips));
    ASSERT_NE(tips, nullptr);
    // The initial and auto-pop delays must equal the configured wake-up and duration times.
    EXPECT_EQ(SendMessageA(tips, TTM_GETDELAYTIME, TTDT_INITIAL, 0), qmel::HintWakeUpMs);
    EXPECT_EQ(SendMessageA(tips, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), qmel::HintDurationMs);
    // The buttons' three, and the status bar's, which has no text while
    // panel 1's text fits.
    ASSERT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 4);
    EXPECT_EQ(statusHint(tips, control("StatusBar1")), "");
    for (int i = 0; i < 3; ++i) {
        char text[80] = {};
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.lpszText = text;
        // Tools are enumerated by index. The first three must match ButtonHints in order, by
        // button handle and by hint text.
        ASSERT_TRUE(SendMessageA(tips, TTM_ENUMTOOLSA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tool)));
        const auto& hint = qmel::ButtonHints[static_cast<std::size_t>(i)];
        EXPECT_EQ(reinterpret_cast<HWND>(tool.uId), control(hint.button));
        EXPECT_STREQ(text, hint.hint);
    }
}

// A reason wider than panel 1 is shown shortened in the middle of its path,
// its start and end readable, and whole as the status bar's hint.
TEST_F(WindowTest, LongStatusTextIsShortenedInItsMiddleAndWholeInTheHint)
{
    HWND bar = control("StatusBar1");
    HWND tips = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findHints, reinterpret_cast<LPARAM>(&tips));
    ASSERT_NE(tips, nullptr);
    const std::string reason =
        "dboy.exe not found in C:\\Documents and Settings\\ana\\My Documents\\My Games\\Game Boy Emulators\\"
        "DBoy for DOS version 1.2 as it came";
    window_->setStatusText(reason);
    char text[512] = {};
    // Part 1's text starts with a tab, which centres it in the panel.
    SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    const std::string shown = text;
    EXPECT_TRUE(shown.starts_with("\tdboy.exe not found in C:\\")) << shown;
    EXPECT_TRUE(shown.ends_with("\\DBoy for DOS version 1.2 as it came")) << shown;
    // The shown text includes that leading tab. Staying under the reason's length plus one means
    // the rest is strictly shorter than the reason.
    EXPECT_LT(shown.size(), reason.size() + 1) << shown;
    EXPECT_EQ(statusHint(tips, bar), reason);

    window_->setStatusText("...Ready...");
    SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "\t...Ready...");
    // Text that fits clears the hint again.
    EXPECT_EQ(statusHint(tips, bar), "");
}

TEST_F(WindowTest, StatusBarPanelsFollowTheBottomEdgeWhenMaximized)
{
    HWND bar = control("StatusBar1");
    int edges[2] = {};
    // With SB_GETPARTS, the edges array receives the right edge of each part and the return value
    // is the number of parts. The first part ends at 50.
    ASSERT_EQ(SendMessageA(bar, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges)), 2);
    EXPECT_EQ(edges[0], 50);
    char text[64] = {};
    SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "\tStatus");  // the tab centres it
    SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "\t...Ready...");
    EXPECT_FALSE(GetWindowLongA(bar, GWL_STYLE) & SBARS_SIZEGRIP);

    // This checks that the bar spans the full client width and sits flush on its bottom edge at a
    // height of 19 pixels.
    auto barFollows = [&] {
        RECT client, place;
        GetClientRect(window_->Handle, &client);
        GetWindowRect(bar, &place);
        MapWindowPoints(nullptr, window_->Handle, reinterpret_cast<POINT*>(&place), 2);
        return place.left == 0 && place.right == client.right && place.bottom == client.bottom &&
               place.bottom - place.top == 19;
    };
    ShowWindow(window_->Handle, SW_MAXIMIZE);
    EXPECT_TRUE(waitFor([&] {
        RECT client;
        GetClientRect(window_->Handle, &client);
        // A client width over 536 confirms that the maximize has taken effect before the bar's
        // position is judged.
        return IsZoomed(window_->Handle) && client.right > 536 && barFollows();
    })) << "the status bar did not follow the maximized window";
    RECT start;
    GetWindowRect(control("Start"), &start);
    MapWindowPoints(nullptr, window_->Handle, reinterpret_cast<POINT*>(&start), 2);
    // Start keeps its place at 288,320 when maximized. Only the status bar follows the resize.
    EXPECT_EQ(start.left, 288);
    EXPECT_EQ(start.top, 320);
    ShowWindow(window_->Handle, SW_RESTORE);
    EXPECT_TRUE(waitFor([&] {
        RECT client;
        GetClientRect(window_->Handle, &client);
        // After restoring, the client area returns to exactly 536 by 427 and the bar follows it
        // back.
        return client.right == 536 && client.bottom == 427 && barFollows();
    }));
}

// The picture on the screen is the stream decoded, pixel for pixel, unscaled.
TEST_F(WindowTest, TheAboutPictureIsDrawnUnscaledAtItsCorner)
{
    // The picture is stored as an RT_RCDATA resource (type 10) named ABOUTPICTURE.
    HRSRC found = FindResourceA(nullptr, "ABOUTPICTURE", MAKEINTRESOURCEA(10));
    ASSERT_NE(found, nullptr);
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
    const DWORD length = SizeofResource(nullptr, found);
    ASSERT_EQ(data[0], 0xFF);
    ASSERT_EQ(data[1], 0xD8);

    IWICImagingFactory* factory = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))));
    IWICStream* stream = nullptr;
    factory->CreateStream(&stream);
    stream->InitializeFromMemory(const_cast<BYTE*>(data), length);
    IWICBitmapDecoder* decoder = nullptr;
    ASSERT_TRUE(SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)));
    IWICBitmapFrameDecode* frame = nullptr;
    decoder->GetFrame(0, &frame);
    IWICBitmapSource* converted = nullptr;
    // The decoded frame is converted to 32bppBGR, so each pixel is four bytes in blue, green, red
    // order.
    WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame, &converted);
    std::vector<BYTE> expected(100 * 100 * 4);
    // The stride is 400 bytes, 100 pixels times 4. The buffer holds exactly the 100 by 100 image.
    ASSERT_TRUE(SUCCEEDED(converted->CopyPixels(nullptr, 400, static_cast<UINT>(expected.size()), expected.data())));
    converted->Release();
    frame->Release();
    decoder->Release();
    stream->Release();
    factory->Release();

    HWND picture = control("Image1");
    // RDW_UPDATENOW paints synchronously, so the control has drawn its picture before any pixel is
    // read.
    RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // This DC covers the control's client area, so pixel (0,0) is the picture's corner.
    HDC screen = GetDC(picture);
    int differing = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const COLORREF shown = GetPixel(screen, x, y);
            const BYTE* want = &expected[static_cast<std::size_t>((y * 100 + x) * 4)];
            // A COLORREF orders red, green, blue, so the BGR bytes are swapped. For example, bytes
            // 10,20,30 must read as RGB(30,20,10).
            if (shown != RGB(want[2], want[1], want[0]))
                ++differing;
        }
    }
    ReleaseDC(picture, screen);
    EXPECT_EQ(differing, 0) << "pixels of the picture differ from the decoded stream";
}

TEST(Resources, IconVersionInformationAndManifest)
{
    // MAINICON: one 48 by 48 image of 24 bits, filed under Polish.
    HRSRC group = FindResourceExA(nullptr, MAKEINTRESOURCEA(14), "MAINICON", MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT));
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
    // In the icon group directory, the image count is the word at offset 4. Entries start at
    // offset 6 with width then height, and the entry's bit count sits at offset 12.
    EXPECT_EQ(*reinterpret_cast<const WORD*>(directory + 4), 1) << "images in the icon";
    EXPECT_EQ(directory[6], 48);
    EXPECT_EQ(directory[7], 48);
    EXPECT_EQ(*reinterpret_cast<const WORD*>(directory + 6 + 6), 24) << "bits per pixel";
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
    EXPECT_NE(icon, nullptr);

    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(2, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(4, 3));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(2, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(4, 3));
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    // Under the version-resource constants, 4 is VOS__WINDOWS32 and 1 is VFT_APP.
    EXPECT_EQ(fixed->dwFileOS, 4u);
    EXPECT_EQ(fixed->dwFileType, 1u);
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0415);
    EXPECT_EQ(translation[1], 0x04E2);
    const std::pair<const char*, const char*> strings[] = {
        {"CompanyName", ""}, {"FileDescription", ""}, {"FileVersion", "1.2.3.4"}, {"InternalName", ""},
        {"LegalCopyright", ""}, {"LegalTrademarks", ""}, {"OriginalFilename", "Qmel.exe"}, {"ProductName", "Qmel"},
        {"ProductVersion", "1,2"}, {"Comments", ""}};
    for (const auto& [key, value] : strings) {
        SCOPED_TRACE(key);
        char* text = nullptr;
        // The string-table key is the translation pair in hex: 0415 followed by 04E2, as read
        // above.
        const std::string query = std::string("\\StringFileInfo\\041504E2\\") + key;
        ASSERT_TRUE(VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length));
        EXPECT_STREQ(text, value);
    }

    // Resource type 24 is RT_MANIFEST. Id 1 is the application manifest, which must request
    // version 6 of the common controls.
    HRSRC manifest = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(nullptr, manifest))),
                           SizeofResource(nullptr, manifest));
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
}

TEST(Resources, GlyphsHaveTheirSizes)
{
    // Each glyph is 16 pixels wide. The folder glyphs are 15 pixels high and the drive glyphs 11.
    const std::pair<const char*, int> glyphs[] = {{"OPENFOLDER", 15}, {"CURRENTFOLDER", 15}, {"CLOSEDFOLDER", 15},
                                                  {"FLOPPY", 11},     {"HARD", 11},          {"NETWORK", 11},
                                                  {"CDROM", 11},      {"RAM", 11}};
    for (const auto& [name, height] : glyphs) {
        SCOPED_TRACE(name);
        HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), name);
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        GetObjectA(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 16);
        EXPECT_EQ(info.bmHeight, height);
        DeleteObject(bitmap);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The single-threaded COM apartment is needed before the WIC factory can be created in the
    // picture test.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    // This registers the common control classes, including the status bar and tooltips, before any
    // test builds the window.
    InitCommonControlsEx(&controls);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
