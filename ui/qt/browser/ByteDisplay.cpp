/*
 * Turns raw file-system bytes into display text by decoding them as UTF-8, lowercased on request.
 */
#include "ui/qt/browser/ByteDisplay.h"

namespace qmel {

QString displayText(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString lowerCaseDisplayText(std::string_view bytes)
{
    return displayText(bytes).toLower();
}

}  // namespace qmel
