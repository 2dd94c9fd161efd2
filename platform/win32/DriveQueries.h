#pragma once

// The few questions asked about drives, as replaceable functions: a test can
// add a drive that a test machine cannot have (one that is not ready).

#include <cstdint>
#include <string>

namespace qmel {

struct VolumeFacts {
    std::string label;
    std::string fileSystemType;
    std::uint32_t flags = 0;  // FILE_CASE_SENSITIVE_SEARCH, FILE_CASE_PRESERVED_NAMES, ...
};

struct DriveQueries {
    // One bit per drive letter, A in bit 0.
    std::uint32_t (*logicalDrives)();
    // GetDriveTypeA's answer for a root such as "C:\".
    unsigned (*driveType)(const std::string& root);
    // False when the volume cannot be read (no medium, gone).
    bool (*volumeFacts)(const std::string& root, VolumeFacts& facts);
    // The remote name of a drive connected to a share ("\\server\roms"), or "".
    std::string (*networkName)(const std::string& drive);
    // SetCurrentDirectoryA: 0, or the error code.
    int (*setCurrentDirectory)(const std::string& path);
};

DriveQueries systemDriveQueries();

}  // namespace qmel
