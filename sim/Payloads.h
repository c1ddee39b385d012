#pragma once
// Byte layouts of the data record payloads the PLC produces (types 3000, 3001, 3100) and
// little-endian field access. Offsets are bytes from the start of the payload; S is the byte size
// of one side's (or the profiler's) sample block.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vesksim {

namespace sidescan {
// One side's block: a 96-byte header, then its samples. The second block starts 64 bytes after
// the end of the first side's samples, so its header overlaps nothing but spare bytes.
inline constexpr std::size_t kBytesPerSample = 36; // u8
inline constexpr std::size_t kSampleCount = 40;    // u32
inline constexpr std::size_t kSamples = 96;        // n x u16
inline constexpr std::size_t kSecondBase = 64;     // + S: start of the second block
inline constexpr std::size_t kTrailer = 160;       // + 2S: per-side trailers, 80 bytes each
inline constexpr std::size_t kTrailerSize = 80;
inline constexpr std::size_t kTrailerInterval = 16; // u32, nanoseconds
inline constexpr std::size_t kTrailerGain = 24;     // i16, gain exponent
inline constexpr std::size_t kTrailerPing = 28;     // u32, ping number (ours, not read)
inline constexpr std::size_t kTrailerRange = 32;    // f32, range in metres (ours)

constexpr std::size_t PayloadSize(std::uint32_t samplesPerSide) {
    return kTrailer + 2 * kTrailerSize + 2 * std::size_t{2} * samplesPerSide;
}
} // namespace sidescan

namespace subbottom {
inline constexpr std::size_t kBytesPerSample = 36; // u8: 4, one in-phase and one quadrature i16
inline constexpr std::size_t kSampleCount = 40;    // u32
inline constexpr std::size_t kSamples = 96;        // n x (i16, i16)
inline constexpr std::size_t kInterval = 256;      // + S: u32 sample interval, nanoseconds (ours)
inline constexpr std::size_t kGain = 264;          // + S: i16 gain exponent
inline constexpr std::size_t kPing = 268;          // + S: u32 ping number (ours)
inline constexpr std::size_t kTail = 272;          // + S: payload size

constexpr std::size_t PayloadSize(std::uint32_t samples) {
    return kTail + std::size_t{4} * samples;
}
} // namespace subbottom

namespace navigation {
inline constexpr std::size_t kMustBeZero = 12;   // u32
inline constexpr std::size_t kTime = 48;         // the record time stamp, 10 bytes
inline constexpr std::size_t kLatitude = 68;     // f64 radians
inline constexpr std::size_t kLongitude = 76;    // f64 radians
inline constexpr std::size_t kSpeed = 84;        // f32 m/s
inline constexpr std::size_t kDepth = 88;        // f64 m
inline constexpr std::size_t kAltitude = 96;     // f64 m
inline constexpr std::size_t kRoll = 104;        // f32 degrees
inline constexpr std::size_t kPitch = 108;       // f32 degrees
inline constexpr std::size_t kHeading = 112;     // f32 radians, 0 to 2 pi
inline constexpr std::size_t kNorthRate = 116;   // f32 m/s
inline constexpr std::size_t kEastRate = 120;    // f32 m/s
inline constexpr std::size_t kDepthRate = 124;   // f32 m/s
inline constexpr std::size_t kRollRate = 132;    // f32 radians/s
inline constexpr std::size_t kPitchRate = 136;   // f32 radians/s
inline constexpr std::size_t kHeadingRate = 140; // f32 radians/s
inline constexpr std::size_t kPayloadSize = 160;
} // namespace navigation

// The records are little-endian and so is every host this builds for (ruskel asserts it), so a
// plain copy is the encoding.
template <typename T> inline void Put(std::uint8_t* payload, std::size_t offset, T value) {
    std::memcpy(payload + offset, &value, sizeof value);
}
template <typename T> inline T Get(const std::uint8_t* payload, std::size_t offset) {
    T value;
    std::memcpy(&value, payload + offset, sizeof value);
    return value;
}

} // namespace vesksim
