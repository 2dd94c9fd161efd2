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

// Moves the focus as the dialog manager does: an edit's whole text is
// selected when the focus comes to it by the keyboard.
void focusByKeyboard(HWND control);

}  // namespace qmel
