#pragma once
// What a navigation window has been handed by the data record router: how many records, the blocks
// of the last one and when it came relative to the other navigation windows. Each navigation
// window keeps one beside its read-outs (two small copies per record), so the routing and the
// end-to-end tests can compare what a window shows with what it was given.

#include <array>
#include <cstddef>
#include <cstdint>

struct NavRecordLog {
    // The views the router hands out of one navigation payload: the time block (payload + 32,
    // its time stamp at 16..25) and the navigation block (payload + 64, up to the heading rate).
    static constexpr std::size_t kTimeBlockSize = 32;
    static constexpr std::size_t kNavBlockSize = 80;

    std::uint64_t count = 0;
    // Taken from one counter shared by every log, so the order of the windows' calls shows.
    std::uint64_t lastStamp = 0;
    std::array<std::uint8_t, kNavBlockSize> navBlock{};
    std::array<std::uint8_t, kTimeBlockSize> timeBlock{};

    // timeBlock may be null for the windows that are not given one.
    void Record(const std::uint8_t* nav, const std::uint8_t* time = nullptr);

    // A little-endian field of the last navigation block (offsets as in the block).
    template <typename T> T NavField(std::size_t offset) const;
};

#include <cstring>

template <typename T> T NavRecordLog::NavField(std::size_t offset) const {
    T value{};
    if (offset + sizeof value <= navBlock.size())
        std::memcpy(&value, navBlock.data() + offset, sizeof value);
    return value;
}
