#pragma once

// Fixed row heights of the browser's lists and the size of their glyphs.

namespace qmel {

inline constexpr int DirectoryRowHeight = 16;
inline constexpr int FileRowHeight = 13;
inline constexpr int DriveRowHeight = 16;
// Folders are 16 by 15, drives 16 by 11; the text follows the glyph.
inline constexpr int GlyphWidth = 16;
inline constexpr int FolderGlyphHeight = 15;
inline constexpr int DriveGlyphHeight = 11;
inline constexpr int GlyphToText = 4;

}  // namespace qmel
