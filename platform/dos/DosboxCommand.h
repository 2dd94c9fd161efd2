#pragma once

// The arguments of a DOSBox 0.74 run that starts one DOS program and ends
// with it. Plain C++, no OS calls.
//
// Each "-c" text becomes a line of a DOS batch file: "%" must be doubled,
// < > | redirect outside double quotes, and a double quote cannot be escaped.
// So anything a user typed or a file name held is checked here; what cannot
// be said safely is refused, never passed on. DOSBox takes only 11 "-c" lines
// and drops the rest silently (losing the final "exit" leaves it running).

#include <string>
#include <vector>

namespace qmel {

struct DosMount {
    char drive = 'C';
    // How DOSBox reaches the host directory: "." (its working directory) or
    // a path such as "/proc/self/fd/3". No " or %, shorter than 239 bytes;
    // one with blanks is quoted.
    std::string hostDirectory;
};

struct DosArgument {
    std::string text;
    // A DOS file name: always put in double quotes, as the launcher's
    // command line writes its file argument.
    bool fileName = false;
};

struct DosProgramRun {
    std::vector<DosMount> mounts;  // the first is the working drive
    std::string program;           // its DOS path, e.g. "D:\DBOY.EXE"
    std::vector<DosArgument> arguments;
    // QMel's own settings file (DosboxSettings.h) as DOSBox opens it: without
    // one DOSBox would look for a dosbox.conf in its working directory, so a
    // run without one is refused.
    std::string settingsFile;
};

struct DosboxArguments {
    std::vector<std::string> arguments;  // after "dosbox"; empty when refused
    std::string refusal;                 // why the run cannot be said, for the user
};

inline constexpr std::size_t DosboxMaxLines = 11;
// A DOS command tail holds at most 126 characters.
inline constexpr std::size_t DosMaxCommandTail = 126;
// DOSBox 0.74 aborts on a mount path of 239 bytes or more.
inline constexpr std::size_t DosboxMaxMountPath = 238;

DosboxArguments dosboxArguments(const DosProgramRun& run);

}  // namespace qmel
