#pragma once

// What happens when the main window is asked to close, and what Quit does,
// whatever draws the window.

#include <functional>

// What the close sequence does after OnClose.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

namespace qmel {

// Raises OnClose under the failure report with the action set to hide; when
// it went through and left an action other than caNone, asks the program to
// end. A failed save leaves everything as it was. Returns whether the end
// was asked for.
bool closeSequence(const std::function<void(TCloseAction&)>& onClose, const std::function<void()>& quitRequest);

// Quit: the save, then the halt at once; OnClose is not raised. A save that
// fails throws before the halt.
void quitSequence(const std::function<void()>& save, const std::function<void()>& halt);

}  // namespace qmel
