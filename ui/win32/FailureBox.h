#pragma once

#include <string>

namespace qmel {

// The failure box: MessageBox with the stop icon and one OK button, captioned
// with the application title, the full stop rule applied. Modal for the
// whole program.
void showFailureBox(const std::string& message);

// The box for a failure while the window is built; the program then ends.
void showFatalErrorBox(const std::string& message);

}  // namespace qmel
