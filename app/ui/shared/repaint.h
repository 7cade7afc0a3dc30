// Shared by the custom painters. A painter repaints only when a value it draws
// changed: doubles compare as numbers, a NaN always counts as changed. Colours
// are given as 0xAARRGGBB; "at alpha a" replaces the opacity by a.
#pragma once

#include "ui/shared/painted_item.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace olvani {

inline bool differs(double a, double b) {
    return std::isnan(a) || std::isnan(b) || a != b;
}

// Takes a new value of a drawn number; true, with a repaint, when it differs.
inline bool takeValue(PaintedItem& item, double& field, double value) {
    if (!differs(field, value)) return false;
    field = value;
    item.update();
    return true;
}

// The colour `argb` with its opacity replaced by `alpha` (0..1).
inline QColor withAlpha(quint32 argb, double alpha) {
    QColor c = QColor::fromRgba(argb);
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

}  // namespace olvani
