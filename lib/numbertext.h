#pragma once
// Numbers as the program writes them in files, exports and on its axes: the
// C library's "%.Nf" in the C locale, whatever the user's locale.
#include <QString>

namespace zorv {

// "%.<n>f" in the C locale (a tie of the binary value rounds to even).
QString FormatFixed(double v, int nDecimals);

// Number formats of value-axis labels.
enum : int {
    LABEL_RAW_LIGHT = 0,   // "%.0f"
    LABEL_RAW_RADIUS = 1,  // "%.2f"
    LABEL_PERCENT = 2,     // "%.0f%%"
    LABEL_RELATIVE = 3,    // "%.1f"
};
// The text of a value-axis label.
QString FormatAxisLabel(int nLabelKind, double dValue);

} // namespace zorv
