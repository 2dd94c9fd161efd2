#pragma once

// The faces and sizes the program's window asks for, for the windows it is
// measured against.

#include <QFont>
#include <QString>

namespace qmel::bench {

inline QFont windowFace()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

inline QFont fixedPitchFace()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    return font;
}

}  // namespace qmel::bench
