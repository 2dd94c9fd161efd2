// On 32-bit Windows a DOS dboy.exe is started by Windows itself, as WinExec
// started it there; DOSBox stands in only where Windows cannot run a DOS
// program (64-bit Windows, where Win32DosboxStartTest checks it). Run by the
// 32-bit build under 32-bit Wine, whose DOS support takes the program.

#include "core/Launches.h"
#include "platform/win32/Win32Platform.h"

#include "support/TempDir.h"
#include "support/win32/ProcessState.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace qmel {
namespace {

bool thirtyTwoBitWindows()
{
    BOOL wow64 = FALSE;
    return sizeof(void*) == 4 && IsWow64Process(GetCurrentProcess(), &wow64) && !wow64;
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
    test::ScopedEnvironment noPath("PATH", test::environment("windir") + "\\system32");
    test::ScopedEnvironment noProgramFiles("ProgramFiles", dir / "NOSUCH");
    Win32Platform platform;
    ASSERT_EQ(platform.changeDirectory(dir / "ROMS"), 0);
    EXPECT_EQ(platform.startDetached(emulatorStart(dir / "DBOY", "TETRIS.GB")), "");
}

}  // namespace
}  // namespace qmel
