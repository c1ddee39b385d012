#pragma once
// What the data record router hands to the displays. The console's display manager implements
// IDisplayRouting and passes each call on to the matching window; the router knows nothing of
// windows.

#include "geo/SonarGeometry.h"

#include <QString>
#include <cstdint>

// Sonar channels of the waterfall windows.
inline constexpr int kSonarChannelHighFrequency = 0;
inline constexpr int kSonarChannelLowFrequency = 1;
inline constexpr int kSonarChannelSubBottom = 2;

struct SonarCaptionInfo {
    std::int32_t range = 0; // metres
    std::int32_t gain = 0;
    std::int32_t power = 0;
    float pingPeriod = 0.0f; // milliseconds
};

class IDisplayRouting {
public:
    virtual ~IDisplayRouting() = default;
    // One line of count one-byte samples for the channel's waterfall, with its facts (time,
    // range, samples per side, the vehicle's fix at the ping when known); the bytes are valid for
    // the call only. Live records and both kinds of recording come this one way. Returns true.
    virtual bool RouteSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                                const geo::LineFacts& facts) = 0;
    // Retitles the channel's window with FormatSonarCaption; other channels change nothing.
    virtual void SetSonarCaption(int channel, const SonarCaptionInfo& info) = 0;
    // Three views of one navigation payload, valid for the call only: the payload itself, its time
    // block (payload + 32) and its navigation block (payload + 64). The payload is at least
    // CDataRecordRouter::kNavigationPayloadSize bytes long.
    virtual void RouteNavigation(const std::uint8_t* payload, const std::uint8_t* timeBlock,
                                 const std::uint8_t* navBlock) = 0;
};

// The window title of a sonar channel: "SSS HF    Range = 77m", "SSS LF    Range = 77m",
// "Sub Bottom Profiler      Power = 3, Gain = 2, Ping Period = 250 ms". A null string for any
// other channel, which keeps its title.
QString FormatSonarCaption(int channel, const SonarCaptionInfo& info);

// Whatever else takes every sonar line with its facts (the map's mosaic, the detector): the
// application adds them to the display manager, which hands each line to its window and then to
// every sink in the order added. The bytes and facts are valid for the call only.
class ISonarLineSink {
public:
    virtual ~ISonarLineSink() = default;
    virtual void OnSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                             const geo::LineFacts& facts) = 0;
};
