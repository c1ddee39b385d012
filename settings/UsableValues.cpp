#include "settings/UsableValues.h"

#include "settings/ConfigFile.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

const VedAruConfig& Defaults() {
    static const VedAruConfig defaults = CConfigFile::DefaultRecord();
    return defaults;
}

template <typename T> T Within(T stored, T low, T high, T fallback) {
    return stored >= low && stored <= high ? stored : fallback;
}

} // namespace

namespace usable {

std::int32_t Palette(std::int32_t stored) {
    return Within(stored, 0, 7, Defaults().hfWaterfall.palette);
}

std::uint32_t PlcPort(std::uint32_t stored) {
    return Within(stored, 1u, 65535u, +Defaults().plcPort);
}

std::uint32_t Flag(std::uint32_t stored) {
    return stored == 1 ? 1u : 0u;
}

std::uint32_t RefreshSeconds(std::uint32_t stored) {
    return Within(stored, 10u, 999u, +Defaults().reportRefreshSeconds);
}

std::uint32_t MaxFileSizeMB(std::uint32_t stored) {
    return Within(stored, 1u, 99'999u, +Defaults().maxFileSizeMB);
}

std::uint32_t LoggingOverlap(std::uint32_t stored) {
    return Within(stored, 0u, 1000u, +Defaults().loggingOverlap);
}

std::uint32_t HealthCheckSeconds(std::uint32_t stored) {
    return Within(stored, 0u, 999u, +Defaults().healthCheckInterval);
}

std::uint32_t Colour(std::uint32_t stored, std::uint32_t fallback) {
    return (stored & 0xFF000000u) == 0 ? stored : fallback;
}

std::uint32_t ConsoleSize(std::uint32_t stored) {
    return Within(stored, 0u, 2u, +Defaults().consoleSize);
}

std::int32_t Percent(std::int32_t stored) {
    return Within(stored, 0, 100, Defaults().hfWaterfall.brightness);
}

std::uint32_t GraphScale(std::uint32_t stored) {
    return Within(stored, 1u, 180u, +Defaults().graph1Scale);
}

std::uint32_t UpdateRateIndex(std::uint32_t stored) {
    return Within(stored, 0u, 5u, +Defaults().attitudeUpdateRate);
}

std::uint32_t PositionFormat(std::uint32_t stored) {
    return Within(stored, 0u, 2u, +Defaults().positionFormat);
}

std::int32_t RangeIndex(std::int32_t stored) {
    return Within(stored, 0, 6, +Defaults().hfRangeIndex);
}

std::int32_t PowerIndex(std::int32_t stored) {
    return Within(stored, 0, 100, +Defaults().hfPowerIndex);
}

std::int32_t GainIndex(std::int32_t stored) {
    return Within(stored, 0, 11, +Defaults().sbpGainIndex);
}

float PingPeriodMs(float stored) {
    // Written so that NaN, which compares false with everything, falls to the default.
    return stored >= 0.0f && stored <= 60'000.0f ? stored : Defaults().sbpPingPeriod;
}

std::string RecordFolder(const VedAruConfig& record) {
    const char* field = record.recordFolder;
    const std::size_t length = ::strnlen(field, sizeof record.recordFolder);
    bool text = length < sizeof record.recordFolder;
    for (std::size_t i = 0; text && i < length; ++i)
        text = static_cast<unsigned char>(field[i]) >= 0x20 && field[i] != 0x7F;
    if (!text)
        field = Defaults().recordFolder;
    return std::string(field, ::strnlen(field, sizeof record.recordFolder));
}

namespace {

void MakeUsable(WaterfallSettings& window) {
    window.palette = Palette(window.palette);
    window.brightness = Percent(window.brightness);
    window.contrast = Percent(window.contrast);
}

} // namespace

void MakeUsable(VedAruConfig& r) {
    const VedAruConfig& d = Defaults();
    // Packed fields: every one read and written by value.
    for (std::size_t i = 0; i < std::size(r.displayOpen); ++i)
        r.displayOpen[i] = Flag(r.displayOpen[i]);
    r.consoleSize = ConsoleSize(r.consoleSize);
    for (WaterfallSettings VedAruConfig::*window :
         {&VedAruConfig::hfWaterfall, &VedAruConfig::lfWaterfall, &VedAruConfig::sbpWaterfall}) {
        WaterfallSettings copy = r.*window;
        MakeUsable(copy);
        r.*window = copy;
    }
    for (std::size_t i = 0; i < std::size(r.attitudeSeriesShown); ++i)
        r.attitudeSeriesShown[i] = Flag(r.attitudeSeriesShown[i]);
    for (std::size_t i = 0; i < std::size(r.attitudeColours1); ++i)
        r.attitudeColours1[i] = Colour(r.attitudeColours1[i], d.attitudeColours1[i]);
    for (std::size_t i = 0; i < std::size(r.attitudeColours2); ++i)
        r.attitudeColours2[i] = Colour(r.attitudeColours2[i], d.attitudeColours2[i]);
    r.graph1Background = Colour(r.graph1Background, d.graph1Background);
    r.graph1Axes = Colour(r.graph1Axes, d.graph1Axes);
    r.graph1Text = Colour(r.graph1Text, d.graph1Text);
    r.graph2Background = Colour(r.graph2Background, d.graph2Background);
    r.graph2Axes = Colour(r.graph2Axes, d.graph2Axes);
    r.graph2Text = Colour(r.graph2Text, d.graph2Text);
    r.graph1Scale = GraphScale(r.graph1Scale);
    r.graph2Scale = GraphScale(r.graph2Scale);
    r.attitudeUpdateRate = UpdateRateIndex(r.attitudeUpdateRate);
    for (std::size_t i = 0; i < std::size(r.depthColours); ++i)
        r.depthColours[i] = Colour(r.depthColours[i], d.depthColours[i]);
    r.queryAllOnConnect = Flag(r.queryAllOnConnect);
    r.autoHealthCheck = static_cast<std::uint8_t>(Flag(r.autoHealthCheck));
    r.positionFormat = PositionFormat(r.positionFormat);
    r.healthCheckInterval = HealthCheckSeconds(r.healthCheckInterval);
    r.plcPort = PlcPort(r.plcPort);
    r.timeSync = Flag(r.timeSync);
    r.autoSyncOnConnect = Flag(r.autoSyncOnConnect);
    r.reportRefreshOn = Flag(r.reportRefreshOn);
    r.reportRefreshSeconds = RefreshSeconds(r.reportRefreshSeconds);
    r.maxFileSizeMB = MaxFileSizeMB(r.maxFileSizeMB);
    r.loggingOverlap = LoggingOverlap(r.loggingOverlap);
    const std::string folder = RecordFolder(r); // shorter than the field, always
    std::memset(r.recordFolder, 0, sizeof r.recordFolder);
    std::memcpy(r.recordFolder, folder.data(), folder.size());
    r.hfRangeIndex = RangeIndex(r.hfRangeIndex);
    r.hfPowerIndex = PowerIndex(r.hfPowerIndex);
    r.lfRangeIndex = RangeIndex(r.lfRangeIndex);
    r.lfPowerIndex = PowerIndex(r.lfPowerIndex);
    r.sbpPingPeriod = PingPeriodMs(r.sbpPingPeriod);
    r.sbpPowerIndex = PowerIndex(r.sbpPowerIndex);
    r.sbpGainIndex = GainIndex(r.sbpGainIndex);
}

} // namespace usable
