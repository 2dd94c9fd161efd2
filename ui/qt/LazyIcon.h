#pragma once

#include <QIcon>

#include <functional>

namespace qmel {

// An icon whose images are made the first time one is asked for. The window
// icon is decoded at five sizes; where nothing shows it before the first
// paint (or at all), that work waits or never happens.
QIcon lazyIcon(std::function<QIcon()> make);

}  // namespace qmel
