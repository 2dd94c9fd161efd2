// The program: sets the application up, builds the main window, loads the
// settings before the window shows, runs the event loop and halts.

#include "app/qt/Halt.h"
#include "app/qt/NoDisplay.h"
#include "platform/Platform.h"
#include "ui/qt/ApplicationSetUp.h"
#include "ui/qt/FailureBox.h"
#include "ui/qt/QMel_Source.h"

#include <QApplication>
#include "ui/browser/RomBrowser.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char* argv[])
{
    qmel::ignoreFileSizeSignal();
    // The program reads no command-line option: Qt gets the program's name
    // alone, so "-geometry", "-reverse" or "-platform" change nothing.
    // Qt keeps a reference to the count for the application's lifetime.
    int qtArgumentCount = argc > 0 ? 1 : 0;
    char* qtArguments[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    qmel::holdStartupMessages();
    QApplication application(qtArgumentCount, qtArguments);
    qmel::startupSucceeded();
    qmel::setUpApplication(application);

    TQMel_V1_by_Tavik* window = nullptr;
    try {
        window = new TQMel_V1_by_Tavik(qmel::systemPlatform());
        QMel_V1_by_Tavik = window;
    } catch (const std::exception& failure) {
        qmel::showFatalErrorBox(failure.what());
        return 1;
    }

    qmel::Halt halt(application, *window);
    window->setHalt([&halt] { halt.request(); });
    window->raiseOnCreate();
    if (!halt.requested()) {
        window->show();
        application.exec();
    }
    // A thread still waiting on a file system that does not answer is not
    // waited for: the settings are saved, the window is gone, the process
    // ends without tearing down what that thread may still touch.
    const bool stillReading = window->browser().reading();
    halt.finish();
    if (stillReading) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
