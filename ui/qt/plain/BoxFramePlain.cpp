#include "ui/qt/BoxFrame.h"

namespace qmel {

// The window flags are all there is to say.
void offerNeitherMinimizeNorMaximize(QWidget&) {}

}  // namespace qmel
