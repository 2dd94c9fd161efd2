#pragma once

#include "ui/ApplicationTitle.h"

#include <string>

class QString;

namespace qmel {

// The failure box: modal, captioned with the application title, stop icon,
// one OK button, the message as plain text with its full stop rule applied.
void showFailureBox(const std::string& message);

// The box for a failure while the window is built; the program then ends.
void showFatalErrorBox(const std::string& message);

// The width a window needs for the window manager to show its caption whole.
int captionWidthNeed(const QString& caption);

}  // namespace qmel
