#pragma once
// Drawing coordinates from doubles, truncated toward zero.
#include <climits>
#include <cmath>

namespace zorv {

// The furthest a coordinate goes either way: the distance between any two,
// and a picture's own coordinates added to one, still fit an int.
constexpr int kCoordinateLimit = 1000000000;
static_assert(2LL * kCoordinateLimit < INT_MAX);

// Truncation toward zero; a value past the limit (only from absurd ranges or
// infinities) stops at it, and NaN, which no int stands for, gives 0.
inline int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= kCoordinateLimit)
        return kCoordinateLimit;
    if (v <= -kCoordinateLimit)
        return -kCoordinateLimit;
    return static_cast<int>(v);
}

} // namespace zorv
