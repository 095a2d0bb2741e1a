#pragma once
#include <QImage>
#include <QString>

namespace zorv::test {

// Saves the picture under $ZORV_REVIEW_DIR when that is set, for a person to
// look at.
void SaveForReview(const QImage& image, const QString& name);

} // namespace zorv::test
