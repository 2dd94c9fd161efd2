#include "ui/ShortenedText.h"

namespace qmel {

namespace {

constexpr char16_t Ellipsis = u'\u2026';

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - start; }
};

bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool beginsWord(std::u16string_view text, std::size_t at)
{
    return at == 0 || text[at - 1] == u' ' || text[at - 1] == u'"' || text[at - 1] == u'\'' || text[at - 1] == u'(';
}

// Where a path begins: a separator, or a drive (C:\), at the start of a word.
bool beginsPath(std::u16string_view text, std::size_t at)
{
    if (!beginsWord(text, at))
        return false;
    if (isSeparator(text[at]))
        return true;
    const char16_t c = text[at];
    return ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) && at + 2 < text.size() && text[at + 1] == u':' &&
           isSeparator(text[at + 2]);
}

// The folders between the first and the last name of the text's longest
// path (a path runs on, blanks and all, to its last separator before the
// next path); empty when it has none.
Span longestPathMiddle(std::u16string_view text)
{
    Span longest;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!beginsPath(text, at))
            continue;
        std::size_t first = at;
        while (!isSeparator(text[first]))
            ++first;
        std::size_t last = first, next = first + 1;
        for (; next < text.size() && !beginsPath(text, next); ++next) {
            if (isSeparator(text[next]))
                last = next;
        }
        const Span middle{first + 1, last};
        if (last > first + 1 && middle.size() > longest.size())
            longest = middle;
        at = next - 1;
    }
    return longest;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// TEXT with COUNT units cut from the middle of REGION, the cut widened so
// as not to split a pair, and "…" in their place.
std::u16string cut(std::u16string_view text, Span region, std::size_t count)
{
    std::size_t from = region.start + (region.size() - count) / 2, to = from + count;
    if (from > 0 && from < text.size() && isLowSurrogate(text[from]) && isHighSurrogate(text[from - 1]))
        --from;
    if (to > 0 && to < text.size() && isLowSurrogate(text[to]) && isHighSurrogate(text[to - 1]))
        ++to;
    std::u16string shown(text.substr(0, from));
    shown += Ellipsis;
    shown += text.substr(to);
    return shown;
}

// The shortest cut from the middle of REGION that fits; empty when none does.
std::u16string fittingCut(std::u16string_view text, Span region,
                          const std::function<bool(std::u16string_view)>& fits)
{
    if (region.size() == 0 || !fits(cut(text, region, region.size())))
        return {};
    std::size_t low = 1, high = region.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (fits(cut(text, region, middle)))
            high = middle;
        else
            low = middle + 1;
    }
    return cut(text, region, low);
}

}  // namespace

std::u16string shortenedToFit(std::u16string_view text, const std::function<bool(std::u16string_view)>& fits)
{
    if (fits(text))
        return std::u16string(text);
    std::u16string shown = fittingCut(text, longestPathMiddle(text), fits);
    if (shown.empty())
        shown = fittingCut(text, {0, text.size()}, fits);
    return shown.empty() ? std::u16string(1, Ellipsis) : shown;
}

}  // namespace qmel
