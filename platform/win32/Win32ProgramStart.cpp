// Program starts on Windows: the command line as one text, started the way
// WinExec starts it, and never waited for.

#include "platform/win32/Win32Platform.h"

#include <windows.h>
#include <shellapi.h>

namespace qmel {

namespace {

std::string systemMessage(DWORD error)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    return message;
}

}  // namespace

std::string Win32Platform::startDetached(const ProgramStart& start)
{
    // CreateProcessA may write into the command line it is given.
    std::string commandLine = start.commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return "Cannot start " + start.program + ": " + systemMessage(GetLastError());
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

std::string Win32Platform::openAddress(const std::string& address)
{
    // Values of 32 or less are errors.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32)
        return {};
    return "Cannot open " + address + ": " + systemMessage(result == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION
                                                                                   : static_cast<DWORD>(result));
}

}  // namespace qmel
