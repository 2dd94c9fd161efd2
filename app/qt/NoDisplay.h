#pragma once

// Without a display Qt ends the program inside its start-up (SIGABRT) after
// messages that name plugins and advise a reinstall. While the application
// object is made, its messages are held back; when it cannot start, the
// program says in one line what is missing and ends with status 1.

#include <string>
#include <vector>

namespace qmel {

// What the start-up saw: the variables that choose and reach a display, and
// what Qt reported of the platform plugins it tried.
struct DisplayAttempt {
    std::string display;          // DISPLAY, empty when unset
    std::string waylandDisplay;   // WAYLAND_DISPLAY
    std::string platform;         // QT_QPA_PLATFORM
    std::vector<std::string> pluginsMissing;  // plugins Qt could not find
    bool xServerUnreached = false;
    bool waylandUnreached = false;
    std::string deviceMissing;    // the device a plugin draws on without a desktop ("a framebuffer (/dev/fb0)")
    bool noScreen = false;        // Qt started, but found no screen to show a window on
};

// The one line that says what is missing.
std::string noDisplayLine(const DisplayAttempt& attempt);

// Holds Qt's messages back from here until startupSucceeded(); a fatal one
// in between prints noDisplayLine() and ends the process with status 1.
void holdStartupMessages();
// Passes the held messages on, as Qt would have printed them, and stops
// holding; unless Qt found no screen (linuxfb without a framebuffer), which
// ends the program as a fatal message does.
void startupSucceeded();

}  // namespace qmel
