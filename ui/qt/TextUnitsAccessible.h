#pragma once

// The text interface of the window's edits and memos: Qt's own, but for the
// questions by character, word, sentence, line and paragraph (the text at,
// before and after an offset), which the plain rules of ui/TextUnits.h
// answer. Qt 6.4 answers them with a word finder that loops for ever on
// texts such as "*.zip;*.gb;*.gbc", and the window would freeze the moment
// a screen reader reads the file-name edit by words.

#include "ui/TextUnits.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace qmel {

enum class TextSide { Before, At, After };

// The piece of WHOLE before, at or after OFFSET, by BOUNDARY, with its
// place; an offset outside the text gets nothing (-1, -1).
QString textPieceOf(const QString& whole, TextSide side, int offset, QAccessible::TextBoundaryType boundary,
                    const WrapStarts& wraps, int* start, int* end);

class TextUnitsAccessible : public QAccessibleTextInterface {
public:
    // OWN: Qt's interface of CONTROL, which has a text interface.
    TextUnitsAccessible(QAccessibleInterface* own, QWidget* control) : own_(own), control_(control) {}

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override;

    // The rest is Qt's.
    void selection(int index, int* start, int* end) const override { own()->selection(index, start, end); }
    int selectionCount() const override { return own()->selectionCount(); }
    void addSelection(int start, int end) override { own()->addSelection(start, end); }
    void removeSelection(int index) override { own()->removeSelection(index); }
    void setSelection(int index, int start, int end) override { own()->setSelection(index, start, end); }
    int cursorPosition() const override { return own()->cursorPosition(); }
    void setCursorPosition(int position) override { own()->setCursorPosition(position); }
    QString text(int start, int end) const override { return own()->text(start, end); }
    int characterCount() const override { return own()->characterCount(); }
    QRect characterRect(int offset) const override { return own()->characterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override { return own()->offsetAtPoint(point); }
    void scrollToSubstring(int start, int end) override { own()->scrollToSubstring(start, end); }
    QString attributes(int offset, int* start, int* end) const override
    {
        return own()->attributes(offset, start, end);
    }

private:
    QString answer(TextSide side, int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const;
    QAccessibleTextInterface* own() const { return own_->textInterface(); }

    QAccessibleInterface* own_;
    QPointer<QWidget> control_;
};

// A text that is only read, without a caret or a selection: a status
// panel, the drive box's drive.
class ReadOnlyTextAccessible : public QAccessibleTextInterface {
public:
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return readOnlyText().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(readOnlyText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override
    {
        return textPieceOf(readOnlyText(), TextSide::Before, offset, boundary, {}, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return textPieceOf(readOnlyText(), TextSide::At, offset, boundary, {}, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override
    {
        return textPieceOf(readOnlyText(), TextSide::After, offset, boundary, {}, start, end);
    }

protected:
    virtual QString readOnlyText() const = 0;
};

}  // namespace qmel
