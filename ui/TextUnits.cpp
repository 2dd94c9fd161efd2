#include "ui/TextUnits.h"

#include <algorithm>

namespace qmel {

namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// True when POSITION falls between the two halves of a surrogate pair.
bool insidePair(std::u16string_view text, std::size_t position)
{
    return position > 0 && position < text.size() && isHighSurrogate(text[position - 1]) &&
           isLowSurrogate(text[position]);
}

// The character that begins at POSITION (a lone surrogate is one of its own).
char32_t characterAt(std::u16string_view text, std::size_t position)
{
    if (insidePair(text, position + 1))
        return 0x10000 + ((static_cast<char32_t>(text[position]) - 0xD800) << 10) +
               (static_cast<char32_t>(text[position + 1]) - 0xDC00);
    return text[position];
}

std::size_t nextCharacter(std::u16string_view text, std::size_t position)
{
    return position + (insidePair(text, position + 1) ? 2 : 1);
}

bool endsParagraph(char32_t c) { return c == u'\n' || c == u'\r' || c == 0x2029; }
bool endsLine(char32_t c) { return endsParagraph(c) || c == 0x2028 || c == u'\v' || c == u'\f'; }

bool isBlank(char32_t c)
{
    return c == u' ' || c == u'\t' || endsLine(c) || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isPunctuation(char32_t c)
{
    // ASCII punctuation but the underscore, which joins words; Latin-1's
    // and the general punctuation block's; CJK's full stops and brackets.
    if (c < 0x80)
        return (c >= u'!' && c <= u'/') || (c >= u':' && c <= u'@') || (c >= u'[' && c <= u'`' && c != u'_') ||
               (c >= u'{' && c <= u'~');
    return (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB2 && c != 0xB3 && c != 0xB5 && c != 0xB9 &&
            c != 0xBA && c != 0xBC && c != 0xBD && c != 0xBE) ||
           c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
           (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) || (c >= 0xFF01 && c <= 0xFF0F);
}

enum class Kind { Blank, Punctuation, Letter };

Kind kindOf(char32_t c)
{
    if (isBlank(c))
        return Kind::Blank;
    return isPunctuation(c) ? Kind::Punctuation : Kind::Letter;
}

bool endsSentence(char32_t c) { return c == u'.' || c == u'!' || c == u'?' || c == 0x2026 || c == 0x3002 || c == 0xFF01 || c == 0xFF1F; }

bool closesSentence(char32_t c)
{
    return c == u')' || c == u']' || c == u'}' || c == u'"' || c == u'\'' || c == 0xBB || c == 0x2019 ||
           c == 0x201D;
}

// The positions where pieces of UNIT begin, in order: always 0, and the end
// of the text when a piece begins there.
std::vector<std::size_t> unitStarts(std::u16string_view text, TextUnit unit, const WrapStarts& wraps)
{
    std::vector<std::size_t> starts{0};
    Kind previousKind = Kind::Blank;
    // A sentence's end seen: its terminal marks, then closing marks, then blanks.
    enum { InSentence, AfterTerminal, AfterBlank } sentence = InSentence;
    auto begin = [&starts](std::size_t position) {
        if (position > starts.back())
            starts.push_back(position);
    };
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = characterAt(text, at);
        const std::size_t next = nextCharacter(text, at);
        const Kind kind = kindOf(c);
        switch (unit) {
        case TextUnit::Character: begin(at); break;
        case TextUnit::Word:
            if (kind != Kind::Blank && kind != previousKind)
                begin(at);
            break;
        case TextUnit::Sentence:
            if (sentence == AfterBlank && kind != Kind::Blank)
                begin(at);
            if (endsSentence(c))
                sentence = AfterTerminal;
            else if (sentence == AfterTerminal && closesSentence(c))
                sentence = AfterTerminal;
            else if (sentence != InSentence && kind == Kind::Blank && !endsLine(c))
                sentence = AfterBlank;
            else
                sentence = InSentence;
            break;
        case TextUnit::Line:
        case TextUnit::Paragraph: break;
        }
        // A line break ends every piece but a character, a word or a line
        // within its paragraph; CR LF is one break.
        const bool lineBreak = unit == TextUnit::Line ? endsLine(c) : endsParagraph(c);
        if (lineBreak && unit != TextUnit::Character && unit != TextUnit::Word &&
            !(c == u'\r' && next < text.size() && text[next] == u'\n')) {
            begin(next);
            sentence = InSentence;
        }
        previousKind = kind;
        at = next;
    }
    if (unit == TextUnit::Character)
        begin(text.size());
    if (unit == TextUnit::Line) {
        for (const std::size_t wrap : wraps) {
            if (wrap > 0 && wrap < text.size() && !insidePair(text, wrap))
                starts.push_back(wrap);
        }
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    }
    return starts;
}

TextSpan pieceAt(std::u16string_view text, const std::vector<std::size_t>& starts, std::size_t offset)
{
    offset = std::min(offset, text.size());
    if (insidePair(text, offset))
        --offset;
    // The last start at or before the offset, and the next one.
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    const std::size_t start = *(after - 1);
    return {start, after == starts.end() ? text.size() : *after};
}

}  // namespace

TextSpan textUnitAt(std::u16string_view text, std::size_t offset, TextUnit unit, const WrapStarts& wraps)
{
    return pieceAt(text, unitStarts(text, unit, wraps), offset);
}

TextSpan textUnitBefore(std::u16string_view text, std::size_t offset, TextUnit unit, const WrapStarts& wraps)
{
    const auto starts = unitStarts(text, unit, wraps);
    const TextSpan at = pieceAt(text, starts, offset);
    return at.start == 0 ? TextSpan{} : pieceAt(text, starts, at.start - 1);
}

TextSpan textUnitAfter(std::u16string_view text, std::size_t offset, TextUnit unit, const WrapStarts& wraps)
{
    const auto starts = unitStarts(text, unit, wraps);
    const TextSpan at = pieceAt(text, starts, offset);
    return at.end >= text.size() ? TextSpan{text.size(), text.size()} : pieceAt(text, starts, at.end);
}

}  // namespace qmel
