#include "ui/qt/browser/BrowserIcons.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QStyle>

namespace qmel {

namespace {
// A row picture is drawn transparent: the colour of its bottom-left pixel
// is the see-through one.
QIcon transparentByBottomLeft(const QString& resource)
{
    const QImage image(resource);
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1))));
    return QIcon(pixmap);
}
}  // namespace

QIcon directoryRowIcon(DirectoryRowKind kind)
{
    switch (kind) {
    case DirectoryRowKind::Ancestor: return transparentByBottomLeft(QStringLiteral(":/openfolder.bmp"));
    case DirectoryRowKind::Current: return transparentByBottomLeft(QStringLiteral(":/currentfolder.bmp"));
    case DirectoryRowKind::Subdirectory: break;
    }
    return transparentByBottomLeft(QStringLiteral(":/closedfolder.bmp"));
}

QIcon volumeIcon(const QStyle& style, VolumeKind kind)
{
    switch (kind) {
    case VolumeKind::Removable: return style.standardIcon(QStyle::SP_DriveFDIcon);
    case VolumeKind::Network: return style.standardIcon(QStyle::SP_DriveNetIcon);
    case VolumeKind::CdRom: return style.standardIcon(QStyle::SP_DriveCDIcon);
    case VolumeKind::RamDisk:
        // The styles have no RAM disk icon; the desktop theme may.
        return QIcon::fromTheme(QStringLiteral("media-flash"), style.standardIcon(QStyle::SP_DriveHDIcon));
    case VolumeKind::Fixed: break;
    }
    return style.standardIcon(QStyle::SP_DriveHDIcon);
}

}  // namespace qmel
