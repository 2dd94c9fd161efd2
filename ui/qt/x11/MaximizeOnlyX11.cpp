#include "ui/qt/MaximizeOnly.h"

#include "ui/qt/x11/XcbAtom.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace qmel {

namespace {
// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr std::uint32_t hasFunctions = 1, hasDecorations = 2;
constexpr std::uint32_t functionResize = 2, functionMove = 4, functionMinimize = 8, functionMaximize = 16, functionClose = 32;
constexpr std::uint32_t decorBorder = 2, decorTitle = 8, decorMenu = 16, decorMinimize = 32, decorMaximize = 64;
}  // namespace

void offerMaximizeWithoutBorderDrag(QWidget& window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;  // another window system: the window's own undoing is all there is
    const auto native = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t hints = internAtom(connection, "_MOTIF_WM_HINTS");
    // Without an atom the window manager cannot be told; the window still
    // undoes a border drag itself.
    if (hints == XCB_ATOM_NONE)
        return;
    // No resize handles. The resize function stays: window managers such as
    // openbox offer no maximize without it (the window undoes a drag).
    const std::array<std::uint32_t, 5> value{
        hasFunctions | hasDecorations,
        functionResize | functionMove | functionMinimize | functionMaximize | functionClose,
        decorBorder | decorTitle | decorMenu | decorMinimize | decorMaximize,
        0,
        0,
    };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, hints, hints, 32,
                        static_cast<std::uint32_t>(value.size()), value.data());
    xcb_flush(connection);
}

}  // namespace qmel
