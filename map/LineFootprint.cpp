#include "map/LineFootprint.h"

#include <cmath>

std::optional<LineFootprint> FootprintOf(const CMapProjection& projection, const geo::LineFacts& line,
                                         double layback) {
    if (!line.nav || line.SlantPerSample() <= 0) {
        return std::nullopt;
    }
    // The far edge of the last sample.
    const double ground = geo::GroundRange(line.range, line.nav->altitude);
    if (!(ground > 0)) {
        return std::nullopt;
    }
    const auto nadir = geo::SeabedPosition(line, geo::Side::Port, 0.0, layback);
    const auto port = geo::SeabedPosition(line, geo::Side::Port, ground, layback);
    const auto starboard = geo::SeabedPosition(line, geo::Side::Starboard, ground, layback);
    if (!nadir || !port || !starboard) {
        return std::nullopt;
    }
    LineFootprint fp{projection.Forward(*nadir), projection.Forward(*port), projection.Forward(*starboard),
                     ground};
    if (!std::isfinite(fp.nadir.x + fp.nadir.y + fp.portEnd.x + fp.portEnd.y + fp.starboardEnd.x +
                       fp.starboardEnd.y)) {
        return std::nullopt;
    }
    return fp;
}
