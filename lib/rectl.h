#pragma once
// A rectangle by its edges, as the drawing routines of the graphs take it.
#include <QRect>

namespace zorv {

// Right and bottom lie just outside it.
struct CRectL {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // The pixels it covers.
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    bool operator==(const CRectL&) const = default;
};

} // namespace zorv
