#pragma once
// The fields of a Blue Fin navigation record as the windows read them, out of the two views the
// router hands over: the navigation block (payload offset 64) and the time block (offset 32).
// Little-endian, read by copying, so a block needs no alignment.

#include "geo/GeoPoint.h"

#include <cstdint>
#include <cstring>

namespace navfields {

// Offsets within the navigation block.
constexpr std::size_t kLatitude = 4;     // f64 radians
constexpr std::size_t kLongitude = 12;   // f64 radians
constexpr std::size_t kSpeed = 20;       // f32 m/s
constexpr std::size_t kDepth = 24;       // f64 m
constexpr std::size_t kAltitude = 32;    // f64 m
constexpr std::size_t kRoll = 40;        // f32 degrees
constexpr std::size_t kPitch = 44;       // f32 degrees
constexpr std::size_t kHeading = 48;     // f32 radians
constexpr std::size_t kNorthRate = 52;   // f32
constexpr std::size_t kEastRate = 56;    // f32
constexpr std::size_t kDepthRate = 60;   // f32 m/s
constexpr std::size_t kRollRate = 68;    // f32 radians/s
constexpr std::size_t kPitchRate = 72;   // f32 radians/s
constexpr std::size_t kHeadingRate = 76; // f32 radians/s

// Offsets within the time block.
constexpr std::size_t kYear = 16;    // u16
constexpr std::size_t kDay = 18;     // u16, day of the year
constexpr std::size_t kSeconds = 20; // f32
constexpr std::size_t kHours = 24;   // u8
constexpr std::size_t kMinutes = 25; // u8

// The radians-to-degrees factor of the navigation displays: geo's exact 180 / pi, so the
// read-outs and the map agree on every position.
constexpr double kDegreesPerRadian = geo::kDegreesPerRadian;

template <typename T> T Read(const std::uint8_t* block, std::size_t offset) {
    T value;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

} // namespace navfields
