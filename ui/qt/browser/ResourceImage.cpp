/*
 * Reads an image in the given format only, never guessing the format from the content.
 */
#include "ui/qt/browser/ResourceImage.h"

#include <QImageReader>

namespace qmel {

QImage resourceImage(const QString& resource, const char* format)
{
    QImageReader reader(resource, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace qmel
