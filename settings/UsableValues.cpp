#include "settings/UsableValues.h"

#include "settings/ConfigFile.h"

#include <cstring>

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
    return Within(stored, 1u, 999u, +Defaults().healthCheckInterval);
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

} // namespace usable
