#pragma once

#include "services/ovAD.h"
#include "services_ui/TextMetrics.h"

// The dialogue metrics the windows' layouts are computed from.
namespace formmetrics {

// MulDiv: services_ui/TextMetrics.h.
using ::MulDiv;

// A base width scaled by the average character width of the dialogue font.
inline int ScaledWidth(int base) {
    return MulDiv(base, DlgAvgCharWidth, 6);
}

inline int BitButtonHeight() {
    return DlgTextHeight + DlgBBtnMargin;
}

inline int SpeedButtonHeight() {
    return DlgTextHeight + DlgSBtnMargin;
}

} // namespace formmetrics
