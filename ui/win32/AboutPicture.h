#pragma once

// Image1: the About picture, a JPEG carried as a resource. Building it reads
// only the headers, for the size; the first paint decodes the whole stream
// (through WIC, which reads progressive JPEG) and keeps the result.

#include <windows.h>

namespace qmel {

class AboutPicture {
public:
    // Registers the window class once; the window draws the picture
    // unscaled at its top-left corner and takes the picture's size.
    static HWND create(HWND parent, int left, int top);

    // The picture's size from its headers; throws when the resource is
    // missing or no decoder reads it.
    static SIZE size();
};

}  // namespace qmel
