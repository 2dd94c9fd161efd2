// The byte codec of the editable controls: every byte string comes back
// exactly, and each byte that is not UTF-8 is a code point of its own.

#include "ui/ByteText.h"

#include "core/MemoFile.h"

#include <gtest/gtest.h>

#include <string>

namespace qmel {
namespace {

// A byte string and the UTF-16 text expected for it, checked in both directions.
struct Case {
    const char* what;
    std::string bytes;
    std::u16string text;
};

TEST(ByteText, DecodesEachStrayByteToAnEscapeOfItsOwn)
{
    // Each byte b that is not part of valid UTF-8 decodes to U+DC00+b, so \xE9 becomes U+DCE9.
    // Overlong forms, encoded surrogates, values beyond U+10FFFF and cut sequences fall apart into
    // one escape per byte.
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
    // In a memo only CR LF becomes "\n". A lone LF or CR becomes the escape U+DC0A or U+DC0D. In
    // "\r\r\n", the first CR is stray and the CR LF that follows is the break.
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
    // Only U+DC00 to U+DCFF are byte escapes; any other unpaired surrogate encodes as EF BF BD.
    EXPECT_EQ(bytesFromText(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(bytesFromText(u"x\xDFFF"), "x\xEF\xBF\xBD");
    EXPECT_EQ(bytesFromText(u"\xDBFF\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ByteText, EveryByteComesBackAlone)
{
    // All 256 single bytes, including \r and \n, survive both codecs.
    for (int value = 0; value < 256; ++value) {
        const std::string bytes(1, static_cast<char>(value));
        EXPECT_EQ(bytesFromText(textFromBytes(bytes)), bytes) << value;
        EXPECT_EQ(memoBytesFromText(memoTextFromBytes(bytes)), bytes) << value;
    }
}

// How much of an insertion a memo takes: as the settings load counts, line
// breaks two bytes, stray bytes one, characters their UTF-8 length.
TEST(ByteText, MemoInsertionStopsWhereALoadWouldRefuse)
{
    const std::size_t capacity = MemoCapacity;
    // Contents with no room left, and with exactly one UTF-16 unit (one byte) free.
    const std::u16string full(capacity, u'x');
    const std::u16string nearlyFull(capacity - 1, u'x');
    // from and to bound the selection being replaced; taken is how many UTF-16 units of insert go
    // in.
    struct Insertion {
        const char* what;
        std::u16string text;
        std::size_t from, to;
        std::u16string insert;
        std::size_t taken;
    };
    // For "never half a pair", four bytes are free: "a" takes one, and the surrogate pair needs
    // four with only three left, so 1 is taken. The last case counts the lone CR as two bytes,
    // which fills both free bytes and refuses "a".
    const Insertion cases[] = {
        {"all of a short insert into an empty memo", u"", 0, 0, u"/roms", 5},
        {"60,000 letters into an empty memo: the capacity", u"", 0, 0, std::u16string(60000, u'r'), capacity},
        {"nothing into a full memo", full, capacity, capacity, u"a", 0},
        {"one letter into the last byte", nearlyFull, capacity - 1, capacity - 1, u"ab", 1},
        {"no line break into the last byte", nearlyFull, 0, 0, u"\n", 0},
        {"no two-byte letter into the last byte", nearlyFull, 5, 5, u"\u00e9", 0},
        {"a stray byte is one", nearlyFull, 5, 5, u"\xDCE9\xDCE9", 1},
        {"never half a pair", std::u16string(capacity - 4, u'x'), 0, 0, u"a\U0001F3AE", 1},
        {"a whole pair where four bytes are left", std::u16string(capacity - 4, u'x'), 0, 0, u"\U0001F3AEa", 2},
        {"over a selection, what it frees counts", full, 0, 3, u"abcd", 3},
        {"over all of a full memo", full, 0, capacity, std::u16string(40000, u'y'), capacity},
        {"a lone CR grows to CR LF when read", std::u16string(capacity - 2, u'x'), 0, 0, u"\xDC0D" u"a", 1},
    };
    for (const Insertion& insertion : cases) {
        EXPECT_EQ(memoInsertionThatFits(insertion.text, insertion.from, insertion.to, insertion.insert),
                  insertion.taken)
            << insertion.what;
    }
}

}  // namespace
}  // namespace qmel
