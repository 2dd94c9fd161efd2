/*
 * Mirrors the browser's rules in three native controls and hands the user's choices back to them.
 * The constructor subscribes to the drive box, directory list and file list, so that their row and
 * selection changes refill or reselect the controls; the destructor unsubscribes so that no
 * callback reaches a destroyed object. The drive box and directory list are owner-drawn and hold
 * only row indexes, so painting looks each row up in the rules by itemID. Each choice goes through
 * reportFailures and is followed by showing the rules' selection again.
 */
#include "ui/win32/BrowserControls.h"

#include "ui/FailureReport.h"
#include "ui/browser/RowGeometry.h"
#include "ui/browser/RowText.h"

#include <windowsx.h>

namespace qmel {

namespace {
// The drive box's own field, above its drop-down: 13 pixels of row make the
// described 19 with the box's frame.
constexpr int DriveFieldHeight = 13;

// The row of a list box under the pointer when the message being handled
// was sent; none below the last row.
std::optional<std::size_t> rowUnderPointer(HWND list)
{
    // GetMessagePos gives the screen position of the message being processed. GET_X_LPARAM keeps
    // the sign, which matters on monitors left of or above the primary one.
    const DWORD position = GetMessagePos();
    POINT point{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    ScreenToClient(list, &point);
    const LRESULT found = SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    // A non-zero high word means no row holds the point, and an empty list also yields none.
    if (HIWORD(found) != 0 || SendMessageA(list, LB_GETCOUNT, 0, 0) <= 0)
        return std::nullopt;
    return LOWORD(found);
}

int selectionIndex(const std::optional<std::size_t>& selected)
{
    // An empty selection becomes -1, which makes CB_SETCURSEL and LB_SETCURSEL clear the control's
    // selection.
    return selected ? static_cast<int>(*selected) : -1;
}

void drawRowText(HDC dc, const std::string& text, RECT area)
{
    DrawTextA(dc, text.data(), static_cast<int>(text.size()), &area,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Background and text colours of a row, selected or not.
void paintRowBackground(const DRAWITEMSTRUCT& item)
{
    const bool selected = item.itemState & ODS_SELECTED;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(item.hDC, TRANSPARENT);
}
}  // namespace

BrowserControls::BrowserControls(RomBrowser& browser, HWND driveBox, HWND directoryList, HWND fileList)
    : browser_(browser), driveBox_(driveBox), directoryList_(directoryList), fileList_(fileList)
{
    // The file list is not owner-drawn, so its row height is set here instead of being answered in
    // measure.
    SendMessageA(fileList_, LB_SETITEMHEIGHT, 0, FileRowHeight);
    // Each observer set leaves its first slot empty; the second refills the rows and the third
    // shows the selection.
    browser_.driveBox().setObservers({{}, [this] { showDriveRows(); }, [this] { showDriveSelection(); }});
    browser_.directoryList().setObservers(
        {{}, [this] { showDirectoryRows(); }, [this] { showDirectorySelection(); }});
    browser_.fileList().setObservers({{}, [this] { showFileRows(); }, [this] { showFileSelection(); }});
}

BrowserControls::~BrowserControls()
{
    // The rules may outlive the controls.
    browser_.driveBox().setObservers({});
    browser_.directoryList().setObservers({});
    browser_.fileList().setObservers({});
}

void BrowserControls::measure(ControlClass controlClass, MEASUREITEMSTRUCT& item)
{
    // An itemID of -1 asks for the height of the combo box's selection field, not of a drop-down
    // row. Other control kinds keep their default height.
    if (controlClass == ControlClass::DriveComboBox)
        item.itemHeight = item.itemID == static_cast<UINT>(-1) ? DriveFieldHeight : DriveRowHeight;
    else if (controlClass == ControlClass::DirectoryListBox)
        item.itemHeight = DirectoryRowHeight;
}

void BrowserControls::showDriveRows()
{
    SendMessageA(driveBox_, CB_RESETCONTENT, 0, 0);
    // Only the index goes in, as item data, because the box holds no strings and drawDriveRow
    // looks the row up by itemID.
    for (std::size_t i = 0; i < browser_.driveBox().rows().size(); ++i)
        SendMessageA(driveBox_, CB_ADDSTRING, 0, static_cast<LPARAM>(i));
    showDriveSelection();
}

void BrowserControls::showDriveSelection()
{
    SendMessageA(driveBox_, CB_SETCURSEL, static_cast<WPARAM>(selectionIndex(browser_.driveBox().selectedRow())), 0);
}

void BrowserControls::showDirectoryRows()
{
    // Redraw stays off while the list is emptied and refilled, and the closing InvalidateRect
    // repaints it once, since turning redraw back on does not repaint by itself.
    SendMessageA(directoryList_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(directoryList_, LB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < browser_.directoryList().rows().size(); ++i)
        SendMessageA(directoryList_, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    showDirectorySelection();
    SendMessageA(directoryList_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(directoryList_, nullptr, TRUE);
}

void BrowserControls::showDirectorySelection()
{
    SendMessageA(directoryList_, LB_SETCURSEL,
                 static_cast<WPARAM>(selectionIndex(browser_.directoryList().selectedRow())), 0);
}

void BrowserControls::showFileRows()
{
    SendMessageA(fileList_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(fileList_, LB_RESETCONTENT, 0, 0);
    // In the rules' order, which is the sorted one.
    for (const std::string_view row : browser_.fileList().rows()) {
        const std::string name(row);
        // The list keeps its own copy of the string, so the temporary name may end with each pass.
        SendMessageA(fileList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    showFileSelection();
    SendMessageA(fileList_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(fileList_, nullptr, TRUE);
}

void BrowserControls::showFileSelection()
{
    SendMessageA(fileList_, LB_SETCURSEL, static_cast<WPARAM>(selectionIndex(browser_.fileList().selectedRow())), 0);
}

bool BrowserControls::draw(const DRAWITEMSTRUCT& item)
{
    if (item.hwndItem == driveBox_)
        drawDriveRow(item);
    else if (item.hwndItem == directoryList_)
        drawDirectoryRow(item);
    else
        return false;
    return true;
}

void BrowserControls::drawDriveRow(const DRAWITEMSTRUCT& item)
{
    paintRowBackground(item);
    const auto& rows = browser_.driveBox().rows();
    // In an empty box itemID is -1, far past the row count as an unsigned value, so only the
    // background and focus are painted.
    if (item.itemID < rows.size()) {
        const DriveRow& row = rows[item.itemID];
        const RECT& area = item.rcItem;
        // The glyph is centred in height: a 16-pixel row and a 12-pixel glyph put it 2 pixels
        // below the row's top. The text starts after the glyph and its gap.
        const int glyphTop = area.top + (area.bottom - area.top - DriveGlyphHeight) / 2;
        Glyphs::draw(item.hDC, glyphs_.drive(row.kind), area.left + 2, glyphTop);
        drawRowText(item.hDC, row.text, {area.left + 2 + GlyphWidth + GlyphToText, area.top, area.right, area.bottom});
    }
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &item.rcItem);
}

void BrowserControls::drawDirectoryRow(const DRAWITEMSTRUCT& item)
{
    paintRowBackground(item);
    const DirectoryList& list = browser_.directoryList();
    if (item.itemID < list.rows().size()) {
        const RECT& area = item.rcItem;
        // The list gives each row's glyph offset, and the text starts after the glyph.
        const int glyphLeft = area.left + list.glyphX(item.itemID);
        const int glyphTop = area.top + (area.bottom - area.top - FolderGlyphHeight) / 2;
        Glyphs::draw(item.hDC, glyphs_.folder(list.rows()[item.itemID].kind), glyphLeft, glyphTop);
        drawRowText(item.hDC, directoryRowText(list, item.itemID),
                    {glyphLeft + GlyphWidth + GlyphToText, area.top, area.right, area.bottom});
    }
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &item.rcItem);
}

bool BrowserControls::command(HWND control, int code)
{
    if (control == driveBox_) {
        if (code == CBN_SELCHANGE) {
            const LRESULT index = SendMessageA(driveBox_, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL gives -1 when nothing is selected, and then only the rules' selection
            // is shown again.
            if (index >= 0)
                reportFailures([&] { browser_.driveBox().choose(static_cast<std::size_t>(index)); });
            // Whatever the rules refused is put right.
            showDriveSelection();
        }
        return true;
    }
    if (control == fileList_ && code == LBN_DBLCLK) {
        // Also in an empty list and below the rows, where nothing is selected
        // by it: the rules decide what the double-click starts.
        FileList& list = browser_.fileList();
        // The row comes from the pointer and not from the list's selection, so a double-click on
        // empty space reaches the rules as no row.
        const std::optional<std::size_t> row = rowUnderPointer(fileList_);
        reportFailures([&] { list.doubleClickAt(row); });
        showFileSelection();
        return true;
    }
    if (control == directoryList_ || control == fileList_) {
        const LRESULT index = SendMessageA(control, LB_GETCURSEL, 0, 0);
        // With no selected row, or with any other notification, the message is still claimed but
        // changes nothing.
        if (index < 0 || (code != LBN_SELCHANGE && code != LBN_DBLCLK))
            return true;
        const auto row = static_cast<std::size_t>(index);
        if (control == directoryList_) {
            DirectoryList& list = browser_.directoryList();
            // A double-click opens the directory row, while a plain selection change only moves
            // the rules' selection.
            reportFailures([&] { code == LBN_DBLCLK ? list.openRow(row) : list.moveSelection(row); });
            showDirectorySelection();
        } else {
            FileList& list = browser_.fileList();
            reportFailures([&] { list.select(row); });
            showFileSelection();
        }
        return true;
    }
    return false;
}

}  // namespace qmel
