#pragma once

// What the X11 window-manager hints need of the X connection.

#include <xcb/xcb.h>

namespace qmel {

// Qt's connection to the X server; null on another window system.
xcb_connection_t* x11Connection();

// The atom of NAME, XCB_ATOM_NONE when the server gives none.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);

}  // namespace qmel
