#pragma once

#include "ui/browser/FileEdit.h"

#include <QLineEdit>
#include <string>

namespace qmel {

// Edit1: a line edit whose text is a byte string. A name the file list put in
// comes back with its exact bytes; an edit changes only what the user typed.
class ByteLineEdit : public QLineEdit, public FileEdit {
    Q_OBJECT
public:
    explicit ByteLineEdit(QWidget* parent = nullptr);

    void setFileEditText(const std::string& bytes) override;
    std::string bytes() const;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    std::string bytes_;
    bool edited_ = false;
    bool selectAllOnFocus_ = false;
};

}  // namespace qmel
