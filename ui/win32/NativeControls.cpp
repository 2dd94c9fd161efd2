/*
 * Creates the window's native controls from their descriptions and sets up the fonts, the tooltip
 * hints and the status bar panels. nativeClass maps a described kind to a window class and styles,
 * and createNativeControl leaves the Image kind to AboutPicture. addStatusHint registers the
 * status bar's tooltip with empty text, and setStatusPanelText later shortens a panel's text to
 * fit and sets the whole text as the hint only when it was shortened.
 */
#include "ui/win32/NativeControls.h"

#include "ui/HintTiming.h"
#include "ui/ShortenedText.h"
#include "ui/browser/RowGeometry.h"
#include "ui/win32/AboutPicture.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

namespace qmel {

namespace {
// One control kind's window class, style and extended style, as passed to CreateWindowExA.
struct NativeClass {
    const char* windowClass;
    DWORD style;
    DWORD extendedStyle;
};

constexpr DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

NativeClass nativeClass(const ControlDescription& description)
{
    // The name decides the styles only for the About group box and for Memo3.
    const std::string name = description.name;
    switch (description.controlClass) {
    case ControlClass::GroupBox:
        // The About box holds windows of its own; it must not paint over them.
        return {"BUTTON", child | BS_GROUPBOX | (name == "About" ? WS_CLIPCHILDREN : 0), 0};
    case ControlClass::Memo:
        if (name == "Memo3")  // read-only, lines never wrap, no scroll bars
            return {"EDIT", child | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                    WS_EX_CLIENTEDGE};
        // Long lines wrap; Enter makes a line break; no scroll bars.
        return {"EDIT", child | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE};
    case ControlClass::BitBtn: return {"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlClass::Edit: return {"EDIT", child | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlClass::DriveComboBox:
        // The box is owner-drawn without CBS_HASSTRINGS, so each item holds a plain value: the row
        // index that BrowserControls draws from.
        return {"COMBOBOX", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 0};
    case ControlClass::DirectoryListBox:
        return {"LISTBOX", child | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT,
                WS_EX_CLIENTEDGE};
    case ControlClass::FileListBox:
        // This list is not owner-drawn and has strings, so it stores and paints the file names
        // itself.
        return {"LISTBOX", child | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS,
                WS_EX_CLIENTEDGE};
    case ControlClass::StatusBar:
        // No size grip: the frame is not sizeable. Placed by the window.
        return {STATUSCLASSNAMEA, child | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0};
    case ControlClass::Image: break;
    }
    // Image gets no native class, because createNativeControl creates it through AboutPicture
    // before asking here.
    return {nullptr, 0, 0};
}

// Rows the drive box's drop-down shows before it scrolls.
constexpr int DropDownRows = 8;
}  // namespace

HWND createNativeControl(const ControlDescription& description, int index, HWND parent)
{
    if (description.controlClass == ControlClass::Image)
        return AboutPicture::create(parent, description.left, description.top);
    const NativeClass native = nativeClass(description);
    int height = description.height;
    if (description.controlClass == ControlClass::DriveComboBox)
        height += DropDownRows * DriveRowHeight;  // a combo box's height includes its drop-down
    // Each control's ID is FirstControlId plus its index among the descriptions.
    HWND control = CreateWindowExA(native.extendedStyle, native.windowClass, description.text, native.style,
                                   description.left, description.top, description.width, height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + index)),
                                   GetModuleHandleA(nullptr), nullptr);
    if (!control)
        throw std::runtime_error(std::string("Cannot create the control ") + description.name);
    return control;
}

HFONT createWindowFont()
{
    // The negative height asks for an 11-pixel character height instead of a cell height.
    return CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
}

HFONT createAboutFont()
{
    return CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, EASTEUROPE_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Lucida Console");
}

HWND createButtonHints(HWND window, const std::function<HWND(const std::string& name)>& control)
{
    HWND tips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    if (!tips)
        throw std::runtime_error("Cannot create the buttons' hints");
    for (const ButtonHint& hint : ButtonHints) {
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        // TTF_IDISHWND makes uId the button's own window, and TTF_SUBCLASS lets the tooltip watch
        // that window's mouse messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window;
        tool.uId = reinterpret_cast<UINT_PTR>(control(hint.button));
        tool.lpszText = const_cast<char*>(hint.hint);
        SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // Both delays are in milliseconds: how long the pointer rests before a hint shows, and how
    // long the hint stays.
    SendMessageA(tips, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(HintWakeUpMs, 0));
    SendMessageA(tips, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(HintDurationMs, 0));
    return tips;
}

void setStatusPanels(HWND statusBar)
{
    // There are two panels: the first ends StatusPanel0Width pixels from the bar's left edge.
    int rightEdges[2] = {StatusPanel0Width, -1};  // -1: the bar's right edge
    SendMessageA(statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rightEdges));
}

void addStatusHint(HWND tips, HWND window, HWND statusBar)
{
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(statusBar);
    // The tool starts with empty text, so no hint shows until setStatusPanelText gives it one.
    wchar_t none[] = L"";
    tool.lpszText = none;
    SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void setStatusPanelText(HWND statusBar, int panel, const std::string& text, HWND tips)
{
    // The text in the code page it is written in, measured in the bar's font
    // against the panel's inside.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // The count from the first conversion sizes the buffer that the second one fills. Empty text
    // gives 0 and an empty string.
    std::u16string whole(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<wchar_t*>(whole.data()),
                        length);
    RECT part{};
    SendMessageW(statusBar, SB_GETRECT, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(&part));
    int borders[3] = {};
    SendMessageW(statusBar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    // The room is the panel's width less the horizontal border, borders[0], on each side.
    const int room = part.right - part.left - 2 * borders[0];
    HDC dc = GetDC(statusBar);
    auto* font = reinterpret_cast<HFONT>(SendMessageW(statusBar, WM_GETFONT, 0, 0));
    // The bar's own font is used when the bar reports one, otherwise the default GUI font, so the
    // text is measured in the font the bar draws with.
    HGDIOBJ before = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    const std::u16string shown = shortenedToFit(whole, [&](std::u16string_view piece) {
        SIZE size{};
        GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(piece.data()), static_cast<int>(piece.size()), &size);
        return size.cx <= room;
    });
    // The previous object is selected back before the DC is released.
    SelectObject(dc, before);
    ReleaseDC(statusBar, dc);

    // A leading tab centres the text in its panel.
    const std::u16string centred = u"\t" + shown;
    SendMessageW(statusBar, SB_SETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(centred.c_str()));
    if (tips) {
        // The hint carries the whole text only when shortening changed it; otherwise it is empty,
        // so text that fits gets no hint.
        std::u16string hint = shown == whole ? std::u16string() : whole;
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = GetParent(statusBar);
        tool.uId = reinterpret_cast<UINT_PTR>(statusBar);
        tool.lpszText = reinterpret_cast<wchar_t*>(hint.data());
        SendMessageW(tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

}  // namespace qmel
