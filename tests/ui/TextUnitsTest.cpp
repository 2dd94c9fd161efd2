// The pieces a screen reader reads a text by: for each text and each kind
// of piece, the text cut into its pieces by hand, and every question (the
// piece at, before and after an offset) asked at every offset from 0 to
// the end, the end included.

#include "ui/TextUnits.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

namespace qmel {
namespace {

const char* unitName(TextUnit unit)
{
    switch (unit) {
    case TextUnit::Character: return "character";
    case TextUnit::Word: return "word";
    case TextUnit::Sentence: return "sentence";
    case TextUnit::Line: return "line";
    case TextUnit::Paragraph: return "paragraph";
    }
    return "?";
}

std::string shown(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return '"' + out + '"';
}

struct Cut {
    std::u16string text;
    TextUnit unit;
    std::vector<std::u16string> pieces;  // together, the whole text
    bool emptyPieceAtEnd = false;        // a new piece begins at the very end
    WrapStarts wraps = {};
};

// The answers the pieces give: the piece that holds an offset (a position
// inside a surrogate pair belongs to the pair's piece), the one before it
// and the one after it.
struct Expected {
    std::vector<TextSpan> spans;
    std::size_t size;
    bool emptyAtEnd;

    TextSpan holding(std::size_t offset) const
    {
        if (offset == size)
            return emptyAtEnd || spans.empty() ? TextSpan{size, size} : spans.back();
        for (const TextSpan& span : spans) {
            if (offset >= span.start && offset < span.end)
                return span;
        }
        ADD_FAILURE() << "no piece holds " << offset;
        return {};
    }
    TextSpan before(std::size_t offset) const
    {
        const TextSpan at = holding(offset);
        return at.start == 0 ? TextSpan{} : holding(at.start - 1);
    }
    TextSpan after(std::size_t offset) const
    {
        const TextSpan at = holding(offset);
        return at.end == size ? TextSpan{size, size} : holding(at.end);
    }
};

Expected expectedOf(const Cut& cut)
{
    Expected expected{{}, cut.text.size(), cut.emptyPieceAtEnd};
    std::u16string joined;
    for (const std::u16string& piece : cut.pieces) {
        expected.spans.push_back({joined.size(), joined.size() + piece.size()});
        joined += piece;
    }
    EXPECT_EQ(joined, cut.text) << "the table's pieces do not make up the text";
    return expected;
}

std::string spanText(std::u16string_view text, TextSpan span)
{
    return std::to_string(span.start) + ".." + std::to_string(span.end) + " " +
           shown(text.substr(span.start, span.end - span.start));
}

TEST(TextUnits, EveryOffsetOfEveryTextByEveryKindOfPiece)
{
    using enum TextUnit;
    const std::u16string mask = u"*.zip;*.gb;*.gbc";
    // Non-ASCII: accented letters, a game pad (a surrogate pair), and the
    // lone surrogate that a stray byte of a file name becomes.
    const std::u16string accents = u"Zo\u00EB caf\u00E9. \u00C7a va? \U0001F3AE ok";
    const std::u16string lines = u"Hi there.\r\nNext line\nlast";
    const Cut cuts[] = {
        {mask, Character, {u"*", u".", u"z", u"i", u"p", u";", u"*", u".", u"g", u"b", u";", u"*", u".", u"g", u"b", u"c"}, true},
        {mask, Word, {u"*.", u"zip", u";*.", u"gb", u";*.", u"gbc"}},
        {mask, Sentence, {mask}},
        {mask, Line, {mask}},
        {mask, Paragraph, {mask}},
        {u"", Character, {}, true},
        {u"", Word, {}},
        {u"", Sentence, {}},
        {u"", Line, {}},
        {u"", Paragraph, {}},
        {u"a", Character, {u"a"}, true},
        {u"a", Word, {u"a"}},
        {u"a", Sentence, {u"a"}},
        {u"a", Line, {u"a"}},
        {u"  x  ", Character, {u" ", u" ", u"x", u" ", u" "}, true},
        {u"  x  ", Word, {u"  ", u"x  "}},
        {u"  x  ", Sentence, {u"  x  "}},
        {u"  x  ", Line, {u"  x  "}},
        {u"*", Word, {u"*"}},
        {u"_a_b c", Word, {u"_a_b ", u"c"}},
        {accents, Character,
         {u"Z", u"o", u"\u00EB", u" ", u"c", u"a", u"f", u"\u00E9", u".", u" ", u"\u00C7", u"a", u" ", u"v", u"a",
          u"?", u" ", u"\U0001F3AE", u" ", u"o", u"k"},
         true},
        {accents, Word, {u"Zo\u00EB ", u"caf\u00E9", u". ", u"\u00C7a ", u"va", u"? ", u"\U0001F3AE ", u"ok"}},
        {accents, Sentence, {u"Zo\u00EB caf\u00E9. ", u"\u00C7a va? ", u"\U0001F3AE ok"}},
        {u"j\xDCE9u \xDCFFx", Character, {u"j", u"\xDCE9", u"u", u" ", u"\xDCFF", u"x"}, true},
        {u"j\xDCE9u \xDCFFx", Word, {u"j\xDCE9u ", u"\xDCFFx"}},
        {u"\xD83C", Character, {u"\xD83C"}, true},
        {lines, Word, {u"Hi ", u"there", u".\r\n", u"Next ", u"line\n", u"last"}},
        {lines, Sentence, {u"Hi there.\r\n", u"Next line\n", u"last"}},
        {lines, Line, {u"Hi there.\r\n", u"Next line\n", u"last"}},
        {lines, Paragraph, {u"Hi there.\r\n", u"Next line\n", u"last"}},
        {u"ab\n", Line, {u"ab\n"}, true},
        {u"ab\r", Paragraph, {u"ab\r"}, true},
        {u"\n\n", Line, {u"\n", u"\n"}, true},
        {u"He said \"Go.\"  Then (he went.) Done", Sentence, {u"He said \"Go.\"  ", u"Then (he went.) ", u"Done"}},
        {u"v1.2 is out... Get it!No gap", Sentence, {u"v1.2 is out... ", u"Get it!No gap"}},
        // The memo's document: blocks apart by U+2029, wrapped lines between.
        {u"C:\\GAMES\\GB\u2029/home/ana/roms", Paragraph, {u"C:\\GAMES\\GB\u2029", u"/home/ana/roms"}},
        {u"C:\\GAMES\\GB\u2029/home/ana/roms", Line, {u"C:\\GA", u"MES\\GB\u2029", u"/home/", u"ana/roms"}, false,
         {5, 18, 0, 40}},
        {u"a\u2028b", Line, {u"a\u2028", u"b"}},
        {u"a\u2028b", Paragraph, {u"a\u2028b"}},
        // A wrap inside a surrogate pair is no place to begin a line.
        {u"x\U0001F3AEy", Line, {u"x\U0001F3AE", u"y"}, false, {2, 3}},
    };
    for (const Cut& cut : cuts) {
        const Expected expected = expectedOf(cut);
        for (std::size_t offset = 0; offset <= cut.text.size(); ++offset) {
            const std::string where = shown(cut.text) + " by " + unitName(cut.unit) + " at " + std::to_string(offset);
            EXPECT_EQ(spanText(cut.text, textUnitAt(cut.text, offset, cut.unit, cut.wraps)),
                      spanText(cut.text, expected.holding(offset)))
                << "at: " << where;
            EXPECT_EQ(spanText(cut.text, textUnitBefore(cut.text, offset, cut.unit, cut.wraps)),
                      spanText(cut.text, expected.before(offset)))
                << "before: " << where;
            EXPECT_EQ(spanText(cut.text, textUnitAfter(cut.text, offset, cut.unit, cut.wraps)),
                      spanText(cut.text, expected.after(offset)))
                << "after: " << where;
        }
    }
}

// What Orca asks as the caret moves by words in the file-name edit, each
// answer read as the words it says.
TEST(TextUnits, TheWordsOrcaHearsInTheMask)
{
    const std::u16string mask = u"*.zip;*.gb;*.gbc";
    struct Question {
        std::size_t offset;
        TextSpan (*ask)(std::u16string_view, std::size_t, TextUnit, const WrapStarts&);
        std::u16string_view heard;
    };
    const Question questions[] = {
        {16, textUnitAt, u"gbc"},  {13, textUnitAt, u"gbc"},   {10, textUnitAt, u";*."}, {8, textUnitAt, u"gb"},
        {0, textUnitAt, u"*."},    {16, textUnitBefore, u";*."}, {0, textUnitBefore, u""}, {0, textUnitAfter, u"zip"},
        {15, textUnitAfter, u""},  {2, textUnitBefore, u"*."},
    };
    for (const Question& question : questions) {
        const TextSpan span = question.ask(mask, question.offset, TextUnit::Word, {});
        EXPECT_EQ(std::u16string_view(mask).substr(span.start, span.end - span.start), question.heard)
            << "offset " << question.offset;
    }
}

// Offsets beyond the end are taken as the end; the answers stay inside the text.
TEST(TextUnits, OffsetsBeyondTheEndAreTheEnd)
{
    for (const TextUnit unit : {TextUnit::Character, TextUnit::Word, TextUnit::Sentence, TextUnit::Line}) {
        EXPECT_EQ(textUnitAt(u"ab cd", 99, unit), textUnitAt(u"ab cd", 5, unit)) << unitName(unit);
        EXPECT_EQ(textUnitAfter(u"ab cd", 99, unit), (TextSpan{5, 5})) << unitName(unit);
    }
}

}  // namespace
}  // namespace qmel
