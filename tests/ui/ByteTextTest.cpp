// The byte codec of the editable controls: every byte string comes back
// exactly, and each byte that is not UTF-8 is a code point of its own.

#include "ui/ByteText.h"

#include <gtest/gtest.h>

#include <string>

namespace qmel {
namespace {

struct Case {
    const char* what;
    std::string bytes;
    std::u16string text;
};

TEST(ByteText, DecodesEachStrayByteToAnEscapeOfItsOwn)
{
    const Case cases[] = {
        {"plain ASCII", "C:\\GAMES", u"C:\\GAMES"},
        {"Latin-1 byte", "j\xE9", u"j\xDCE9"},
        {"no-break space stays one", "a\xC2\xA0" "b", u"a\u00A0b"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"four bytes", "\xF0\x9F\x8E\xAE", u"\U0001F3AE"},
        {"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
        {"encoded surrogate", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"cut at the end", "a\xE2\x82", u"a\xDCE2\xDC82"},
        {"lone continuation", "\x80z", u"\xDC80z"},
        {"lead byte then ASCII", "\xC3(", u"\xDCC3("},
        {"line breaks are text here", "a\r\nb\n", u"a\r\nb\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textFromBytes(c.bytes), c.text) << c.what;
        EXPECT_EQ(bytesFromText(c.text), c.bytes) << c.what;
    }
}

TEST(ByteText, MemoLinesAreCrLfAndOtherBreaksAreKeptAsBytes)
{
    const Case cases[] = {
        {"CR LF", "one\r\ntwo\r\n", u"one\ntwo\n"},
        {"lone LF", "a\nb", u"a\xDC0A" u"b"},
        {"lone CR", "a\rb", u"a\xDC0D" u"b"},
        {"CR CR LF", "\r\r\n", u"\xDC0D\n"},
        {"line separator", "\xE2\x80\xA8", u"\xDCE2\xDC80\xDCA8"},
        {"paragraph separator", "\xE2\x80\xA9", u"\xDCE2\xDC80\xDCA9"},
        {"stray byte on a line", "\xE9\r\n\xFF", u"\xDCE9\n\xDCFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(memoTextFromBytes(c.bytes), c.text) << c.what;
        EXPECT_EQ(memoBytesFromText(c.text), c.bytes) << c.what;
    }
    // What the controls put for a typed line break.
    EXPECT_EQ(memoBytesFromText(u"a\u2029b\u2028c"), "a\r\nb\r\nc");
}

TEST(ByteText, OtherLoneSurrogatesBecomeTheReplacementCharacter)
{
    EXPECT_EQ(bytesFromText(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(bytesFromText(u"x\xDFFF"), "x\xEF\xBF\xBD");
    EXPECT_EQ(bytesFromText(u"\xDBFF\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ByteText, EveryByteComesBackAlone)
{
    for (int value = 0; value < 256; ++value) {
        const std::string bytes(1, static_cast<char>(value));
        EXPECT_EQ(bytesFromText(textFromBytes(bytes)), bytes) << value;
        EXPECT_EQ(memoBytesFromText(memoTextFromBytes(bytes)), bytes) << value;
    }
}

}  // namespace
}  // namespace qmel
