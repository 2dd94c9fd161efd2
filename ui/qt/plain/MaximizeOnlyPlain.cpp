#include "ui/qt/MaximizeOnly.h"

namespace qmel {

// The frame's own style already offers maximize without a sizing border.
void offerMaximizeWithoutBorderDrag(QWidget&) {}

}  // namespace qmel
