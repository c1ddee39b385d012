#include "map/CoverageGrid.h"

#include <algorithm>
#include <cmath>

namespace {
std::uint64_t Key(std::int64_t ti, std::int64_t tj) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ti)) << 32) |
           static_cast<std::uint32_t>(tj);
}
} // namespace

template <typename Visit>
void ForEachCellRun(const std::vector<MapPoint>& polygon, double cellSize, Visit&& visit) {
    if (polygon.size() < 3 || !(cellSize > 0)) {
        return;
    }
    double minY = polygon[0].y, maxY = polygon[0].y;
    for (const MapPoint& p : polygon) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (!std::isfinite(minY) || !std::isfinite(maxY)) {
        return;
    }
    const auto j0 = static_cast<std::int64_t>(std::ceil(minY / cellSize - 0.5));
    const auto j1 = static_cast<std::int64_t>(std::floor(maxY / cellSize - 0.5));
    std::vector<double> crossings;
    for (std::int64_t j = j0; j <= j1; ++j) {
        const double y = (j + 0.5) * cellSize;
        crossings.clear();
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            const MapPoint& a = polygon[k];
            const MapPoint& b = polygon[(k + 1) % polygon.size()];
            if ((a.y <= y) != (b.y <= y)) {
                crossings.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const auto i0 = static_cast<std::int64_t>(std::ceil(crossings[k] / cellSize - 0.5));
            const auto i1 = static_cast<std::int64_t>(std::ceil(crossings[k + 1] / cellSize - 0.5)) - 1;
            if (i1 >= i0) {
                visit(j, i0, i1);
            }
        }
    }
}

std::int64_t CCoverageGrid::CellOf(double c) const {
    return static_cast<std::int64_t>(std::floor(c / cellSize_));
}

void CCoverageGrid::MarkCell(std::int64_t i, std::int64_t j) {
    tiles_[Key(i >> kShift, j >> kShift)].set(
        static_cast<std::size_t>((j & (kSide - 1)) * kSide + (i & (kSide - 1))));
}

bool CCoverageGrid::CoveredCell(std::int64_t i, std::int64_t j) const {
    const auto it = tiles_.find(Key(i >> kShift, j >> kShift));
    return it != tiles_.end() &&
           it->second.test(static_cast<std::size_t>((j & (kSide - 1)) * kSide + (i & (kSide - 1))));
}

bool CCoverageGrid::Covered(double x, double y) const {
    return CoveredCell(CellOf(x), CellOf(y));
}

void CCoverageGrid::MarkSegment(const MapPoint& a, const MapPoint& b) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const int steps = static_cast<int>(std::ceil(length / (cellSize_ * 0.5))) + 1;
    for (int k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        MarkCell(CellOf(a.x + (b.x - a.x) * t), CellOf(a.y + (b.y - a.y) * t));
    }
}

void CCoverageGrid::FillPolygon(const std::vector<MapPoint>& polygon) {
    ForEachCellRun(polygon, cellSize_, [this](std::int64_t j, std::int64_t i0, std::int64_t i1) {
        for (std::int64_t i = i0; i <= i1; ++i) {
            MarkCell(i, j);
        }
    });
}

void CCoverageGrid::MarkLine(const LineFootprint& line, const LineFootprint* previous) {
    MarkSegment(line.portEnd, line.starboardEnd);
    if (previous) {
        FillPolygon({previous->portEnd, previous->starboardEnd, line.starboardEnd, line.portEnd});
    }
}

double CCoverageGrid::Share(const std::vector<MapPoint>& polygon) const {
    std::uint64_t total = 0, covered = 0;
    ForEachCellRun(polygon, cellSize_, [&](std::int64_t j, std::int64_t i0, std::int64_t i1) {
        for (std::int64_t i = i0; i <= i1; ++i) {
            ++total;
            covered += CoveredCell(i, j) ? 1 : 0;
        }
    });
    return total ? static_cast<double>(covered) / total : 0.0;
}
