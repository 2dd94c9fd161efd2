#pragma once

#include <QPlainTextEdit>
#include <string>

namespace qmel {

// A memo whose text is a byte string. Until the user edits it, the text read
// back is exactly the bytes that were set; after an edit, every byte the user
// did not touch is still there. Typing, pasting and dropping stop at what a
// settings file can hold, so a save never writes a file the next start refuses.
class ByteMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ByteMemo(QWidget* parent = nullptr);

    void setBytes(const std::string& bytes);
    std::string bytes() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void chooseWrap(const QString& text);
    // How much of text, put where the selection (or replaced) is, still fits.
    qsizetype room(const QString& text, int from, int to) const;
    qsizetype room(const QString& text) const;

    std::string bytes_;
};

}  // namespace qmel
