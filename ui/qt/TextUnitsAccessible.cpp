/*
 * Answers a screen reader's questions about the text at, before or after an offset, by character,
 * word, sentence, line or paragraph, using the TextUnits rules instead of Qt's own finder. Each of
 * the three offset queries passes through answer. It fetches the whole text from Qt's interface
 * and, only for lines, the wrap points of a memo. textPieceOf then maps Qt's boundary to a
 * TextUnit, finds the span, writes its start and end, and returns its text.
 */
#include "ui/qt/TextUnitsAccessible.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace qmel {

namespace {

// Where a memo wraps its paragraphs, in the positions of its accessible
// text (the document's: one for each paragraph break). Only the paragraphs
// laid out so far are known; the others count as one line each.
WrapStarts wrapStartsOf(const QWidget* control)
{
    // A control that is not a QPlainTextEdit, such as a line edit, gets no wrap points at all.
    WrapStarts wraps;
    const auto* memo = qobject_cast<const QPlainTextEdit*>(control);
    if (!memo)
        return wraps;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int line = 1; layout && line < layout->lineCount(); ++line)
            wraps.push_back(static_cast<std::size_t>(block.position() + layout->lineAt(line).textStart()));
    }
    return wraps;
}

}  // namespace

QString textPieceOf(const QString& whole, TextSide side, int offset, QAccessible::TextBoundaryType boundary,
                    const WrapStarts& wraps, int* start, int* end)
{
    // An offset equal to the length is allowed: it is the end of the text.
    if (offset < 0 || offset > whole.size()) {
        *start = *end = -1;
        return {};
    }
    // With no boundary the whole text is one piece. At gets it, Before and After get nothing, and
    // all three report the span 0 to length.
    if (boundary == QAccessible::NoBoundary) {
        *start = 0;
        *end = static_cast<int>(whole.size());
        return side == TextSide::At ? whole : QString();
    }
    // NoBoundary has already returned above, so its case only completes the switch.
    TextUnit unit = TextUnit::Character;
    switch (boundary) {
    case QAccessible::CharBoundary: unit = TextUnit::Character; break;
    case QAccessible::WordBoundary: unit = TextUnit::Word; break;
    case QAccessible::SentenceBoundary: unit = TextUnit::Sentence; break;
    case QAccessible::ParagraphBoundary: unit = TextUnit::Paragraph; break;
    case QAccessible::LineBoundary: unit = TextUnit::Line; break;
    case QAccessible::NoBoundary: break;
    }
    // Offsets are UTF-16 units, the same as QString indices, so the span maps straight back onto
    // WHOLE.
    const std::u16string_view text(reinterpret_cast<const char16_t*>(whole.utf16()),
                                   static_cast<std::size_t>(whole.size()));
    const auto at = static_cast<std::size_t>(offset);
    const TextSpan span = side == TextSide::Before ? textUnitBefore(text, at, unit, wraps)
                          : side == TextSide::At   ? textUnitAt(text, at, unit, wraps)
                                                   : textUnitAfter(text, at, unit, wraps);
    *start = static_cast<int>(span.start);
    *end = static_cast<int>(span.end);
    return whole.mid(*start, *end - *start);
}

QString TextUnitsAccessible::answer(TextSide side, int offset, QAccessible::TextBoundaryType boundary, int* start,
                                    int* end) const
{
    // Walking the layouts costs a pass over every block, so it is done only when lines are asked
    // for.
    const WrapStarts wraps = boundary == QAccessible::LineBoundary ? wrapStartsOf(control_) : WrapStarts{};
    // The text is read afresh on each question, so answers follow edits made since the last one.
    return textPieceOf(own()->text(0, own()->characterCount()), side, offset, boundary, wraps, start, end);
}

QString TextUnitsAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                              int* end) const
{
    return answer(TextSide::Before, offset, boundary, start, end);
}

QString TextUnitsAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                          int* end) const
{
    return answer(TextSide::At, offset, boundary, start, end);
}

QString TextUnitsAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                             int* end) const
{
    return answer(TextSide::After, offset, boundary, start, end);
}

}  // namespace qmel
