// On 32-bit Windows a DOS dboy.exe is started by Windows itself, as WinExec
// started it there; DOSBox stands in only where Windows cannot run a DOS
// program (64-bit Windows, where Win32DosboxStartTest checks it). Run by the
// 32-bit build under 32-bit Wine, whose DOS support takes the program.

#include "core/Launches.h"
#include "platform/win32/Win32Platform.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace qmel {
namespace {

bool thirtyTwoBitWindows()
{
    BOOL wow64 = FALSE;
    return sizeof(void*) == 4 && IsWow64Process(GetCurrentProcess(), &wow64) && !wow64;
}

std::string environment(const char* name)
{
    char value[32768];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length < sizeof value ? std::string(value, length) : std::string();
}

TEST(DosDirectStart, ThirtyTwoBitWindowsStartsADosEmulatorWithoutDosbox)
{
    if (!thirtyTwoBitWindows())
        GTEST_SKIP() << "64-bit Windows cannot run a DOS program";
    test::TempDir dir;
    dir.makeDirectory("DBOY");
    dir.makeDirectory("ROMS");
    dir.write("ROMS/TETRIS.GB", "ROM");
    // "MZ", a header of 64 bytes, then: mov ax, 4C00h; int 21h (it ends at once).
    dir.write("DBOY/dboy.exe", std::string("MZ") + std::string(62, '\0') + "\xB8\x00\x4C\xCD\x21");
    // No DOSBox anywhere: the start can only be Windows' own.
    const std::string path = environment("PATH"), programFiles = environment("ProgramFiles");
    SetEnvironmentVariableA("PATH", (environment("windir") + "\\system32").c_str());
    SetEnvironmentVariableA("ProgramFiles", (dir / "NOSUCH").c_str());
    Win32Platform platform;
    ASSERT_EQ(platform.changeDirectory(dir / "ROMS"), 0);
    const std::string reason = platform.startDetached(emulatorStart(dir / "DBOY", "TETRIS.GB"));
    SetEnvironmentVariableA("PATH", path.c_str());
    SetEnvironmentVariableA("ProgramFiles", programFiles.c_str());
    EXPECT_EQ(reason, "");
}

}  // namespace
}  // namespace qmel
