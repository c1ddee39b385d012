#include "map/SideScanMosaic.h"

#include <algorithm>
#include <cmath>

CSideScanMosaic::CSideScanMosaic(double cellSize, std::size_t rawTileBudget)
    : grid_(cellSize, rawTileBudget) {
    for (int k = 0; k < kOverviews; ++k) {
        overviews_[k] = std::make_unique<CMosaicGrid>(cellSize * kOverviewFactors[k], rawTileBudget / 4);
    }
}

CMosaicGrid& CSideScanMosaic::LevelFor(double metresPerPixel) {
    for (int level = kOverviews; level > 0; --level) {
        if (Level(level).CellSize() <= metresPerPixel) {
            return Level(level);
        }
    }
    return grid_;
}

std::size_t CSideScanMosaic::MemoryBytes() const {
    std::size_t bytes = grid_.MemoryBytes() + coverage_.MemoryBytes();
    for (const auto& overview : overviews_) {
        bytes += overview->MemoryBytes();
    }
    return bytes;
}

void CSideScanMosaic::Clear() {
    grid_.Clear();
    for (auto& overview : overviews_) {
        overview->Clear();
    }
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
    const double altitude = line.nav->altitude;
    const double altitude2 = altitude * altitude;
    const double step = grid_.CellSize() * 0.5;
    const auto steps = static_cast<int>(fp.groundRange / step);
    for (const geo::Side side : {geo::Side::Port, geo::Side::Starboard}) {
        const MapPoint& end = side == geo::Side::Port ? fp.portEnd : fp.starboardEnd;
        const double dx = (end.x - fp.nadir.x) / fp.groundRange;
        const double dy = (end.y - fp.nadir.y) / fp.groundRange;
        // Sample m covers slant ranges [m, m + 1) x perSample. A step takes the sample at its
        // middle, or where the samples are finer than the steps the mean of those it spans, so
        // every sample counts.
        const auto sampleAt = [&](double ground) {
            return std::min<std::uint32_t>(
                static_cast<std::uint32_t>(std::sqrt(ground * ground + altitude2) / perSample), n - 1);
        };
        std::uint32_t near = sampleAt(0.0);
        for (int k = 0; k <= steps; ++k) {
            const double ground = (k + 0.5) * step;
            if (ground > fp.groundRange) {
                break;
            }
            const std::uint32_t far = sampleAt((k + 1) * step);
            std::uint8_t value;
            if (far - near <= 1) {
                value = samples[geo::LineIndexOfSample(n, side, sampleAt(ground))];
            } else {
                std::uint32_t sum = 0;
                for (std::uint32_t m = near; m < far; ++m) {
                    sum += samples[geo::LineIndexOfSample(n, side, m)];
                }
                value = static_cast<std::uint8_t>(sum / (far - near));
            }
            near = far;
            const double x = fp.nadir.x + dx * ground;
            const double y = fp.nadir.y + dy * ground;
            grid_.Put(x, y, value, ground);
            for (auto& overview : overviews_) {
                overview->Put(x, y, value, ground);
            }
        }
    }
    const bool joined = previous_ && std::hypot(fp.nadir.x - previous_->nadir.x,
                                                fp.nadir.y - previous_->nadir.y) <= kMaxLineGap;
    coverage_.MarkLine(fp, joined ? &*previous_ : nullptr);
    previous_ = fp;
}
