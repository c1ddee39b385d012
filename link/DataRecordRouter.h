#pragma once
// Turns one data record at a time into display input on the UI thread: a one-byte line for a
// sonar waterfall (side scan 3000, sub-bottom profiler 3001), a range caption for the side-scan
// windows, or a navigation record (3100) for the navigation displays. Other record types are
// ignored. With time sync on, every record that decodes also sets the time of day of the
// computer's clock from its time stamp.
//
// Payload layouts (docs/szorv-format.md, section 6), little-endian, offsets from the payload:
//   side scan   36 u8 bytes per sample (2), 40 u32 n, 96 n x i16 first side,
//               100+S u8 b2 (2), 104+S u32 m, 160+S m x i16 second side,
//               176+2S u32 first interval ns, 184+2S i16 first gain exponent,
//               256+2S u32 second interval ns, 264+2S i16 second gain exponent; S = 2n
//   sub-bottom  36 u8 bytes per sample (4), 40 u32 n, 96 n x (i16 in-phase, i16 quadrature),
//               264+S i16 gain exponent; S = 4n
//               256+S u32 sample interval ns (0 when the sender stores none)
//   navigation  12 u32 must be 0, 48 the fix's time stamp, 68.. the fix (to 144)
// Samples are 16-bit by definition, so a side-scan side whose bytes per sample is not 2, or a
// sub-bottom record whose bytes per sample is not 4 (one pair of 16-bit parts), is malformed and
// dropped, as is any record whose counts or derived offsets reach past its payload or whose line
// would not fit the line buffer.

#include "link/DisplayRouting.h"
#include "ruskel/ZorvFormat.h"

#include <cstdint>
#include <memory>

class CDataScaler;
class CLinkInbox;
namespace geo {
class NavHistory;
}

// The console's five scalers, borrowed for the router's life.
struct RouterScalers {
    CDataScaler& highFrequency1; // high-frequency side scan, first side
    CDataScaler& highFrequency2; // second side
    CDataScaler& lowFrequency1;
    CDataScaler& lowFrequency2;
    CDataScaler& subBottom;
};

class CDataRecordRouter {
public:
    // Bytes of the line buffer: the longest line routed.
    static constexpr std::uint32_t kWorkBufferSize = 2'097'388;
    // Navigation payloads must hold every field up to the heading rate at 140.
    static constexpr std::uint32_t kNavigationPayloadSize = 144;
    // Every this many side-scan records of one frequency, its window's range caption is set.
    static constexpr std::uint32_t kCaptionEvery = 5;

    // The line buffer is allocated here, once; workBufferSize is for tests that need a record
    // to overflow it (valid records never overflow the full size).
    CDataRecordRouter(IDisplayRouting& display, const RouterScalers& scalers,
                      std::uint32_t workBufferSize = kWorkBufferSize);
    CDataRecordRouter(const CDataRecordRouter&) = delete;
    CDataRecordRouter& operator=(const CDataRecordRouter&) = delete;

    void SetTimeSync(bool on) { timeSync_ = on; }
    // The console's navigation history, borrowed: every navigation record that reaches the
    // displays adds its fix, and every sonar line takes the fix at its record time from it.
    void SetNavHistory(geo::NavHistory* history) { navHistory_ = history; }
    bool TimeSync() const { return timeSync_; }

    // The WM_LINK_RECORD handler: takes one entry of the record queue into the inbox's copy
    // buffer and routes it there. Nothing happens when the queue is empty.
    void OnLinkRecord(CLinkInbox& inbox);

    // Decodes bytes[0, length) as one record and routes it; the bytes are only read. The CRCs
    // are not checked (the link and the file reader vouch for the bytes; see CZorvProtocol),
    // the framing and every length are. True when the record reached a display.
    bool Route(const std::uint8_t* bytes, std::uint32_t length);

    // Side-scan records of channel 0 or 1 since that channel's caption was last set.
    std::uint32_t RecordCounter(int channel) const;

private:
    void SyncClock(const tagRECORDTIME& time) const;
    bool RouteSideScan(int channel, double time, const std::uint8_t* payload, std::uint32_t length);
    bool RouteSubBottom(double time, const std::uint8_t* payload, std::uint32_t length);
    geo::LineFacts Facts(double time, double range, std::uint32_t samplesPerSide) const;
    bool RouteNavigation(const std::uint8_t* payload, std::uint32_t length);

    IDisplayRouting& display_;
    RouterScalers scalers_;
    std::uint32_t workSize_;
    std::unique_ptr<std::uint8_t[]> line_; // the line handed to the waterfall
    std::uint32_t highFrequencyCount_ = 0;
    std::uint32_t lowFrequencyCount_ = 0;
    bool timeSync_ = false;
    geo::NavHistory* navHistory_ = nullptr;
};
