#pragma once

#include <QPlainTextEdit>
#include <string>

namespace qmel {

// A memo whose text is a byte string. Until the user edits it, the text read
// back is exactly the bytes that were set; after an edit, every byte the user
// did not touch is still there.
class ByteMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ByteMemo(QWidget* parent = nullptr);

    void setBytes(const std::string& bytes);
    std::string bytes() const;

private:
    void chooseWrap(const QString& text);

    std::string bytes_;
};

}  // namespace qmel
