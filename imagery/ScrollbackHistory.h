#pragma once
// The long history of one waterfall window: every line it received, with the facts it came with
// and its serial, for scrolling back, zooming, rebuilding the picture after a resize and finding
// a marked line again. Lines longer than keptSamples are reduced to keptSamples by the window's
// scaling rule, as a row is reduced to the picture's width: the history holds what a window can
// show, not every sample of the sonar, so ten minutes of lines at the highest rate fit in memory.
//
// One block of lines x keptSamples bytes is made at set-up and never grows; Push copies into it.

#include "geo/SonarGeometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CScrollbackHistory {
public:
    struct Line {
        std::uint64_t serial = 0; // 0: the slot holds no line
        geo::LineFacts facts;
        std::uint32_t length = 0; // samples of the line as received
        std::uint32_t kept = 0;   // samples kept: length, or keptSamples when it was longer
        const std::uint8_t* data = nullptr;
    };

    CScrollbackHistory() = default;
    CScrollbackHistory(const CScrollbackHistory&) = delete;
    CScrollbackHistory& operator=(const CScrollbackHistory&) = delete;

    // False (and nothing kept) when a number is 0 or the block cannot be made. Serials go on.
    bool SetUp(std::uint32_t keptSamples, std::uint32_t lines);
    void Release();
    bool IsSetUp() const { return block_ != nullptr; }

    // Gives the line the next serial and keeps it (the oldest falls out when full), reduced by
    // `scaling` (CWaterfallImage's modes) when longer than keptSamples. The serial advances for
    // every line with data, kept or not; 0 for no data or no samples.
    std::uint64_t Push(const std::uint8_t* data, std::uint32_t length, const geo::LineFacts& facts,
                       int scaling);

    // The line of that serial while it is kept.
    const Line* BySerial(std::uint64_t serial) const;
    // k = 0 the newest kept line; nullptr unless k < Count().
    const Line* Recent(std::uint32_t k) const;

    std::uint32_t Count() const { return count_; }
    std::uint32_t Capacity() const { return static_cast<std::uint32_t>(lines_.size()); }
    std::uint32_t KeptSamples() const { return keptSamples_; }
    // The last serial given, 0 before the first line.
    std::uint64_t NewestSerial() const { return serial_; }
    // The oldest serial kept, 0 when none.
    std::uint64_t OldestSerial() const { return count_ ? serial_ - count_ + 1 : 0; }
    // Bytes this history holds: the block and the line table.
    std::size_t MemoryBytes() const;

private:
    std::vector<Line> lines_;
    std::unique_ptr<std::uint8_t[]> block_;
    std::uint32_t keptSamples_ = 0;
    std::uint32_t next_ = 0;
    std::uint32_t count_ = 0;
    std::uint64_t serial_ = 0;
};
