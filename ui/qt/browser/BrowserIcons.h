#pragma once

// The glyphs of the browser: the program's own three folder pictures for
// the directory list, the style's drive icons for the drive box.

#include "platform/Platform.h"
#include "ui/browser/DirectoryList.h"

#include <QIcon>

class QStyle;

namespace qmel {

QIcon directoryRowIcon(DirectoryRowKind kind);
QIcon volumeIcon(const QStyle& style, VolumeKind kind);

}  // namespace qmel
