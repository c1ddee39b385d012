#pragma once
// The high-frequency side scan laid on the map: each line, slant-range corrected (ground range
// from a flat seabed at the line's altitude, so the nadir gap closes), written into the mosaic at
// its cell size, into two coarser overviews of it (4 and 16 cells across) for views zoomed out,
// and into the coverage.
//
// Along each side the line is stepped in ground range at half a cell, each step taking the sample
// whose slant range is nearest, so every cell the line crosses gets a sample however the samples
// and the cells compare in size.

#include "geo/SonarGeometry.h"
#include "map/CoverageGrid.h"
#include "map/LineFootprint.h"
#include "map/MosaicGrid.h"

#include <cstdint>
#include <memory>
#include <optional>

class CSideScanMosaic {
public:
    static constexpr double kDefaultCellSize = 0.25; // m
    static constexpr double kMinCellSize = 0.05;
    static constexpr double kMaxCellSize = 10.0;
    // Overview cells are this many mosaic cells across.
    static constexpr int kOverviewFactors[] = {4, 16};
    static constexpr int kOverviews = 2;
    // Two lines in a row whose nadirs lie farther apart do not cover the seabed between them.
    static constexpr double kMaxLineGap = 10.0; // m

    explicit CSideScanMosaic(double cellSize = kDefaultCellSize,
                             std::size_t rawTileBudget = CMosaicGrid::kDefaultRawTiles);

    double CellSize() const { return grid_.CellSize(); }
    // Empties everything.
    void Clear();

    // `samples` holds the line as the waterfalls show it, 2 x line.samplesPerSide bytes, port's far
    // range first. The footprint is the line's, from FootprintOf.
    void AddLine(const LineFootprint& footprint, const geo::LineFacts& line, const std::uint8_t* samples);
    // Forgets the previous line (a break in the survey: the strip up to the next is not covered).
    void Break() { previous_.reset(); }

    CMosaicGrid& Grid() { return grid_; }
    // Level 0 is the mosaic, 1 and 2 the overviews.
    CMosaicGrid& Level(int level) { return level == 0 ? grid_ : *overviews_[level - 1]; }
    // The coarsest level whose cells are no larger than `metresPerPixel`: what a picture at that
    // scale shows.
    CMosaicGrid& LevelFor(double metresPerPixel);
    const CCoverageGrid& Coverage() const { return coverage_; }
    std::size_t MemoryBytes() const;

private:
    CMosaicGrid grid_;
    std::unique_ptr<CMosaicGrid> overviews_[kOverviews];
    CCoverageGrid coverage_;
    std::optional<LineFootprint> previous_;
};
