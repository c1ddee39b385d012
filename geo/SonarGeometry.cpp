#include "geo/SonarGeometry.h"

#include "geo/Geodesy.h"

#include <cmath>

namespace geo {
namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

double RangeFromInterval(std::uint32_t samples, double intervalSeconds) {
    if (!std::isfinite(intervalSeconds) || intervalSeconds <= 0) {
        return 0.0;
    }
    return samples * intervalSeconds * kSoundSpeed / 2.0;
}

std::optional<SampleRef> SampleOfLineIndex(std::uint32_t samplesPerSide, std::uint32_t index) {
    if (samplesPerSide == 0 || index >= 2ull * samplesPerSide) {
        return std::nullopt;
    }
    if (index < samplesPerSide) {
        return SampleRef{Side::Port, samplesPerSide - 1 - index};
    }
    return SampleRef{Side::Starboard, index - samplesPerSide};
}

std::uint32_t LineIndexOfSample(std::uint32_t samplesPerSide, Side side, std::uint32_t fromNadir) {
    return side == Side::Port ? samplesPerSide - 1 - fromNadir : samplesPerSide + fromNadir;
}

double SlantRangeOfSample(const LineFacts& line, double fromNadir) {
    return (fromNadir + 0.5) * line.SlantPerSample();
}

double GroundRange(double slant, double altitude) {
    if (!std::isfinite(slant) || !std::isfinite(altitude) || altitude < 0) {
        return kNaN;
    }
    if (slant <= altitude) {
        return 0.0;
    }
    return std::sqrt(slant * slant - altitude * altitude);
}

std::optional<GeoPoint> SeabedPosition(const LineFacts& line, Side side, double groundRange, double layback) {
    if (!line.nav || !IsUsablePosition(line.nav->latitude, line.nav->longitude) ||
        !std::isfinite(line.nav->heading) || !std::isfinite(groundRange) || !std::isfinite(layback)) {
        return std::nullopt;
    }
    const NavFix& fix = *line.nav;
    GeoPoint towfish{fix.latitude, fix.longitude};
    if (layback != 0.0) {
        towfish = Destination(towfish, fix.heading + 180.0, layback);
    }
    if (groundRange == 0.0) {
        return towfish;
    }
    const double abeam = fix.heading + (side == Side::Port ? -90.0 : 90.0);
    return Destination(towfish, abeam, groundRange);
}

std::optional<GeoPoint> SamplePosition(const LineFacts& line, Side side, double fromNadir, double layback) {
    if (!line.nav) {
        return std::nullopt;
    }
    return SeabedPosition(line, side, GroundRange(SlantRangeOfSample(line, fromNadir), line.nav->altitude),
                          layback);
}

double ShadowHeight(double altitude, double shadowLength, double slantToShadowEnd) {
    if (!(altitude > 0) || !(slantToShadowEnd > 0) || !(shadowLength >= 0) ||
        shadowLength > slantToShadowEnd) {
        return kNaN;
    }
    return altitude * shadowLength / slantToShadowEnd;
}

} // namespace geo
