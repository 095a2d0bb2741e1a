#include "res/texts.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

// Each subsystem keeps its texts in a file of its own; an id written into two
// of them would silently show the first file's text.
TEST(Texts, EveryIdStandsOnce)
{
    EXPECT_EQ(DuplicateTextIds(), std::vector<int>{});
}

} // namespace
} // namespace zorv
