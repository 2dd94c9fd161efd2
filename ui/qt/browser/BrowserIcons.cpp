#include "ui/qt/browser/BrowserIcons.h"

#include "ui/qt/browser/ResourceImage.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>

namespace qmel {

namespace {
// A row picture is drawn transparent: the colour of its bottom-left pixel
// is the see-through one.
QPixmap transparentByBottomLeft(const QString& resource, qreal devicePixelRatio)
{
    const QImage image = resourceImage(resource, "bmp");
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1))));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

// The picture and its 2x drawing (NAME@2x.bmp), which a dense screen shows
// instead of a smoothed enlargement.
QIcon glyph(const QString& name)
{
    QIcon icon;
    icon.addPixmap(transparentByBottomLeft(name + QStringLiteral(".bmp"), 1.0));
    icon.addPixmap(transparentByBottomLeft(name + QStringLiteral("@2x.bmp"), 2.0));
    return icon;
}
}  // namespace

QIcon directoryRowIcon(DirectoryRowKind kind)
{
    switch (kind) {
    case DirectoryRowKind::Ancestor: return glyph(QStringLiteral(":/openfolder"));
    case DirectoryRowKind::Current: return glyph(QStringLiteral(":/currentfolder"));
    case DirectoryRowKind::Subdirectory: break;
    }
    return glyph(QStringLiteral(":/closedfolder"));
}

QIcon volumeIcon(VolumeKind kind)
{
    switch (kind) {
    case VolumeKind::Removable: return glyph(QStringLiteral(":/glyphs/floppy"));
    case VolumeKind::Network: return glyph(QStringLiteral(":/glyphs/network"));
    case VolumeKind::CdRom: return glyph(QStringLiteral(":/glyphs/cdrom"));
    case VolumeKind::RamDisk: return glyph(QStringLiteral(":/glyphs/ram"));
    case VolumeKind::Fixed: break;
    }
    return glyph(QStringLiteral(":/glyphs/hard"));
}

}  // namespace qmel
