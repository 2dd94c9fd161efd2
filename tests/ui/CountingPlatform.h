/*
 * Forwards every method it overrides to systemPlatform() unchanged, while counting some of the
 * calls. Each replaceFile call adds one to replaces, and each startDetached or openAddress call
 * adds one to starts. A subclass that overrides a counted method without calling this one leaves
 * its counter unchanged.
 */
#pragma once

// The real platform, counting the settings writes and program starts that go
// through it, so a test can tell that a save ran exactly once.

#include "platform/Platform.h"

namespace qmel::test {

class CountingPlatform : public Platform {
public:
    // Both counters start at zero and are never reset.
    int replaces = 0;
    int starts = 0;

    std::string currentDirectory() override { return real().currentDirectory(); }
    int changeDirectory(const std::string& path) override { return real().changeDirectory(path); }
    int enterVolume(const std::string& root) override { return real().enterVolume(root); }
    bool isDirectory(const std::string& path) override { return real().isDirectory(path); }
    bool fileExists(const std::string& path) override { return real().fileExists(path); }
    int listDirectory(const std::string& path, DirectoryEntries& entries) override
    {
        return real().listDirectory(path, entries);
    }
    std::vector<Volume> volumes() override { return real().volumes(); }
    std::string volumeRootOf(const std::string& directory) override { return real().volumeRootOf(directory); }
    CaseFlags caseFlags(const std::string& directory) override { return real().caseFlags(directory); }
    std::string resolveName(const std::string& path) override { return real().resolveName(path); }
    ReadStatus readFile(const std::string& path, std::size_t maxBytes, std::string& bytes) override
    {
        return real().readFile(path, maxBytes, bytes);
    }
    WriteStatus replaceFile(const std::string& path, const std::string& bytes) override
    {
        ++replaces;
        return real().replaceFile(path, bytes);
    }
    std::string startDetached(const ProgramStart& start) override
    {
        ++starts;
        return real().startDetached(start);
    }
    std::string openAddress(const std::string& address) override
    {
        // Opening an address counts as a program start too.
        ++starts;
        return real().openAddress(address);
    }

private:
    // Every instance forwards to the same process-wide platform.
    static Platform& real() { return systemPlatform(); }
};

}  // namespace qmel::test
