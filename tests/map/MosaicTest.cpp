#include "map/LineFootprint.h"
#include "map/MosaicGrid.h"
#include "map/SideScanMosaic.h"

#include "MapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using maptest::kLatitude;
using maptest::kLongitude;

CMapProjection Projection() {
    return *CMapProjection::ForFirstPosition({kLatitude, kLongitude});
}

// The ground range of sample k from nadir, its slant range taken at the sample's middle.
double Ground(const geo::LineFacts& line, int k) {
    const double slant = (k + 0.5) * line.range / line.samplesPerSide;
    return std::sqrt(slant * slant - line.nav->altitude * line.nav->altitude);
}

TEST(LineFootprint, SamplesLandWhereTheGeodesicAbeamPutsThem) {
    const auto projection = Projection();
    for (const double heading : {300.0, 0.0, 45.0, 178.0}) {
        for (const double range : {60.0, 400.0}) {
            const geo::LineFacts line = maptest::Line(kLatitude, kLongitude, heading, 20.0, range, 480);
            const auto fp = FootprintOf(projection, line);
            ASSERT_TRUE(fp);
            for (const int k : {200, 300, 479}) {
                const double g = Ground(line, k);
                for (const auto side : {geo::Side::Port, geo::Side::Starboard}) {
                    const double azimuth = heading + (side == geo::Side::Port ? -90.0 : 90.0);
                    const MapPoint want = maptest::Utm32(maptest::Direct(kLatitude, kLongitude, azimuth, g));
                    const MapPoint got = fp->At(side, g);
                    EXPECT_NEAR(got.x, want.x, 0.01) << heading << " " << range << " " << k;
                    EXPECT_NEAR(got.y, want.y, 0.01) << heading << " " << range << " " << k;
                }
            }
        }
    }
}

TEST(LineFootprint, NoneWithoutAPlaceARangeOrGroundBeyondTheNadirGap) {
    const auto projection = Projection();
    geo::LineFacts noNav = maptest::Line(kLatitude, kLongitude, 0);
    noNav.nav.reset();
    geo::LineFacts noRange = maptest::Line(kLatitude, kLongitude, 0);
    noRange.range = 0;
    const geo::LineFacts allGap = maptest::Line(kLatitude, kLongitude, 0, 70.0, 60.0);
    const geo::LineFacts badHeading = maptest::Line(kLatitude, kLongitude, NAN);
    const geo::LineFacts badPlace = maptest::Line(NAN, kLongitude, 0);
    for (const geo::LineFacts* line :
         std::initializer_list<const geo::LineFacts*>{&noNav, &noRange, &allGap, &badHeading, &badPlace}) {
        EXPECT_FALSE(FootprintOf(projection, *line));
    }
}

TEST(SideScanMosaic, EachSampleFillsTheCellsAtItsGroundRange) {
    const auto projection = Projection();
    // Samples of 0.5 m slant range, cells of 0.1 m: the cell at a sample's middle is that sample's.
    const geo::LineFacts line = maptest::Line(kLatitude, kLongitude, 300.0, 12.0, 60.0, 120);
    std::vector<std::uint8_t> samples(240);
    for (int k = 0; k < 120; ++k) {
        samples[geo::LineIndexOfSample(120, geo::Side::Port, k)] = static_cast<std::uint8_t>(k);
        samples[geo::LineIndexOfSample(120, geo::Side::Starboard, k)] = static_cast<std::uint8_t>(255 - k);
    }
    CSideScanMosaic mosaic(0.1);
    mosaic.AddLine(*FootprintOf(projection, line), line, samples.data());
    for (const int k : {30, 31, 60, 119}) {
        const double g = Ground(line, k);
        const MapPoint port = maptest::Utm32(maptest::Direct(kLatitude, kLongitude, 210.0, g));
        const MapPoint starboard = maptest::Utm32(maptest::Direct(kLatitude, kLongitude, 30.0, g));
        EXPECT_EQ(mosaic.Grid().At(port.x, port.y), k) << k;
        EXPECT_EQ(mosaic.Grid().At(starboard.x, starboard.y), 255 - k) << k;
    }
    // Beyond the far range nothing; the nadir gap is closed: the cell under the towfish is filled
    // with the first sample beyond the altitude.
    const MapPoint beyond = maptest::Utm32(maptest::Direct(kLatitude, kLongitude, 30.0, 60.5));
    EXPECT_FALSE(mosaic.Grid().At(beyond.x, beyond.y));
    const MapPoint under = maptest::Utm32(maptest::Direct(kLatitude, kLongitude, 30.0, 0.3));
    EXPECT_EQ(mosaic.Grid().At(under.x, under.y), 255 - 24); // slant 12.0 to 12.5 m is sample 24
}

TEST(SideScanMosaic, SamplesFinerThanTheCellsAreAveraged) {
    const auto projection = Projection();
    // 0.1 m samples alternating 0 and 200 under 1 m cells (two steps of half a cell each): a mean
    // of the two to five samples a step spans, not one of them.
    const geo::LineFacts line = maptest::Line(kLatitude, kLongitude, 0.0, 10.0, 60.0, 600);
    std::vector<std::uint8_t> samples(1200);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        samples[k] = k % 2 ? 200 : 0;
    }
    CSideScanMosaic mosaic(1.0);
    mosaic.AddLine(*FootprintOf(projection, line), line, samples.data());
    for (const double ground : {5.5, 20.5, 45.5}) {
        for (const double azimuth : {90.0, 270.0}) {
            const MapPoint p = maptest::Utm32(maptest::Direct(kLatitude, kLongitude, azimuth, ground));
            const auto v = mosaic.Grid().At(p.x, p.y);
            ASSERT_TRUE(v) << ground;
            EXPECT_NEAR(*v, 100, 34) << ground << " " << azimuth;
        }
    }
}

TEST(SideScanMosaic, ACellFilledByTwoLinesTakesTheSampleNearerToNadir) {
    const auto projection = Projection();
    // Two lines heading north, 30 m apart: a cell 10 m east of the western one is 20 m from the
    // eastern one, and one 25 m east of it is 5 m from the eastern one.
    const geo::GeoPoint eastern = maptest::Direct(kLatitude, kLongitude, 90.0, 30.0);
    const geo::LineFacts west = maptest::Line(kLatitude, kLongitude, 0.0, 10.0);
    const geo::LineFacts east = maptest::Line(eastern.latitude, eastern.longitude, 0.0, 10.0);
    const auto westSamples = maptest::Flat(480, 50);
    const auto eastSamples = maptest::Flat(480, 200);
    const MapPoint nearWest = maptest::Utm32(maptest::Direct(kLatitude, kLongitude, 90.0, 10.0));
    const MapPoint nearEast = maptest::Utm32(maptest::Direct(kLatitude, kLongitude, 90.0, 25.0));
    for (const bool westFirst : {true, false}) {
        CSideScanMosaic mosaic(0.25);
        const auto addWest = [&] {
            mosaic.AddLine(*FootprintOf(projection, west), west, westSamples.data());
        };
        const auto addEast = [&] {
            mosaic.AddLine(*FootprintOf(projection, east), east, eastSamples.data());
        };
        if (westFirst) {
            addWest();
            addEast();
        } else {
            addEast();
            addWest();
        }
        EXPECT_EQ(mosaic.Grid().At(nearWest.x, nearWest.y), 50) << westFirst;
        EXPECT_EQ(mosaic.Grid().At(nearEast.x, nearEast.y), 200) << westFirst;
    }
}

TEST(SideScanMosaic, LinesWithoutAPlaceOrRangeWriteNothingAndClearForgetsThePreviousLine) {
    const auto projection = Projection();
    const geo::LineFacts line = maptest::Line(kLatitude, kLongitude, 0.0, 10.0);
    const auto fp = *FootprintOf(projection, line);
    const auto samples = maptest::Flat(480, 70);
    CSideScanMosaic mosaic(0.25);
    geo::LineFacts noNav = line;
    noNav.nav.reset();
    geo::LineFacts noRange = line;
    noRange.range = 0;
    geo::LineFacts noSamples = line;
    noSamples.samplesPerSide = 0;
    for (const geo::LineFacts* bad :
         std::initializer_list<const geo::LineFacts*>{&noNav, &noRange, &noSamples}) {
        mosaic.AddLine(fp, *bad, samples.data());
    }
    EXPECT_EQ(mosaic.Grid().TileCount(), 0u);
    const std::size_t empty = mosaic.MemoryBytes();

    // Two lines 8 m apart join into a covered strip, unless the mosaic was cleared between them.
    const geo::GeoPoint ahead = maptest::Direct(kLatitude, kLongitude, 0, 8);
    const geo::LineFacts next = maptest::Line(ahead.latitude, ahead.longitude, 0.0, 10.0);
    const MapPoint between = maptest::Utm32(maptest::Direct(kLatitude, kLongitude, 0, 4));
    for (const bool clear : {false, true}) {
        CSideScanMosaic m(0.25);
        m.AddLine(fp, line, samples.data());
        if (clear) {
            m.Clear();
        }
        m.AddLine(*FootprintOf(projection, next), next, samples.data());
        EXPECT_EQ(m.Coverage().Covered(between.x + 20, between.y), !clear) << clear;
        // Every part counts: the mosaic, both overviews and the coverage.
        EXPECT_EQ(m.MemoryBytes(), m.Level(0).MemoryBytes() + m.Level(1).MemoryBytes() +
                                       m.Level(2).MemoryBytes() + m.Coverage().MemoryBytes());
        EXPECT_GT(m.MemoryBytes(), empty);
    }
}

TEST(MosaicGrid, TilesBeyondTheBudgetAreCompressedAndReadBackWhole) {
    CMosaicGrid grid(1.0, 4);
    const int n = CMosaicGrid::kTileCells;
    // 16 tiles in a row, each with its own pattern.
    for (int t = 0; t < 16; ++t) {
        for (int c = 0; c < n; c += 3) {
            grid.PutCell(t * n + c, c, static_cast<std::uint8_t>(t * 7 + c), c * 0.5);
        }
    }
    EXPECT_EQ(grid.TileCount(), 16u);
    EXPECT_LE(grid.RawTileCount(), 5u);
    const std::size_t rawTile = std::size_t{n} * n * 3;
    EXPECT_LT(grid.MemoryBytes(), 7 * rawTile);
    for (int t = 0; t < 16; ++t) {
        for (int c = 0; c < n; c += 3) {
            ASSERT_EQ(grid.AtCell(t * n + c, c), static_cast<std::uint8_t>(t * 7 + c)) << t << " " << c;
            EXPECT_DOUBLE_EQ(grid.RangeAtCell(t * n + c, c), c * 0.5);
        }
        EXPECT_FALSE(grid.AtCell(t * n + 1, 0));
    }
    // The viewed tiles stay raw however many others are used after them.
    grid.SetViewed({0, 0, 2.0 * n, 1.0 * n});
    for (int t = 2; t < 16; ++t) {
        grid.PutCell(t * n, 1, 9, 0);
    }
    grid.Trim();
    EXPECT_EQ(grid.AtCell(0, 0), 0);
    // Those not viewed were compressed again to keep within the budget.
    EXPECT_LE(grid.RawTileCount(), 5u);
    std::int64_t minI, minJ, maxI, maxJ;
    ASSERT_TRUE(grid.CellBounds(minI, minJ, maxI, maxJ));
    EXPECT_EQ(minI, 0);
    EXPECT_EQ(maxI, 15 * n + n - 1 - (n - 1) % 3);
    EXPECT_EQ(minJ, 0);
    EXPECT_EQ(maxJ, n - 1 - (n - 1) % 3);
    grid.Clear();
    EXPECT_EQ(grid.TileCount(), 0u);
    EXPECT_EQ(grid.RawTileCount(), 0u);
    EXPECT_FALSE(grid.CellBounds(minI, minJ, maxI, maxJ));
}

TEST(MosaicGrid, NegativeCellsAndRangesBeyondTheScale) {
    CMosaicGrid grid(0.5);
    grid.Put(-0.1, -0.1, 7, 3.0); // cell (-1, -1)
    EXPECT_EQ(grid.AtCell(-1, -1), 7);
    EXPECT_FALSE(grid.AtCell(0, 0));
    grid.Put(-0.4, -0.4, 8, 5000.0); // farther than the scale: kept at its top, loses to nearer
    EXPECT_EQ(grid.AtCell(-1, -1), 7);
    grid.Put(-0.2, -0.2, 9, NAN);
    EXPECT_EQ(grid.AtCell(-1, -1), 7);
    grid.Put(10.2, 3.3, 11, 5000.0);
    EXPECT_EQ(grid.At(10.4, 3.4), 11);
}

} // namespace
