// The Win32 layer on a real (Wine) Windows: current directories per drive,
// searches, settings files and starts.

#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qmel {
namespace {

namespace fs = std::filesystem;

std::string currentDirectory()
{
    char buffer[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    return std::string(buffer, length);
}

class Win32PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char base[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, base), 0u);
        char unique[MAX_PATH];
        ASSERT_NE(GetTempFileNameA(base, "qmt", 0, unique), 0u);
        ASSERT_TRUE(DeleteFileA(unique));
        ASSERT_TRUE(CreateDirectoryA(unique, nullptr));
        // The long form, as GetCurrentDirectoryA reports it.
        char full[MAX_PATH];
        const DWORD length = GetLongPathNameA(unique, full, MAX_PATH);
        ASSERT_GT(length, 0u);
        dir_.assign(full, length);
        previous_ = currentDirectory();
    }

    void TearDown() override
    {
        SetCurrentDirectoryA(previous_.c_str());
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name) const { return dir_ + "\\" + name; }

    std::string dir_;
    std::string previous_;
    Win32Platform platform_;
};

TEST_F(Win32PlatformTest, StartsTheCommandLineAsWinExecWouldInTheCurrentDirectory)
{
    ASSERT_TRUE(CopyFileA(QMEL_RECORDER_WINDOWS_PATH, path("dboy.exe").c_str(), FALSE));
    ASSERT_TRUE(CreateDirectoryA(path("records").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(path("ROMS").c_str(), nullptr));
    ASSERT_EQ(platform_.changeDirectory(path("ROMS")), 0);
    const std::string commandLine = dir_ + "\\dboy.exe -verbose 0 \"TETRIS.GB\"";

    EXPECT_EQ(platform_.startDetached({dir_ + "\\dboy.exe", {"-verbose", "0", "TETRIS.GB"}, commandLine, false}), "");

    std::string record;
    for (int tries = 0; tries < 1000 && record.empty(); ++tries) {
        for (const auto& entry : fs::directory_iterator(path("records"))) {
            if (entry.path().extension() == ".rec") {
                std::ifstream in(entry.path(), std::ios::binary);
                record.assign(std::istreambuf_iterator<char>(in), {});
            }
        }
        if (record.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(record, path("ROMS") + '\0' + commandLine + '\0');
}

}  // namespace
}  // namespace qmel
