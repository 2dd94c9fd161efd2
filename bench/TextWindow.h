#pragma once

// The least a window with text can cost: the program window's size, one line
// in the window's face and one in the About text's fixed-pitch face, so that
// the font database is loaded and both faces are drawn, as in the program.

#include <QFont>
#include <QWidget>

namespace qmel::bench {

class TextWindow : public QWidget {
public:
    TextWindow(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fixedPitch_;
};

}  // namespace qmel::bench
