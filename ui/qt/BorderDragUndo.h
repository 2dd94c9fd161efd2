#pragma once

// Puts the main window back where it stood, at its designed size, after a
// drag on its border. Window managers that offer maximize also let the
// border be dragged (openbox offers no maximize without resize), and a drag
// on the left or top border moves the window as it resizes it.
//
// Where the window system can say where the window is at this moment, the
// place is taken from there, not from the toolkit's events: during a drag
// those trail the window manager's work and mix a new place with an old
// size, so a place remembered from them can be one the drag made.

#include <QByteArray>
#include <QPoint>
#include <QSize>

#include <optional>

class QWidget;

namespace qmel {

class BorderDragUndo {
public:
    BorderDragUndo(QWidget& window, QSize designedSize);

    // Whether a native event of the window tells of a new place or size. Qt
    // drops a notice when a newer one for the window is queued, and tells a
    // new size only when it differs from the last it heard: a drag's last
    // size can come without a resize event after an undo Qt never heard of.
    bool isPlacementNotice(const QByteArray& eventType, const void* message) const;

    // After a new place or size in the normal state. At the designed size the
    // place is remembered (a title-bar drag, the window manager's placement);
    // at another size the window goes back to the designed size at the place
    // remembered. False where the window system cannot say where the window
    // is; the caller undoes the size alone then.
    bool settle();

private:
    QWidget& window_;
    QSize designedSize_;
    // The client area's top left corner in the window system's pixels.
    std::optional<QPoint> place_;
};

}  // namespace qmel
