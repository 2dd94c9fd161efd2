#include "ui/qt/ByteMemo.h"

#include "ui/ByteText.h"

#include <QTextDocument>

namespace qmel {

ByteMemo::ByteMemo(QWidget* parent) : QPlainTextEdit(parent) {}

void ByteMemo::setBytes(const std::string& bytes)
{
    bytes_ = bytes;
    setPlainText(QString::fromStdU16String(memoTextFromBytes(bytes)));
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
