/*
 * Puts a window that was dragged to another size back at its designed size on X11. settle reads
 * the client area's size, screen place and state under one server grab. It changes nothing when
 * the window is maximized, fullscreen or hidden, or already at the designed size in native pixels.
 * Otherwise it asks the window manager, through _NET_MOVERESIZE_WINDOW, for that size at the last
 * place seen with it. isPlacementNotice is true of configure notices, whether real or sent.
 */
#include "ui/qt/BorderDragUndo.h"

#include "ui/qt/x11/XcbAtom.h"

#include <QWidget>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <xcb/xcb.h>

namespace qmel {

namespace {

struct Atoms {
    xcb_atom_t state, maximizedVert, maximizedHorz, fullscreen, hidden, supported, moveResize;
};

// Interned on the first call and kept for the process, so later calls ignore their connection
// argument.
const Atoms& atoms(xcb_connection_t* connection)
{
    static const Atoms known{
        internAtom(connection, "_NET_WM_STATE"),
        internAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
        internAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"),
        internAtom(connection, "_NET_WM_STATE_FULLSCREEN"),
        internAtom(connection, "_NET_WM_STATE_HIDDEN"),
        internAtom(connection, "_NET_SUPPORTED"),
        internAtom(connection, "_NET_MOVERESIZE_WINDOW"),
    };
    return known;
}

bool listsAtom(const xcb_get_property_reply_t* reply, xcb_atom_t atom)
{
    // A missing reply, a property not made of 32-bit items, or an atom the server never named
    // lists nothing.
    if (!reply || reply->format != 32 || atom == XCB_ATOM_NONE)
        return false;
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The value length is in bytes, so 8 bytes hold two atoms.
    const int count = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i < count; ++i)
        if (values[i] == atom)
            return true;
    return false;
}

// The client window as the X server has it at one moment.
struct ServerView {
    xcb_window_t root;
    QPoint place;
    QSize size;
    // Maximized in either direction, fullscreen or hidden: a state in which settle leaves the size
    // alone.
    bool grown;
};

std::optional<ServerView> serverView(xcb_connection_t* connection, xcb_window_t window)
{
    // This first read, made outside the grab, only learns the root window, which the coordinate
    // translation below needs.
    xcb_get_geometry_reply_t* first = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!first)
        return std::nullopt;
    const xcb_window_t root = first->root;
    std::free(first);

    const Atoms& atom = atoms(connection);
    // The window manager places the frame and sizes the client in separate
    // requests: none of them may come between the size and the place read.
    xcb_grab_server(connection);
    const auto geometryCookie = xcb_get_geometry(connection, window);
    // Translating the client area's corner (0,0) to the root gives its place on the screen,
    // whatever frame the window manager added around it.
    const auto placeCookie = xcb_translate_coordinates(connection, window, root, 0, 0);
    const auto stateCookie = xcb_get_property(connection, 0, window, atom.state, XCB_ATOM_ATOM, 0, 64);
    xcb_ungrab_server(connection);
    xcb_flush(connection);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, geometryCookie, nullptr);
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(connection, placeCookie, nullptr);
    xcb_get_property_reply_t* state = xcb_get_property_reply(connection, stateCookie, nullptr);

    std::optional<ServerView> view;
    // A failed state read still gives a view, only one that is never grown.
    if (geometry && place)
        view = ServerView{
            root,
            QPoint(place->dst_x, place->dst_y),
            QSize(geometry->width, geometry->height),
            listsAtom(state, atom.maximizedVert) || listsAtom(state, atom.maximizedHorz) ||
                listsAtom(state, atom.fullscreen) || listsAtom(state, atom.hidden),
        };
    std::free(geometry);
    std::free(place);
    std::free(state);
    return view;
}

// Whether the window manager lists _NET_MOVERESIZE_WINDOW among the hints it supports; without it,
// settle sends no request.
bool offersMoveResize(xcb_connection_t* connection, xcb_window_t root)
{
    const Atoms& atom = atoms(connection);
    const auto cookie = xcb_get_property(connection, 0, root, atom.supported, XCB_ATOM_ATOM, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    const bool offered = listsAtom(reply, atom.moveResize);
    std::free(reply);
    return offered;
}

// Asks the window manager for the client area's place and size in one
// request, the place being the client area's own corner.
void requestClientArea(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, QPoint place, QSize size)
{
    // Bits 8 to 11 say which of x, y, width and height the message carries; bit 12 marks the
    // request as coming from an application.
    constexpr std::uint32_t xGiven = 1u << 8, yGiven = 1u << 9, widthGiven = 1u << 10, heightGiven = 1u << 11;
    constexpr std::uint32_t fromApplication = 1u << 12;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms(connection).moveResize;
    message.data.data32[0] = XCB_GRAVITY_STATIC | xGiven | yGiven | widthGiven | heightGiven | fromApplication;
    message.data.data32[1] = static_cast<std::uint32_t>(place.x());
    message.data.data32[2] = static_cast<std::uint32_t>(place.y());
    message.data.data32[3] = static_cast<std::uint32_t>(size.width());
    message.data.data32[4] = static_cast<std::uint32_t>(size.height());
    // Sent to the root with the substructure masks, which is how the window manager receives
    // client messages about its windows.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// The designed size in the window system's pixels, rounded as Qt rounds.
QSize nativeSize(const QWidget& window, QSize size)
{
    // For example, 400 by 300 at ratio 1.25 gives 500 by 375, and a width of 401 gives 501.25,
    // which rounds to 501.
    const qreal ratio = window.devicePixelRatioF();
    return {qRound(size.width() * ratio), qRound(size.height() * ratio)};
}

}  // namespace

BorderDragUndo::BorderDragUndo(QWidget& window, QSize designedSize) : window_(window), designedSize_(designedSize) {}

bool BorderDragUndo::isPlacementNotice(const QByteArray& eventType, const void* message) const
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Also the window manager's own notices (sent events, high bit set).
    return (event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY;
}

// Returns false when it can neither see nor correct the window: there is no X connection, no
// reply, or no move-resize support. It returns true when the window is grown, already at its size,
// or a request has gone out.
bool BorderDragUndo::settle()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    const auto window = static_cast<xcb_window_t>(window_.winId());
    const auto view = serverView(connection, window);
    if (!view)
        return false;
    // A maximized, fullscreen or hidden window keeps whatever size the window manager gave it.
    if (view->grown)
        return true;
    const QSize designed = nativeSize(window_, designedSize_);
    if (view->size == designed) {
        // The place seen at the designed size is remembered, so a later correction puts the window
        // back where it stood.
        place_ = view->place;
        return true;
    }
    if (!offersMoveResize(connection, view->root))
        return false;
    // Until a place at the designed size is known, the current place is used. For example, if
    // dragging the left border moved the corner from (100,80) to (60,80), the window returns to
    // (100,80) at its designed size.
    requestClientArea(connection, view->root, window, place_.value_or(view->place), designed);
    return true;
}

}  // namespace qmel
