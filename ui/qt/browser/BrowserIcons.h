#pragma once

// The glyphs of the browser: the program's own three folder pictures for
// the directory list and its drive pictures for the drive box, each with a
// 2x drawing for dense screens.

#include "platform/Platform.h"
#include "ui/browser/DirectoryList.h"

#include <QIcon>

namespace qmel {

QIcon directoryRowIcon(DirectoryRowKind kind);
QIcon volumeIcon(VolumeKind kind);

}  // namespace qmel
