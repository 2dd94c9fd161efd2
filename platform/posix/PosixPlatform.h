/*
 * Implements the platform layer with POSIX calls: the current directory, listings, volumes from
 * the mount table, settings files and detached program starts. Each successful change of directory
 * records the directory entered under its volume root.
 */
#pragma once

// The platform layer on Linux and other POSIX systems.

#include "platform/Platform.h"

#include <map>
#include <mutex>
#include <string>

namespace qmel {

class PosixPlatform : public Platform {
public:
    std::string currentDirectory() override;
    int changeDirectory(const std::string& path) override;
    int enterVolume(const std::string& volumeRoot) override;

    bool isDirectory(const std::string& path) override;
    bool fileExists(const std::string& path) override;
    int listDirectory(const std::string& path, DirectoryEntries& entries) override;

    bool takeOwnCurrentDirectory() override;
    int holdCurrentDirectory() override;
    // Always closes held, whether or not the change succeeds.
    int enterHeldDirectory(int held) override;
    void releaseHeldDirectory(int held) override;

    std::vector<Volume> volumes() override;
    std::string volumeRootOf(const std::string& directory) override;
    CaseFlags caseFlags(const std::string& directory) override;

    std::string resolveName(const std::string& path) override;
    ReadStatus readFile(const std::string& path, std::size_t maxBytes, std::string& bytes) override;
    WriteStatus replaceFile(const std::string& path, const std::string& bytes) override;

    std::string startDetached(const ProgramStart& start) override;
    std::string openAddress(const std::string& address) override;

private:
    // Does nothing when the current directory cannot be read.
    void rememberCurrentDirectory();

    // Reading threads enter directories too.
    std::mutex rememberedMutex_;
    // Maps a volume root to the last directory entered on it; enterVolume tries that directory
    // first and falls back to the root.
    std::map<std::string, std::string> lastDirectoryOnVolume_;
};

}  // namespace qmel
