/*
 * Builds the emulator's start and its text command line from EmulatorDir and the edit's text, and
 * hands that start, or the mail address, to Platform. StartClick shows a loading status, keeps the
 * command line in the state, starts the emulator detached, and then shows either a ready status or
 * the platform's failure text.
 */
#include "core/Launches.h"

namespace qmel {

namespace {

std::string start(Platform& platform, const ProgramStart& program)
{
    return platform.startDetached(program);
}

}  // namespace

std::string emulatorCommandLine(const std::string& emulatorDir, const std::string& fileArgument)
{
    return emulatorDir + EmulatorProgramSuffix + " -verbose 0 " + '"' + fileArgument + '"';
}

ProgramStart emulatorStart(const std::string& emulatorDir, const std::string& fileArgument)
{
    return {emulatorDir + EmulatorProgramSuffix, {"-verbose", "0", fileArgument},
            emulatorCommandLine(emulatorDir, fileArgument), false, 2};
}

std::string mailAddress()
{
    return std::string("mailto:") + AuthorMailAddress;
}

void StartClick(LauncherState& state, LauncherWindow& window, Platform& platform)
{
    window.setStatusText("...Loading...");
    const std::string fileArgument = window.editText();
    state.CommandLine = emulatorCommandLine(state.EmulatorDir, fileArgument);
    const std::string failure = start(platform, emulatorStart(state.EmulatorDir, fileArgument));
    // An empty string from startDetached counts as success; any other text is shown as the status.
    window.setStatusText(failure.empty() ? "...Ready..." : failure);
}

void MailToMeClick(Platform& platform)
{
    // Nothing shows on the window for the mail start, failed or not.
    (void)platform.openAddress(mailAddress());
}

}  // namespace qmel
