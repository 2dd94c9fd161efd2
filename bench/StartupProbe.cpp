/*
 * Runs start-up probes in a child process of this same program and reads back their time. The
 * parent, startupProbeSeconds, runs the program again with the probe argument under the offscreen
 * platform; the child recognises the argument through startupProbeSide, builds one of four windows
 * in runStartupProbe, waits for its first paint and prints the microseconds taken, which the
 * parent parses into seconds.
 */
#include "bench/StartupProbe.h"

#include "bench/FirstPaint.h"
#include "bench/ProbeProcess.h"
#include "bench/StockWindow.h"
#include "bench/TextWindow.h"
#include "platform/Platform.h"
#include "ui/FailureReport.h"
#include "ui/qt/ApplicationSetUp.h"
#include "ui/qt/QMel_Source.h"
#include "ui/browser/RomBrowser.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace qmel::bench {

namespace {

constexpr const char* probeArgument = "--startup-probe=";
constexpr int bareWidth = 536;
constexpr int bareHeight = 427;

// What the program's main builds before its event loop runs, in its order.
std::unique_ptr<QWidget> programWindow(QApplication& application, std::string& failure)
{
    setUpApplication(application);
    // Not the real box: a modal box would hold the probe for ever.
    setFailureBox([&failure](const std::string& message) { failure = message; });
    auto window = std::make_unique<TQMel_V1_by_Tavik>(systemPlatform());
    window->raiseOnCreate();
    return window;
}

}  // namespace

std::optional<std::string> startupProbeSide(int argc, char* argv[])
{
    const std::size_t length = std::strlen(probeArgument);
    // Only a single argument starting with the prefix counts, and the rest is the side:
    // "--startup-probe=text" gives "text"; an empty rest is later refused as unknown.
    if (argc == 2 && std::strncmp(argv[1], probeArgument, length) == 0)
        return std::string(argv[1] + length);
    return std::nullopt;
}

int runStartupProbe(const std::string& side, char* programName)
{
    if (side != windowProbe && side != textWindowProbe && side != emptyWindowProbe && side != stockWindowProbe) {
        std::fprintf(stderr, "unknown start-up probe: %s\n", side.c_str());
        return 2;
    }
    int argc = 1;
    // QApplication keeps references to argc and argv, so they stay in scope for its whole life;
    // only the program name is passed, so the private argument never reaches Qt.
    char* argv[] = {programName, nullptr};
    // Declared outside the try so it outlives the window whose failure box writes into it.
    std::string failure;
    try {
        const auto start = std::chrono::steady_clock::now();
        QApplication application(argc, argv);
        // Declared after the application, so the window is destroyed before it.
        std::unique_ptr<QWidget> window;
        if (side == windowProbe) {
            window = programWindow(application, failure);
        } else if (side == textWindowProbe) {
            window = std::make_unique<TextWindow>(bareWidth, bareHeight);
        } else if (side == stockWindowProbe) {
            window = std::make_unique<StockWindow>();
        } else {
            window = std::make_unique<QWidget>();
            window->setFixedSize(bareWidth, bareHeight);
        }
        showAndWaitForFirstPaint(*window);
        // Taken right after the first paint, so the checks below are not timed.
        const auto elapsed = std::chrono::steady_clock::now() - start;

        if (!failure.empty())
            throw std::runtime_error("the window reported: " + failure);
        // Only the program's window and the stock window have a file list to check; the text and
        // empty windows leave rows empty and skip the check.
        std::optional<std::size_t> rows;
        if (auto* program = dynamic_cast<TQMel_V1_by_Tavik*>(window.get()))
            rows = program->browser().fileList().rows().size();
        if (auto* stock = dynamic_cast<StockWindow*>(window.get()))
            rows = static_cast<std::size_t>(stock->fileRows());
        if (rows && *rows != static_cast<std::size_t>(startupRomFiles))
            throw std::runtime_error("file rows: " + std::to_string(*rows) + ", expected " +
                                     std::to_string(startupRomFiles));
        std::printf("%lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "start-up probe %s: %s\n", side.c_str(), error.what());
        return 1;
    }
}

double startupProbeSeconds(const std::string& side, const std::string& directory)
{
    const std::string printed =
        runSelf({probeArgument + side}, directory, {"QT_QPA_PLATFORM=offscreen"});
    long long microseconds = -1;
    try {
        // A print that does not start with a number leaves -1 and throws below; "153000" becomes
        // 0.153 seconds.
        microseconds = std::stoll(printed);
    } catch (const std::exception&) {
    }
    if (microseconds < 0)
        throw std::runtime_error("the " + side + " probe printed \"" + printed + "\"");
    return static_cast<double>(microseconds) / 1e6;
}

}  // namespace qmel::bench
