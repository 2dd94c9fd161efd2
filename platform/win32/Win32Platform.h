#pragma once

// The platform layer on Windows: the ANSI ("A") functions, so names are bytes
// of the process's ANSI code page, never converted.

#include "platform/Platform.h"
#include "platform/win32/DriveQueries.h"

#include <map>
#include <string>

namespace qmel {

class Win32Platform : public Platform {
public:
    // The drive queries can be replaced, for drives a test machine lacks.
    explicit Win32Platform(const DriveQueries& drives = systemDriveQueries());

    std::string currentDirectory() override;
    int changeDirectory(const std::string& path) override;
    int enterVolume(const std::string& volumeRoot) override;

    bool isDirectory(const std::string& path) override;
    bool fileExists(const std::string& path) override;
    int listDirectory(const std::string& path, DirectoryEntries& entries) override;

    std::vector<Volume> volumes() override;
    std::string volumeRootOf(const std::string& directory) override;
    CaseFlags caseFlags(const std::string& directory) override;

    std::string resolveName(const std::string& path) override;
    ReadStatus readFile(const std::string& path, std::size_t maxBytes, std::string& bytes) override;
    WriteStatus replaceFile(const std::string& path, const std::string& bytes) override;

    std::string startDetached(const ProgramStart& start) override;
    std::string openAddress(const std::string& address) override;

private:
    int enter(const std::string& path);
    void rememberCurrentDirectory();
    std::string rememberedOrRoot(const std::string& volumeRoot) const;

    DriveQueries drives_;
    // Keyed by the volume root in upper case ("C:\", "\\SERVER\SHARE\"): the
    // process keeps no current directory per drive that we could rely on.
    std::map<std::string, std::string> lastDirectoryOnVolume_;
};

}  // namespace qmel
