// A status text shortened in its middle to fit its panel, measured here as
// one unit of width for each UTF-16 unit.

#include "ui/ShortenedText.h"

#include <gtest/gtest.h>

#include <string>

namespace qmel {
namespace {

std::u16string fitted(std::u16string_view text, std::size_t room)
{
    return shortenedToFit(text, [room](std::u16string_view shown) { return shown.size() <= room; });
}

// Each case: what the shortened text must begin and end with (the cut
// lies between, inside the path's folders where they suffice), and that it
// fills the room exactly, as every cut here can.
TEST(ShortenedText, KeepsTheReasonsStartAndEndAndCutsTheMiddleOfItsPath)
{
    struct Case {
        const char* what;
        std::u16string text;
        std::size_t room;
        std::u16string begins;
        std::u16string ends;
    };
    const std::u16string notFound = u"dboy.exe not found in /home/ana/My Games/Game Boy Emulators/DBoy for DOS version";
    const std::u16string privateFolder =
        u"QMel may only write to a folder of this start, and /run/user/1000/qmel is not the user's own private folder";
    const Case cases[] = {
        {"the path's folders, from their middle", notFound, 60, u"dboy.exe not found in /home/", u"/DBoy for DOS version"},
        {"just the path's folders", notFound, 45, u"dboy.exe not found in /\u2026", u"/DBoy for DOS version"},
        {"the path is not enough: the text's middle", notFound, 30, u"dboy.exe not", u"DOS version"},
        {"a path in the middle of the text", privateFolder, 100,
         u"QMel may only write to a folder of this start, and /", u"/qmel is not the user's own private folder"},
        {"the longest of two paths", u"cannot copy /a/b/c to /home/ana/roms/tetris.gb", 40, u"cannot copy /a/b/c to /",
         u"/tetris.gb"},
        {"a drive", u"dboy.exe not found in C:\\GAMES\\EMULATORS\\GAMEBOY\\DBOY", 40, u"dboy.exe not found in C:\\",
         u"\\DBOY"},
        {"no path: the middle", u"no DOS name can reach this very long file name.gb", 30, u"no DOS name", u"file name.gb"},
    };
    for (const Case& c : cases) {
        const std::u16string shown = fitted(c.text, c.room);
        EXPECT_EQ(shown.size(), c.room) << c.what;
        EXPECT_TRUE(shown.starts_with(c.begins)) << c.what;
        EXPECT_TRUE(shown.ends_with(c.ends)) << c.what;
        // One cut: what is left is the text's start and end around one "…".
        const std::size_t mark = shown.find(u'\u2026');
        ASSERT_NE(mark, std::u16string::npos) << c.what;
        EXPECT_TRUE(c.text.starts_with(shown.substr(0, mark)) && c.text.ends_with(shown.substr(mark + 1)))
            << c.what;
    }
    EXPECT_EQ(fitted(notFound, 45), u"dboy.exe not found in /\u2026/DBoy for DOS version");
    EXPECT_EQ(fitted(u"...Ready...", 11), u"...Ready...");
    EXPECT_EQ(fitted(u"", 0), u"");
    EXPECT_EQ(fitted(u"abc", 0), u"\u2026");
}

// A character outside the Basic Multilingual Plane is two UTF-16 units:
// the cut takes both or neither, whatever the room.
TEST(ShortenedText, NeverCutsASurrogatePairApart)
{
    const std::u16string text = u"a\U0001F3AE\U0001F3AE\U0001F3AE\U0001F3AE\U0001F3AE\U0001F3AEz";
    for (std::size_t room = 1; room <= text.size(); ++room) {
        const std::u16string shown = fitted(text, room);
        for (std::size_t at = 0; at < shown.size(); ++at) {
            const bool high = shown[at] >= 0xD800 && shown[at] <= 0xDBFF;
            const bool low = shown[at] >= 0xDC00 && shown[at] <= 0xDFFF;
            if (high) {
                EXPECT_TRUE(at + 1 < shown.size() && shown[at + 1] >= 0xDC00 && shown[at + 1] <= 0xDFFF)
                    << "room " << room;
            }
            if (low) {
                EXPECT_TRUE(at > 0 && shown[at - 1] >= 0xD800 && shown[at - 1] <= 0xDBFF) << "room " << room;
            }
        }
    }
}

}  // namespace
}  // namespace qmel
