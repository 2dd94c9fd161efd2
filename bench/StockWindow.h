#pragma once

// The program's window put together the plain way, from Qt's own widgets: the
// same controls at the same places, the same faces, texts and picture, the
// two memos filled from the settings files and the lists from the ROM
// directory they name, listed by the plain C++ of the listing benchmarks and
// shown in rows of one height. What it costs is what the toolkit costs for
// this window; the program's start-up against it is what the program adds.

#include <QWidget>

namespace qmel::bench {

class StockWindow : public QWidget {
public:
    // Reads the settings files from the current directory, as the program does.
    StockWindow();

    int fileRows() const { return fileRows_; }

private:
    int fileRows_ = 0;
};

}  // namespace qmel::bench
