/*
 * Shows a picture from the program's resources as a Win32 child window. create reads the image's
 * header through WIC to size the window and hands it a heap-allocated Picture as its creation
 * parameter. The window procedure keeps that pointer in the window's user data. It decodes the
 * pixels into a DIB on the first paint, blits that DIB on every paint, and frees both at
 * destruction. size reads only the dimensions.
 */
#include "ui/win32/AboutPicture.h"

#include <wincodec.h>

#include <stdexcept>
#include <string>

namespace qmel {

namespace {
constexpr const char* windowClass = "QMelAboutPicture";
constexpr const char* resourceName = "ABOUTPICTURE";

// One picture's resource bytes, its size and its decoded bitmap; a window keeps its Picture from
// creation until WM_NCDESTROY.
struct Picture {
    const BYTE* data = nullptr;
    DWORD length = 0;
    SIZE size{};
    HBITMAP decoded = nullptr;  // after the first paint
};

// Releases a COM interface at scope exit, so each throw from check leaves no interface held.
template <class T>
struct Released {
    T* pointer = nullptr;
    ~Released()
    {
        if (pointer)
            pointer->Release();
    }
    T** out() { return &pointer; }
    T* operator->() const { return pointer; }
};

// Turns a failed HRESULT into an exception naming the step, for example "The About picture cannot
// be read: the frame failed".
void check(HRESULT result, const char* what)
{
    if (FAILED(result))
        throw std::runtime_error(std::string("The About picture cannot be read: ") + what + " failed");
}

Picture pictureResource()
{
    HRSRC found = FindResourceA(nullptr, resourceName, MAKEINTRESOURCEA(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    if (!loaded)
        throw std::runtime_error("The About picture is missing from the program");
    Picture picture;
    picture.data = static_cast<const BYTE*>(LockResource(loaded));
    picture.length = SizeofResource(nullptr, found);
    return picture;
}

// Reads the stream's headers; with pixels, decodes it all into a 32-bit DIB.
void decode(Picture& picture, bool pixels)
{
    // Each call makes its own factory; CoCreateInstance fails, and check throws, when COM is not
    // initialized on the calling thread.
    Released<IWICImagingFactory> factory;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           reinterpret_cast<void**>(factory.out())),
          "the imaging factory");
    Released<IWICStream> stream;
    check(factory->CreateStream(stream.out()), "a stream");
    check(stream->InitializeFromMemory(const_cast<BYTE*>(picture.data), picture.length), "the stream");
    Released<IWICBitmapDecoder> decoder;
    check(factory->CreateDecoderFromStream(stream.pointer, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out()),
          "the decoder");
    Released<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, frame.out()), "the frame");
    UINT width = 0, height = 0;
    check(frame->GetSize(&width, &height), "the size");
    picture.size = {static_cast<LONG>(width), static_cast<LONG>(height)};
    if (!pixels)
        return;

    Released<IWICBitmapSource> converted;
    // Converted to 32-bit BGR so that the pixels match the DIB's 32-bit BI_RGB layout byte for
    // byte.
    check(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.pointer, converted.out()), "the conversion");
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        throw std::runtime_error("The About picture cannot be read: no memory for its pixels");
    // Four bytes a pixel with no padding: a 300 by 200 picture has a 1200-byte stride and needs
    // 240000 bytes, the same as the 32-bit DIB's rows.
    const UINT stride = width * 4;
    const HRESULT copied = converted->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits));
    // The bitmap is deleted before check throws, because picture.decoded does not own it yet.
    if (FAILED(copied)) {
        DeleteObject(bitmap);
        check(copied, "decoding");
    }
    picture.decoded = bitmap;
}

void paint(HWND window, Picture& picture)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Decoding waits for the first paint; after a failure, decoded stays null and the next paint
    // tries again.
    if (!picture.decoded) {
        try {
            decode(picture, true);
        } catch (const std::exception&) {
            // Nothing to draw; the size was read when the window was built.
        }
    }
    if (picture.decoded) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, picture.decoded);
        // Drawn at the window's origin at the picture's size, which is also the size create gave
        // the window.
        BitBlt(dc, 0, 0, picture.size.cx, picture.size.cy, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK pictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_NCCREATE stores the pointer, and again after WM_NCDESTROY clears it; such
    // messages go to the default procedure.
    auto* picture = reinterpret_cast<Picture*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE: {
        auto* created = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // lpCreateParams is the Picture passed to CreateWindowExA; breaking here lets
        // DefWindowProcA go on creating the window.
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
        break;
    }
    case WM_ERASEBKGND:
        return 1;  // the picture is opaque and covers the window
    case WM_PAINT:
        if (picture) {
            paint(window, *picture);
            return 0;
        }
        break;
    // WM_NCDESTROY is the window's last message, so the Picture and its bitmap are freed here and
    // the user data is cleared.
    case WM_NCDESTROY:
        if (picture) {
            if (picture->decoded)
                DeleteObject(picture->decoded);
            delete picture;
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        }
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void registerClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSA windowClassInfo{};
    windowClassInfo.lpfnWndProc = pictureProc;
    windowClassInfo.hInstance = GetModuleHandleA(nullptr);
    windowClassInfo.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClassInfo.lpszClassName = windowClass;
    RegisterClassA(&windowClassInfo);
    registered = true;
}
}  // namespace

SIZE AboutPicture::size()
{
    Picture picture = pictureResource();
    decode(picture, false);
    return picture.size;
}

HWND AboutPicture::create(HWND parent, int left, int top)
{
    registerClass();
    // Heap-allocated because the window keeps it until WM_NCDESTROY.
    auto* picture = new Picture(pictureResource());
    try {
        decode(*picture, false);  // AutoSize: the window takes the picture's size
    } catch (...) {
        delete picture;
        throw;
    }
    HWND window = CreateWindowExA(0, windowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, left, top,
                                  picture->size.cx, picture->size.cy, parent, nullptr, GetModuleHandleA(nullptr),
                                  picture);
    if (!window) {
        delete picture;
        throw std::runtime_error("The About picture's window cannot be created");
    }
    return window;
}

}  // namespace qmel
