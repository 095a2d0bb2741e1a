/*
 * Saves a test image as name.png in the ZORV_REVIEW_DIR directory; an empty or unset variable
 * saves nothing.
 */
#include "tests/support/reviewimage.h"

#include <QLatin1Char>

namespace zorv::test {

void SaveForReview(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZORV_REVIEW_DIR");
    if (!dir.isEmpty())
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace zorv::test
