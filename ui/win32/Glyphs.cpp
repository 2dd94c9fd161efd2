/*
 * Loads the browser's eight glyph bitmaps from the program's resources, one for each folder row
 * kind and one for each volume kind, and draws any of them with one colour left out. Both arrays
 * are indexed by the enum values, so every kind must stay below its array's size.
 */
#include "ui/win32/Glyphs.h"

#include <stdexcept>
#include <string>

namespace qmel {

namespace {
HBITMAP loadGlyph(const char* name)
{
    HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), name);
    // A missing resource throws with its name, and construction then fails.
    if (!bitmap)
        throw std::runtime_error(std::string("The glyph ") + name + " is missing from the program");
    return bitmap;
}
}  // namespace

Glyphs::Glyphs()
{
    folders_[static_cast<int>(DirectoryRowKind::Ancestor)] = loadGlyph("OPENFOLDER");
    folders_[static_cast<int>(DirectoryRowKind::Current)] = loadGlyph("CURRENTFOLDER");
    folders_[static_cast<int>(DirectoryRowKind::Subdirectory)] = loadGlyph("CLOSEDFOLDER");
    drives_[static_cast<int>(VolumeKind::Removable)] = loadGlyph("FLOPPY");
    drives_[static_cast<int>(VolumeKind::Fixed)] = loadGlyph("HARD");
    drives_[static_cast<int>(VolumeKind::Network)] = loadGlyph("NETWORK");
    drives_[static_cast<int>(VolumeKind::CdRom)] = loadGlyph("CDROM");
    drives_[static_cast<int>(VolumeKind::RamDisk)] = loadGlyph("RAM");
}

Glyphs::~Glyphs()
{
    for (HBITMAP bitmap : folders_)
        DeleteObject(bitmap);
    for (HBITMAP bitmap : drives_)
        DeleteObject(bitmap);
}

HBITMAP Glyphs::folder(DirectoryRowKind kind) const { return folders_[static_cast<int>(kind)]; }

HBITMAP Glyphs::drive(VolumeKind kind) const { return drives_[static_cast<int>(kind)]; }

void Glyphs::draw(HDC dc, HBITMAP glyph, int x, int y)
{
    BITMAP info{};
    GetObjectA(glyph, sizeof info, &info);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, glyph);
    // The bottom-left pixel gives the see-through colour; in a 16-by-16 glyph that is pixel (0,
    // 15).
    const COLORREF seeThrough = GetPixel(memory, 0, info.bmHeight - 1);
    TransparentBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, info.bmWidth, info.bmHeight, seeThrough);
    // The previous bitmap is selected back into the memory DC before the DC is deleted, so the
    // glyph is released from it.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

}  // namespace qmel
