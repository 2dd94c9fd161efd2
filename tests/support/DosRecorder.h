#pragma once

// The DOS recorder (tests/dosrecorder) stands in for dboy.exe under DOSBox:
// it writes DBOY.REC beside itself with what it saw. And the processes a test
// started there, found by their working directory inside the test's own
// temporary directory, so that a test waits for and ends only its own.

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qmel::test {

// Path of the assembled DOS recorder; empty when it was not built (no nasm).
std::string dosRecorderProgram();
void installDosRecorder(const std::string& path);

// Path of the assembled DOS speed program (bench/dosspeed.asm); empty when
// it was not built. It reads a count of rounds from the file it is given and
// writes SPEED.OUT into its current directory: the BIOS ticks they took.
std::string dosSpeedProgram();
// DOS instructions in each round of the speed program.
inline constexpr long DosSpeedInstructionsPerRound = 4L * 65536;

// The record's fields (TAIL, SELF, CWD, ARG, OPEN, HEAD), or nothing yet.
std::map<std::string, std::string> readDosRecord(const std::string& path);

// Processes other than this one whose working directory lies in directory.
std::vector<pid_t> processesWorkingIn(const std::string& directory);
// Waits (bounded) until none is left; on time-out ends them by their PIDs
// and returns false.
bool waitUntilNoneWorkingIn(const std::string& directory, int seconds);

// A private HOME and SDL without a screen or sound for DOSBox, for a scope.
class HeadlessDosbox {
public:
    explicit HeadlessDosbox(const std::string& home);
    ~HeadlessDosbox();
    HeadlessDosbox(const HeadlessDosbox&) = delete;
    HeadlessDosbox& operator=(const HeadlessDosbox&) = delete;

private:
    std::map<std::string, std::string> previous_;
    std::vector<std::string> unset_;
};

}  // namespace qmel::test
