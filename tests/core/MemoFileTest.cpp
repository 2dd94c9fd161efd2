// The file-to-memo read at the edges of the memo's capacity.

#include "core/Errors.h"
#include "core/MemoFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

namespace qmel {
namespace {

using namespace std::string_literals;

// Each case writes the bytes to one file and reads them back; the size is checked after lone LFs
// become CR LF, and the text ends at the first NUL.
TEST(FileToMemoRead, TextMustFitTheMemoAfterNormalisation)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::size_t> textSize;  // none: "Text exceeds memo capacity"
    };
    // MemoCapacity / 2 pairs give MemoCapacity bytes that need no growing, set against the lone LF
    // case that doubles to the same size.
    std::string crLfPairs;
    for (std::size_t i = 0; i < MemoCapacity / 2; ++i)
        crLfPairs += "\r\n";
    // A NUL ends the text: 3 + (MemoCapacity - 3) bytes give a text of size 2, while a longer file
    // fails though its text would also be 2, so the capacity check counts the bytes past the NUL;
    // the 4096 and 100,000 cases put MemoCapacity between those two sizes.
    const Case cases[] = {
        {"exactly the capacity", std::string(MemoCapacity, 'x'), MemoCapacity},
        {"one byte over", std::string(MemoCapacity + 1, 'x'), std::nullopt},
        {"crlf pairs up to the capacity", crLfPairs, MemoCapacity},
        {"lone lf grows to the capacity", std::string(MemoCapacity / 2, '\n'), MemoCapacity},
        {"lone lf grows past the capacity", std::string(MemoCapacity / 2 + 1, '\n'), std::nullopt},
        {"nul early in a file over the capacity", "ab\0"s + std::string(MemoCapacity, 'x'), std::nullopt},
        {"nul early in a file within the capacity", "ab\0"s + std::string(MemoCapacity - 3, 'x'), 2},
        // The window takes minutes to lay out a line of a million bytes; a
        // long directory still fits.
        {"a line of a million bytes", std::string(1'000'000, 'x'), std::nullopt},
        {"a line of 100,000 bytes", std::string(100'000, 'x'), std::nullopt},
        {"a directory of 4096 bytes", std::string(4096, 'x'), 4096},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("memo.txt", c.bytes);
        // If a failure is expected and none comes, the size compared against nullopt fails the
        // check; if one comes unexpectedly, the check in the catch fails.
        try {
            const std::string text = readFileToMemoText(systemPlatform(), dir / "memo.txt");
            EXPECT_EQ(std::optional(text.size()), c.textSize);
        } catch (const EInvalidOperation& failure) {
            EXPECT_EQ(failure.message(), "Text exceeds memo capacity");
            EXPECT_EQ(c.textSize, std::nullopt);
        }
    }
}

TEST(FileToMemoRead, MissingFileFailsWithTheNameAsPassed)
{
    test::TempDir dir;
    // The relative name is looked up in the empty temporary directory.
    test::ScopedCurrentDirectory inDir(dir.path());
    try {
        readFileToMemoText(systemPlatform(), "no such.ini");
        ADD_FAILURE() << "no failure";
    } catch (const EFOpenError& failure) {
        // The message keeps the name as passed, not resolved to a full path.
        EXPECT_EQ(failure.message(), "Cannot open file no such.ini");
    }
}

}  // namespace
}  // namespace qmel
