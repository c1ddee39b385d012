#pragma once
// The settings record: one packed 661-byte block, stored after a 4-byte leading word in
// "VedAruConfig.cfg" beside the executable. Several 32-bit fields start at odd offsets, so the
// record is packed; it is little-endian on disk and in memory (x86-64, AArch64).

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the settings record is stored little-endian");

#pragma pack(push, 1)

// Placement and look of one waterfall window.
struct WaterfallSettings {
    std::int32_t left, top, right, bottom; // window rectangle, screen pixels
    std::int32_t palette;                  // palette index 0..7
    std::int32_t brightness;               // percent
    std::int32_t contrast;                 // percent
};

struct VedAruConfig {
    std::uint32_t reserved0[2];
    std::uint32_t displayOpen[8]; // HF, LF, SBP, attitudes, depth, heading, position, data table
    std::int32_t consoleLeft;
    std::int32_t consoleTop;
    std::uint32_t consoleSize; // 0 full, 1 medium, 2 small
    WaterfallSettings hfWaterfall;
    std::uint32_t reserved80;
    WaterfallSettings lfWaterfall;
    std::uint32_t reserved112;
    WaterfallSettings sbpWaterfall;
    std::uint32_t reserved144;
    std::uint32_t attitudeSeriesShown[7]; // roll, roll rate, pitch, pitch rate, east, north, depth rate
    std::uint32_t attitudeColours1[4];    // roll, pitch, roll rate, pitch rate
    std::uint32_t attitudeColours2[3];    // east rate, north rate, depth rate
    std::uint32_t graph1Background;
    std::uint32_t graph1Axes;
    std::uint32_t reserved212;
    std::uint32_t graph1Text;
    std::uint32_t graph2Background;
    std::uint32_t graph2Axes;
    std::uint32_t reserved228;
    std::uint32_t graph2Text;
    std::uint32_t graph1Scale;
    std::uint32_t graph2Scale;
    std::int32_t attitudeLeft;
    std::int32_t attitudeTop;
    std::uint32_t reserved252[3];
    std::uint32_t attitudeUpdateRate;
    std::int32_t depthLeft;
    std::int32_t depthTop;
    std::uint32_t depthColours[6]; // background, vessel, depth axis, text, cross lines, history line
    std::int32_t headingLeft;
    std::int32_t headingTop;
    std::uint32_t reserved308;
    std::int32_t positionLeft;
    std::int32_t positionTop;
    std::int32_t tableLeft;
    std::int32_t tableTop;
    std::uint32_t queryAllOnConnect;
    std::uint8_t autoHealthCheck;
    std::uint32_t positionFormat;      // 0 degrees/minutes/seconds, 1 decimal degrees, 2 radians
    std::uint32_t healthCheckInterval; // seconds
    std::uint32_t plcAddress;          // IPv4, first octet in the most significant byte
    std::uint32_t plcPort;
    std::uint32_t timeSync;
    std::uint32_t autoSyncOnConnect;
    std::uint32_t reportRefreshOn;
    std::uint32_t reportRefreshSeconds;
    std::uint32_t maxFileSizeMB;
    std::uint32_t loggingOverlap; // records
    char recordFolder[260];       // the PLC's record folder, zero-terminated
    std::int32_t hfRangeIndex;
    std::int32_t hfPowerIndex;
    std::int32_t lfRangeIndex;
    std::int32_t lfPowerIndex;
    float sbpPingPeriod; // milliseconds
    std::int32_t sbpPowerIndex;
    std::int32_t sbpGainIndex;
};

#pragma pack(pop)

static_assert(sizeof(VedAruConfig) == 661);
static_assert(offsetof(VedAruConfig, displayOpen) == 8);
static_assert(offsetof(VedAruConfig, hfWaterfall) == 52);
static_assert(offsetof(VedAruConfig, lfWaterfall) == 84);
static_assert(offsetof(VedAruConfig, sbpWaterfall) == 116);
static_assert(offsetof(VedAruConfig, attitudeSeriesShown) == 148);
static_assert(offsetof(VedAruConfig, graph1Background) == 204);
static_assert(offsetof(VedAruConfig, graph2Text) == 232);
static_assert(offsetof(VedAruConfig, attitudeUpdateRate) == 264);
static_assert(offsetof(VedAruConfig, depthColours) == 276);
static_assert(offsetof(VedAruConfig, headingLeft) == 300);
static_assert(offsetof(VedAruConfig, tableTop) == 324);
static_assert(offsetof(VedAruConfig, autoHealthCheck) == 332);
static_assert(offsetof(VedAruConfig, positionFormat) == 333);
static_assert(offsetof(VedAruConfig, plcAddress) == 341);
static_assert(offsetof(VedAruConfig, recordFolder) == 373);
static_assert(offsetof(VedAruConfig, hfRangeIndex) == 633);
static_assert(offsetof(VedAruConfig, sbpPingPeriod) == 649);
static_assert(offsetof(VedAruConfig, sbpGainIndex) == 657);

// The PLC port a new settings file starts with; the simulator listens on it by default.
constexpr std::uint32_t kDefaultPlcPort = 47800;
