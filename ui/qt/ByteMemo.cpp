#include "ui/qt/ByteMemo.h"

#include "ui/ByteText.h"

#include <QTextBoundaryFinder>
#include <QTextDocument>

namespace qmel {

namespace {

bool isBlockEnd(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

// A place inside a line of text where it may wrap: a space, or a break the
// line-breaking rules allow.
bool hasWrapPlace(const QString& text)
{
    for (const QChar c : text) {
        if (c.isSpace() && !isBlockEnd(c))
            return true;
    }
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size(); at = breaks.toNextBoundary()) {
        if (!isBlockEnd(text[at - 1]))
            return true;
    }
    return false;
}

}  // namespace

ByteMemo::ByteMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { chooseWrap(document()->toRawText()); });
}

void ByteMemo::chooseWrap(const QString& text)
{
    // Text with no place to wrap breaks at the last character that fits
    // either way; but wrapping at word boundaries looks for the end of the
    // word again on every line, and a memo full of one long word takes
    // seconds to lay out.
    setWordWrapMode(hasWrapPlace(text) ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WrapAnywhere);
}

void ByteMemo::setBytes(const std::string& bytes)
{
    bytes_ = bytes;
    const QString text = QString::fromStdU16String(memoTextFromBytes(bytes));
    chooseWrap(text);
    setPlainText(text);
    document()->setModified(false);
}

std::string ByteMemo::bytes() const
{
    if (!document()->isModified())
        return bytes_;
    // The raw text: toPlainText() would turn no-break spaces into plain ones.
    return memoBytesFromText(document()->toRawText().toStdU16String());
}

}  // namespace qmel
