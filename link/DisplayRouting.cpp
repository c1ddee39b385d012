#include "link/DisplayRouting.h"

#include <algorithm>
#include <cstdio>

QString FormatSonarCaption(int channel, const SonarCaptionInfo& info) {
    // snprintf rather than QString::asprintf so that "%.0f" rounds exactly as the C library does.
    char text[192]; // room for the longest: two 11-character ints and a 39-digit float
    int length = -1;
    switch (channel) {
    case kSonarChannelHighFrequency:
        length = std::snprintf(text, sizeof text, "SSS HF    Range = %dm", int{info.range});
        break;
    case kSonarChannelLowFrequency:
        length = std::snprintf(text, sizeof text, "SSS LF    Range = %dm", int{info.range});
        break;
    case kSonarChannelSubBottom:
        length = std::snprintf(text, sizeof text,
                               "Sub Bottom Profiler      Power = %d, Gain = %d, Ping Period = %.0f ms",
                               int{info.power}, int{info.gain}, double{info.pingPeriod});
        break;
    default:
        return {};
    }
    if (length < 0)
        return {};
    return QString::fromLatin1(text, std::min<int>(length, sizeof text - 1));
}
