/*
 * Builds the Tab ring from the described keyboard order, skipping names that give no window, and
 * picks the next control that is both visible and enabled.
 */
#include "ui/win32/KeyboardRing.h"

#include "ui/FormDescription.h"

#include <vector>

namespace qmel {

HWND nextInKeyboardOrder(HWND focus, bool backwards, const std::function<HWND(const std::string& name)>& control)
{
    std::vector<HWND> ring;
    for (const std::string& name : keyboardOrder()) {
        HWND candidate = control(name);
        if (candidate)
            ring.push_back(candidate);
    }
    const std::size_t count = ring.size();
    std::size_t at = count;  // not in the ring: start before the first
    for (std::size_t i = 0; i < count; ++i) {
        if (ring[i] == focus)
            at = i;
    }
    // Each step tries one more control and wraps around. With four controls and the focus at 1,
    // going forward tries 2, 3, 0, 1 and going backward tries 0, 3, 2, 1. From outside the ring,
    // forward starts at 0 and backward at 3.
    for (std::size_t step = 1; step <= count; ++step) {
        std::size_t index;
        if (at == count)
            index = backwards ? count - step : step - 1;
        else
            index = backwards ? (at + count - step) % count : (at + step) % count;
        HWND candidate = ring[index];
        if (IsWindowVisible(candidate) && IsWindowEnabled(candidate))
            return candidate;
    }
    return nullptr;
}

void focusByKeyboard(HWND control, bool selectAll)
{
    SetFocus(control);
    if (selectAll)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

}  // namespace qmel
