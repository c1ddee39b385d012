#pragma once
// Where a side-scan sample lies: the facts every waterfall line carries, the side and slant range
// of a sample of the line, ground range on a flat seabed, the sample's place on WGS84, and the
// height of an object from the length of its acoustic shadow.
//
// A side-scan line is the port side followed by the starboard side, samplesPerSide each, as the
// waterfalls show it: port far range first (its nadir at the line's middle), starboard near
// range first. Sample k from nadir covers slant ranges [k, k + 1) x the slant range per sample;
// its slant range is taken at the middle of that cell.

#include "geo/GeoPoint.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace geo {

// The speed of sound the sample intervals are turned into ranges with.
inline constexpr double kSoundSpeed = 1500.0; // m/s

enum class Side { Port, Starboard };

struct LineFacts {
    double time = std::numeric_limits<double>::quiet_NaN(); // s since 1970 UTC of the ping
    double range = 0;                                       // slant range of one side in m; 0 when not known
    std::uint32_t samplesPerSide = 0;
    std::optional<NavFix> nav; // the vehicle at `time`, when the navigation tells it

    double SlantPerSample() const { return samplesPerSide > 0 && range > 0 ? range / samplesPerSide : 0.0; }
};

// The slant range of one side from its sample count and the interval between samples (two-way
// travel time, in seconds).
double RangeFromInterval(std::uint32_t samples, double intervalSeconds);

struct SampleRef {
    Side side = Side::Port;
    std::uint32_t fromNadir = 0;
};

// The side and sample from nadir of index i of the line; nothing past the line's end.
std::optional<SampleRef> SampleOfLineIndex(std::uint32_t samplesPerSide, std::uint32_t index);
// The inverse: the index within the line of a side's sample k from nadir.
std::uint32_t LineIndexOfSample(std::uint32_t samplesPerSide, Side side, std::uint32_t fromNadir);

// The slant range of sample k from nadir (m); 0 when the line's range is not known.
double SlantRangeOfSample(const LineFacts& line, double fromNadir);

// Ground range on a flat seabed, sqrt(slant^2 - altitude^2); 0 inside the nadir gap (a slant
// range no longer than the altitude); NaN when either is not finite or the altitude is negative.
double GroundRange(double slant, double altitude);

// The place on the seabed at `groundRange` metres abeam of the towfish to `side` (port at
// heading - 90 degrees, starboard at heading + 90), the towfish `layback` metres behind the
// vehicle along its heading. Nothing when the line has no usable position or the ground range is
// not finite.
std::optional<GeoPoint> SeabedPosition(const LineFacts& line, Side side, double groundRange,
                                       double layback = 0.0);

// SeabedPosition of sample k from nadir of one side, its ground range from the line's altitude.
std::optional<GeoPoint> SamplePosition(const LineFacts& line, Side side, double fromNadir,
                                       double layback = 0.0);

// An object's height from its acoustic shadow, by similar triangles with slant ranges: the ray
// that grazes the object's top reaches the seabed at the shadow's far end, so
//     H = altitude x shadowLength / slantToShadowEnd,
// shadowLength and slantToShadowEnd both slant ranges (m). NaN for a non-positive altitude or far
// range, a negative shadow, or a shadow longer than its far range.
double ShadowHeight(double altitude, double shadowLength, double slantToShadowEnd);

} // namespace geo
