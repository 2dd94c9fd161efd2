#pragma once

// The text interface of the window's edits and memos: Qt's own, but for the
// questions by character, word, sentence, line and paragraph (the text at,
// before and after an offset), which the plain rules of ui/TextUnits.h
// answer. Qt 6.4 answers them with a word finder that loops for ever on
// texts such as "*.zip;*.gb;*.gbc", and the window would freeze the moment
// a screen reader reads the file-name edit by words.

#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace qmel {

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
    enum class Side { Before, At, After };
    QString answer(Side side, int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const;
    QAccessibleTextInterface* own() const { return own_->textInterface(); }

    QAccessibleInterface* own_;
    QPointer<QWidget> control_;
};

}  // namespace qmel
