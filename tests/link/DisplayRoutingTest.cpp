#include "link/DisplayRouting.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatSonarCaption, TitlesEachChannelWithItsFields) {
    struct Case {
        int channel;
        SonarCaptionInfo info;
        const char* title; // nullptr: the title is left alone
    };
    const Case cases[] = {
        {0, {77, 9, 9, 9.0f}, "SSS HF    Range = 77m"},
        {1, {-1, 0, 0, 0.0f}, "SSS LF    Range = -1m"},
        {2, {77, 2, 3, 250.4f}, "Sub Bottom Profiler      Power = 3, Gain = 2, Ping Period = 250 ms"},
        // The C library's rounding: halves go to the even neighbour.
        {2, {0, -4, 100, 2.5f}, "Sub Bottom Profiler      Power = 100, Gain = -4, Ping Period = 2 ms"},
        {3, {77, 0, 0, 0.0f}, nullptr},
        {-1, {77, 0, 0, 0.0f}, nullptr},
    };
    for (const Case& c : cases) {
        const QString title = FormatSonarCaption(c.channel, c.info);
        if (c.title == nullptr)
            EXPECT_TRUE(title.isNull()) << c.channel;
        else
            EXPECT_EQ(title, QString(c.title)) << c.channel;
    }
}

} // namespace
