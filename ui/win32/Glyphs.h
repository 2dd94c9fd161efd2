#pragma once

// The browser's glyphs: bitmap resources drawn transparent, the colour of the
// bottom-left pixel being the see-through one.

#include "platform/Platform.h"
#include "ui/browser/DirectoryList.h"

#include <windows.h>

namespace qmel {

class Glyphs {
public:
    Glyphs();
    ~Glyphs();
    Glyphs(const Glyphs&) = delete;
    Glyphs& operator=(const Glyphs&) = delete;

    HBITMAP folder(DirectoryRowKind kind) const;
    HBITMAP drive(VolumeKind kind) const;

    // Draws the glyph with its top-left corner at (x, y).
    static void draw(HDC dc, HBITMAP glyph, int x, int y);

private:
    HBITMAP folders_[3] = {};
    HBITMAP drives_[5] = {};
};

}  // namespace qmel
