#pragma once

// One of the program's own pictures, read in the format it is known to be
// in. Qt shows a file of any other name, and even one whose format is
// given, to every image plugin it has, loading each; these are read by the
// built-in reader alone.

#include <QImage>
#include <QString>

namespace qmel {

// format: "png", "bmp". A null image when the resource cannot be read.
QImage resourceImage(const QString& resource, const char* format);

}  // namespace qmel
