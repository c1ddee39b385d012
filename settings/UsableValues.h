#pragma once
// What a damaged settings file must not hand to a control or to the link. Each function gives the
// stored value when its user can take it, and the value of a new settings file otherwise. The
// record itself keeps what was read: the file layout stays, and a save writes back only what the
// windows and pages put into the record.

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
// The health check interval: what its three-digit box holds, 1 to 999 s.
std::uint32_t HealthCheckSeconds(std::uint32_t stored);
// The profiler's ping period: a number of milliseconds from 0 to the PLC's 60,000.
float PingPeriodMs(float stored);
// The record folder: its text when it ends within the field and holds no control character.
std::string RecordFolder(const VedAruConfig& record);

} // namespace usable
