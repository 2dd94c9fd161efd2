#include "ui/qt/ByteMemo.h"

#include "ui/ByteText.h"

#include <QTextBoundaryFinder>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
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

// Text as the control inserts it: CR LF and a lone CR each end a line.
QString asInserted(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// What a key press adds to the text; empty for keys that add nothing.
QString typedText(QKeyEvent* event)
{
    if (event == QKeySequence::InsertParagraphSeparator || event == QKeySequence::InsertLineSeparator)
        return QString(QChar::ParagraphSeparator);
    // Ctrl and Meta make shortcuts (Ctrl+A, Ctrl+V), which add no text of their own.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return {};
    const QString text = event->text();
    if (text.isEmpty() || !(text.at(0).isPrint() || text.at(0) == QLatin1Char('\t')))
        return {};
    return text;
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

qsizetype ByteMemo::room(const QString& text, int from, int to) const
{
    // Document positions count one for each line break, as the raw text does.
    return static_cast<qsizetype>(memoInsertionThatFits(document()->toRawText().toStdU16String(),
                                                        static_cast<std::size_t>(from),
                                                        static_cast<std::size_t>(to), text.toStdU16String()));
}

qsizetype ByteMemo::room(const QString& text) const
{
    return room(text, textCursor().selectionStart(), textCursor().selectionEnd());
}

void ByteMemo::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly()) {
        const QString typed = typedText(event);
        if (!typed.isEmpty() && room(typed) < typed.size()) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ByteMemo::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = asInserted(event->commitString());
    if (isReadOnly() || commit.isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const int from = textCursor().selectionStart() + event->replacementStart();
    const int to = event->replacementLength() > 0 ? from + event->replacementLength() : textCursor().selectionEnd();
    const qsizetype fits = room(commit, from, to);
    if (fits == commit.size()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QApplication::beep();
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(commit.left(fits), event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
}

void ByteMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = asInserted(source->text());
    const qsizetype fits = room(text);
    if (fits == text.size()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // As much as fits, as a memo limited in length takes a paste.
    QApplication::beep();
    QMimeData cut;
    cut.setText(text.left(fits));
    QPlainTextEdit::insertFromMimeData(&cut);
}

}  // namespace qmel
