#pragma once

// Tab and Shift+Tab walk the window's keyboard order, the same ring the
// window description gives; both wrap around.

#include <windows.h>

#include <functional>
#include <string>

namespace qmel {

// The control after (or before) focus in the ring that is visible and
// enabled; the first one when focus is none of them. Null when none can
// take the focus.
HWND nextInKeyboardOrder(HWND focus, bool backwards, const std::function<HWND(const std::string& name)>& control);

// Moves the focus by the keyboard; with selectAll the control's whole text
// is selected (an edit's AutoSelect), otherwise its caret stays where it was.
void focusByKeyboard(HWND control, bool selectAll);

}  // namespace qmel
