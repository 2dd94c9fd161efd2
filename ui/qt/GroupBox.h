#pragma once

// A group box drawn the classic way: an etched frame whose top line runs
// through the middle of the caption, the caption 8 pixels in on a patch of
// the background. Controls placed by the window description then sit inside
// their frames.

#include <QGroupBox>

namespace qmel {

class GroupBox : public QGroupBox {
    Q_OBJECT

public:
    static constexpr int captionLeft = 8;

    GroupBox(const QString& caption, QWidget* parent);

    // Pixels from the box's top edge to the frame's top line.
    int frameTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qmel
