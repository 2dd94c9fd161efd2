// The current directory is the ROM folder being browsed: a DLL planted there
// is never loaded once the program has chosen where its DLLs come from. One
// suite of its own, as that choice holds for the whole process.

#include "platform/win32/DllSearch.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace qmel {
namespace {

TEST(DllSearch, ADllPlantedInTheCurrentDirectoryIsNeverLoaded)
{
    test::TempDir dir;
    ASSERT_TRUE(CopyFileA(QMEL_PLANTED_DLL, (dir / "before.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(QMEL_PLANTED_DLL, (dir / "after.dll").c_str(), FALSE));
    test::ScopedCurrentDirectory in(dir.path());

    // Left to itself, the system takes a DLL from the current directory.
    HMODULE before = LoadLibraryA("before.dll");
    ASSERT_NE(before, nullptr) << "this system loads no DLL from the current directory: nothing to check";
    FreeLibrary(before);

    loadDllsFromTheSystemOnly();
    HMODULE after = LoadLibraryA("after.dll");
    EXPECT_EQ(after, nullptr) << "the DLL planted in the current directory was loaded";
    if (after)
        FreeLibrary(after);
    // The system's own DLLs still load by name.
    HMODULE system = LoadLibraryA("version.dll");
    EXPECT_NE(system, nullptr);
    if (system)
        FreeLibrary(system);
}

}  // namespace
}  // namespace qmel
