#include "ui/qt/BoxFrame.h"

#include "ui/qt/x11/XcbAtom.h"

#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <xcb/xcb.h>

namespace qmel {

namespace {

// The window property's first 32-bit value, or XCB_NONE.
std::uint32_t firstValue(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::uint32_t value = XCB_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&value, xcb_get_property_value(reply), 4);
    std::free(reply);
    return value;
}

// The running window manager's name, as it announces itself.
std::string_view windowManagerName(xcb_connection_t* connection, xcb_window_t root, std::string& storage)
{
    const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t name = internAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return {};
    const xcb_window_t wm = firstValue(connection, root, check, XCB_ATOM_WINDOW);
    if (wm == XCB_NONE)
        return {};
    const auto cookie = xcb_get_property(connection, 0, wm, name, utf8, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply && reply->format == 8)
        storage.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return storage;
}

}  // namespace

void offerNeitherMinimizeNorMaximize(QWidget& box)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const auto native = static_cast<xcb_window_t>(box.winId());
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    std::string storage;
    // openbox ignores the Motif hints' minimize and maximize, and offers both
    // on every dialog: only a toolbar goes without them there. Elsewhere the
    // box stays a dialog, which the other window managers frame as the
    // hints say.
    if (!screen || windowManagerName(connection, screen->root, storage) != "Openbox")
        return;
    const xcb_atom_t type = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolbar = internAtom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    if (type == XCB_ATOM_NONE || toolbar == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, type, XCB_ATOM_ATOM, 32, 1, &toolbar);
    xcb_flush(connection);
}

}  // namespace qmel
