#include "platform/FileSizeText.h"

#include <gtest/gtest.h>
#include <utility>

TEST(FileSizeText, MegabytesWithThreeDecimalsRoundedAndTheUnitStraightAfter) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.000MB"},    {0.0004, "0.000MB"},  {0.0006, "0.001MB"},      {0.5, "0.500MB"},
        {1.0, "1.000MB"},    {12.345, "12.345MB"}, {999.9996, "1000.000MB"}, {1048576.5, "1048576.500MB"},
        {-1.25, "-1.250MB"}, // shown as it came, not hidden
    };
    for (const auto& [megabytes, shown] : cases) {
        SCOPED_TRACE(megabytes);
        EXPECT_EQ(FileSizeText(megabytes), QString::fromLatin1(shown));
    }
}
