#include "ui/qt/ByteLineEdit.h"

#include "ui/ByteText.h"

namespace qmel {

ByteLineEdit::ByteLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited is emitted for the user's changes only, never for setText.
    connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
}

void ByteLineEdit::setFileEditText(const std::string& bytes)
{
    bytes_ = bytes;
    edited_ = false;
    setText(QString::fromStdU16String(textFromBytes(bytes)));
    // Selected whole. Away from the focus (the file list or the directory
    // list writes it) the selection waits for the focus: a screen reader
    // reads out a selection made anywhere, not only where the user is.
    if (hasFocus())
        selectAll();
    else
        selectAllOnFocus_ = true;
}

void ByteLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (selectAllOnFocus_) {
        selectAllOnFocus_ = false;
        selectAll();
    }
}

std::string ByteLineEdit::bytes() const
{
    return edited_ ? bytesFromText(text().toStdU16String()) : bytes_;
}

}  // namespace qmel
