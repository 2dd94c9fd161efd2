#pragma once

// Display text for raw file-system bytes. Made only when a row is painted or
// asked for; names stay bytes everywhere else. Bytes that are not UTF-8 show
// as U+FFFD.

#include <QString>

#include <string_view>

namespace qmel {

QString displayText(std::string_view bytes);
QString lowerCaseDisplayText(std::string_view bytes);

}  // namespace qmel
