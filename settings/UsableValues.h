#pragma once
// What a damaged settings file must not hand to a control or to the link. Each function gives the
// stored value when its user can take it, and the value of a new settings file otherwise.
// MakeUsable applies them to every field of a record read from the file, so that every window
// starts from what its controls can show and the next save writes what the windows hold; the
// reserved words and the window corners (any corner is placed back onto a screen) stay as read.

#include <cstdint>
#include <string>

struct VedAruConfig;

namespace usable {

// A waterfall palette: one of the eight, 0 to 7.
std::int32_t Palette(std::int32_t stored);
// A TCP port, 1 to 65535.
std::uint32_t PlcPort(std::uint32_t stored);
// A check box or switch: 1 on, 0 off; any other value is the default, off.
std::uint32_t Flag(std::uint32_t stored);
// The report refresh period: what its three-digit box holds, at least the 10 s the page allows.
std::uint32_t RefreshSeconds(std::uint32_t stored);
// The PLC's log file size limit, 1 to 99999 MB (what its box shows).
std::uint32_t MaxFileSizeMB(std::uint32_t stored);
// The PLC's logging overlap, 0 to 1000 records (what the PLC keeps).
std::uint32_t LoggingOverlap(std::uint32_t stored);
// The health check interval: what its three-digit box holds, 0 to 999 s (an empty box stores 0,
// which is sent as it stands).
std::uint32_t HealthCheckSeconds(std::uint32_t stored);
// A colour 0x00BBGGRR: the high byte must be 0; otherwise the field's own default.
std::uint32_t Colour(std::uint32_t stored, std::uint32_t fallback);
// The console's window size state: 0 full, 1 medium, 2 small.
std::uint32_t ConsoleSize(std::uint32_t stored);
// A waterfall's brightness or contrast, 0 to 100 percent.
std::int32_t Percent(std::int32_t stored);
// The half-range of an attitude chart, 1 to 180 (its menu and its custom value box).
std::uint32_t GraphScale(std::uint32_t stored);
// The attitude window's update-rate list index, 0 to 5.
std::uint32_t UpdateRateIndex(std::uint32_t stored);
// The position list's format index: 0 degrees, minutes and seconds, 1 decimal degrees, 2 radians.
std::uint32_t PositionFormat(std::uint32_t stored);
// A side-scan page's range index into 25 to 400 m, 0 to 6.
std::int32_t RangeIndex(std::int32_t stored);
// A sonar page's Tx power index, 0 to 100 percent.
std::int32_t PowerIndex(std::int32_t stored);
// The profiler page's Rx gain index into 1 to 2048, 0 to 11.
std::int32_t GainIndex(std::int32_t stored);
// The profiler's ping period: a number of milliseconds from 0 to the PLC's 60,000.
float PingPeriodMs(float stored);
// The record folder: its text when it ends within the field and holds no control character.
std::string RecordFolder(const VedAruConfig& record);

// Every field some window or the link reads, by the rule above that fits it.
void MakeUsable(VedAruConfig& record);

} // namespace usable
