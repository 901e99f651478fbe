#pragma once

#include "platform/ColorValue.h"

#include <QColor>

// The colour a window paints for one of the program's colour values.
inline QColor ToQColor(TColor value) {
    return QColor::fromRgba(platform::colorToArgb(value));
}
