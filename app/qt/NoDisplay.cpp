/*
 * Holds back Qt's log messages while the application object is constructed and reads each one for
 * signs of a missing display. holdStartupMessages() records the display variables and installs
 * holdingHandler, which passes every message to note() to fill one DisplayAttempt and keeps it in
 * a static vector. A fatal message, or an empty screen list seen by startupSucceeded(), prints the
 * line built by noDisplayLine() and ends with status 1; otherwise startupSucceeded() restores the
 * earlier handler and replays the held messages through it in order.
 */
#include "app/qt/NoDisplay.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace qmel {

namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and one set to the empty string both come back empty, and noDisplayLine
    // treats them alike.
    return value ? value : "";
}

std::string packageOfPlugin(const std::string& plugin)
{
    if (plugin == "xcb")
        return "libqt6gui6";
    if (plugin.starts_with("wayland"))
        return "qt6-wayland";
    // An empty package means none is known for the plugin, and noDisplayLine then reports it as a
    // plugin Qt does not have at all.
    return "";
}

// One held message, with what its context points at (Qt's own literals and
// categories, which live as long as the program).
struct HeldMessage {
    QtMsgType type;
    int line;
    const char* file;
    const char* function;
    const char* category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage>* held = nullptr;
DisplayAttempt* attempt = nullptr;

void note(const QString& text)
{
    static const QRegularExpression missing(QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""));
    if (const QRegularExpressionMatch found = missing.match(text); found.hasMatch())
        attempt->pluginsMissing.push_back(found.captured(1).toStdString());
    // Release builds of Qt leave the category out of some of these.
    if (text.startsWith(QLatin1String("could not connect to display")))
        attempt->xServerUnreached = true;
    if (text.startsWith(QLatin1String("Failed to create wl_display")))
        attempt->waylandUnreached = true;
    // The plugins that draw without a desktop, on the console's devices.
    if (text.startsWith(QLatin1String("Unable to figure out framebuffer device")))
        attempt->deviceMissing = "a framebuffer device (/dev/fb0)";
    if (text.startsWith(QLatin1String("Could not find DRM device")))
        attempt->deviceMissing = "a DRM graphics device (/dev/dri/card0)";
}

[[noreturn]] void endWithoutDisplay()
{
    // The line goes straight to the descriptor, and _exit skips atexit handlers and static
    // destructors, so nothing of the half-made application runs on the way out; the direct write
    // does not depend on stdio buffers, which _exit does not flush.
    const std::string line = noDisplayLine(*attempt) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(1);
}

void holdingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The text is noted before the fatal check, so the fatal message's own hint counts in the line
    // printed.
    note(text);
    if (type == QtFatalMsg)
        endWithoutDisplay();
    held->push_back({type, context.line, context.file, context.function, context.category, text});
}

}  // namespace

std::string noDisplayLine(const DisplayAttempt& seen)
{
    std::string reasons;
    auto add = [&reasons](const std::string& reason) { reasons += (reasons.empty() ? "" : "; ") + reason; };
    const std::string asked = seen.platform.empty() ? "" : ", and QT_QPA_PLATFORM=" + seen.platform + " asks for ";
    // With all three variables empty the unreached flags are not reported, only the advice to
    // start on a desktop or under a virtual X server.
    if (seen.display.empty() && seen.waylandDisplay.empty() && seen.platform.empty()) {
        add("neither DISPLAY nor WAYLAND_DISPLAY is set: start it on a desktop, or under a virtual X server "
            "with xvfb-run -a qmel (Debian package xvfb)");
    } else {
        if (seen.waylandUnreached)
            add(seen.waylandDisplay.empty() ? "WAYLAND_DISPLAY is not set" + (asked.empty() ? "" : asked + "Wayland")
                                            : "no Wayland compositor answers at WAYLAND_DISPLAY=" + seen.waylandDisplay);
        // With DISPLAY and WAYLAND_DISPLAY unset, QT_QPA_PLATFORM=xcb and xServerUnreached, this
        // reason reads "DISPLAY is not set, and QT_QPA_PLATFORM=xcb asks for an X server".
        if (seen.xServerUnreached)
            add(seen.display.empty() ? "DISPLAY is not set" + (asked.empty() ? "" : asked + "an X server")
                                     : "no X server answers at DISPLAY=" + seen.display);
    }
    const std::string chosen = seen.platform.empty() ? "Qt's platform plugin" : "QT_QPA_PLATFORM=" + seen.platform;
    // A missing device is reported instead of noScreen, never both.
    if (!seen.deviceMissing.empty())
        add(chosen + " draws on " + seen.deviceMissing + " without a desktop, and there is none here");
    else if (seen.noScreen)
        add(chosen + " finds no screen");
    for (const std::string& plugin : seen.pluginsMissing) {
        const std::string package = packageOfPlugin(plugin);
        if (package.empty())
            add("Qt has no platform plugin \"" + plugin + "\" (QT_QPA_PLATFORM=" + seen.platform + ")");
        else
            add("Qt's platform plugin \"" + plugin + "\" is not installed (Debian package " + package + ")");
    }
    // When nothing Qt printed was recognised, the line still names the failure rather than ending
    // with an empty reason.
    if (reasons.empty())
        add("Qt could start none of its platform plugins" +
            (seen.platform.empty() ? std::string() : " (QT_QPA_PLATFORM=" + seen.platform + ")"));
    return "qmel: cannot show its window: " + reasons;
}

void holdStartupMessages()
{
    // Static storage keeps both alive after return, since the handler reaches them through the
    // file's pointers; seen is reset so each call starts from an empty attempt.
    static std::vector<HeldMessage> messages;
    static DisplayAttempt seen;
    seen = DisplayAttempt{};
    seen.display = variable("DISPLAY");
    seen.waylandDisplay = variable("WAYLAND_DISPLAY");
    seen.platform = variable("QT_QPA_PLATFORM");
    held = &messages;
    attempt = &seen;
    previousHandler = qInstallMessageHandler(holdingHandler);
}

void startupSucceeded()
{
    if (QGuiApplication::screens().isEmpty()) {
        attempt->noScreen = true;
        endWithoutDisplay();
    }
    // The earlier handler goes back before the replay: replaying through holdingHandler would push
    // onto the vector being walked.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : *held) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        qt_message_output(message.type, context, message.text);
    }
    held->clear();
}

}  // namespace qmel
