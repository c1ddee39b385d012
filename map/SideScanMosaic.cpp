#include "map/SideScanMosaic.h"

#include <algorithm>
#include <cmath>

CSideScanMosaic::CSideScanMosaic(double cellSize, std::size_t rawTileBudget)
    : grid_(cellSize, rawTileBudget), overview_(cellSize * kOverviewFactor, rawTileBudget / 4) {}

void CSideScanMosaic::Clear() {
    grid_.Clear();
    overview_.Clear();
    coverage_.Clear();
    previous_.reset();
}

void CSideScanMosaic::AddLine(const LineFootprint& fp, const geo::LineFacts& line,
                              const std::uint8_t* samples) {
    const std::uint32_t n = line.samplesPerSide;
    const double perSample = line.SlantPerSample();
    if (n == 0 || !(perSample > 0) || !line.nav || !(fp.groundRange > 0)) {
        return;
    }
    const double altitude2 = line.nav->altitude * line.nav->altitude;
    const double step = grid_.CellSize() * 0.5;
    const auto steps = static_cast<int>(fp.groundRange / step);
    for (const geo::Side side : {geo::Side::Port, geo::Side::Starboard}) {
        const MapPoint& end = side == geo::Side::Port ? fp.portEnd : fp.starboardEnd;
        const double dx = (end.x - fp.nadir.x) / fp.groundRange;
        const double dy = (end.y - fp.nadir.y) / fp.groundRange;
        for (int k = 0; k <= steps; ++k) {
            const double ground = (k + 0.5) * step;
            if (ground > fp.groundRange) {
                break;
            }
            // Sample m covers slant ranges [m, m + 1) x perSample.
            const double slant = std::sqrt(ground * ground + altitude2);
            const auto m = std::min<std::uint32_t>(static_cast<std::uint32_t>(slant / perSample), n - 1);
            const std::uint8_t value = samples[geo::LineIndexOfSample(n, side, m)];
            const double x = fp.nadir.x + dx * ground;
            const double y = fp.nadir.y + dy * ground;
            grid_.Put(x, y, value, ground);
            overview_.Put(x, y, value, ground);
        }
    }
    const bool joined = previous_ && std::hypot(fp.nadir.x - previous_->nadir.x,
                                                fp.nadir.y - previous_->nadir.y) <= kMaxLineGap;
    coverage_.MarkLine(fp, joined ? &*previous_ : nullptr);
    previous_ = fp;
}
