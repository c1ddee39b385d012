#include "map/FixFeed.h"
#include "map/MapSurvey.h"

#include "MapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using maptest::kLatitude;
using maptest::kLongitude;

// A line heading north `along` metres north of the start, at time t.
geo::LineFacts North(double along, double t) {
    const geo::GeoPoint p = maptest::Direct(kLatitude, kLongitude, 0.0, along);
    return maptest::Line(p.latitude, p.longitude, 0.0, 10.0, 30.0, 300, 1.8e9 + t);
}

TEST(MapSurvey, LinesMakeTheTrackOnlyWhileNoFixesCome) {
    CMapSurvey survey;
    const auto samples = maptest::Flat(300, 80);
    // An XTF file: no fixes, the lines' own navigation is the track.
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(survey.AddLine(North(k, k), samples.data()));
    }
    EXPECT_EQ(survey.Track().Points().size(), 10u);
    ASSERT_TRUE(survey.Vehicle());
    EXPECT_DOUBLE_EQ(survey.Vehicle()->latitude, North(9, 9).nav->latitude);
    // Fixes come: they alone make the track, lines within kFixQuiet of the last fix add nothing.
    for (int k = 10; k < 20; ++k) {
        survey.AddFix(*North(k, k).nav);
        survey.AddLine(North(k + 0.5, k + 0.5), samples.data());
    }
    EXPECT_EQ(survey.Track().Points().size(), 20u);
    EXPECT_DOUBLE_EQ(survey.Vehicle()->latitude, North(19, 19).nav->latitude);
    // Silence from the navigation for longer than kFixQuiet: the lines carry the track again.
    survey.AddLine(North(19 + CMapSurvey::kFixQuiet + 1, 19 + CMapSurvey::kFixQuiet + 1), samples.data());
    EXPECT_EQ(survey.Track().Points().size(), 21u);
    EXPECT_EQ(survey.LinesLaid(), 21u);
    EXPECT_EQ(survey.LeftOut(), 0u);
}

TEST(MapSurvey, JumpingOrUnusableLinesAndFixesAreLeftOutOfTrackAndMosaicAndCounted) {
    CMapSurvey survey;
    const auto samples = maptest::Flat(300, 80);
    ASSERT_TRUE(survey.AddLine(North(0, 0), samples.data()));
    survey.AddFix(*North(0, 0).nav);
    // 100 km north within a second, for a fix and for a line.
    geo::LineFacts far = North(100'000, 0.5);
    survey.AddFix(*far.nav);
    EXPECT_FALSE(survey.AddLine(far, samples.data()));
    geo::LineFacts broken = North(1, 0.6);
    broken.nav->longitude = NAN;
    EXPECT_FALSE(survey.AddLine(broken, samples.data()));
    geo::LineFacts noNav = North(1, 0.7);
    noNav.nav.reset();
    EXPECT_FALSE(survey.AddLine(noNav, samples.data()));
    EXPECT_EQ(survey.LeftOut(), 3u);
    EXPECT_EQ(survey.LinesLaid(), 1u);
    EXPECT_EQ(survey.Track().Points().size(), 2u); // the first line's, then the first fix's
    const MapPoint there =
        survey.Projection()->Forward(maptest::Direct(far.nav->latitude, far.nav->longitude, 90, 10));
    EXPECT_FALSE(survey.Mosaic().Grid().At(there.x, there.y));
}

TEST(MapSurvey, TheSwathOutlineRunsOutOnePortAndBackTheStarboardEdge) {
    CMapSurvey survey;
    const auto samples = maptest::Flat(300, 80);
    for (int k = 0; k <= 20; ++k) {
        survey.AddLine(North(k * 0.5, k * 0.5), samples.data());
    }
    const auto outlines = survey.SwathOutlines();
    ASSERT_EQ(outlines.size(), 1u);
    const auto& ring = outlines[0];
    // An edge about every metre of travel, and the newest line.
    ASSERT_GE(ring.size(), 16u);
    ASSERT_LE(ring.size(), 24u);
    const std::size_t half = ring.size() / 2;
    const double ground = std::sqrt(30.0 * 30.0 - 10.0 * 10.0);
    const MapPoint firstPort = maptest::Utm32(maptest::Direct(kLatitude, kLongitude, 270, ground));
    const geo::GeoPoint last = maptest::Direct(kLatitude, kLongitude, 0, 10);
    const MapPoint lastPort = maptest::Utm32(maptest::Direct(last.latitude, last.longitude, 270, ground));
    const MapPoint firstStarboard = maptest::Utm32(maptest::Direct(kLatitude, kLongitude, 90, ground));
    EXPECT_NEAR(ring.front().x, firstPort.x, 0.01);
    EXPECT_NEAR(ring.front().y, firstPort.y, 0.01);
    EXPECT_NEAR(ring[half - 1].y, lastPort.y, 0.01); // the newest line closes it
    EXPECT_NEAR(ring.back().x, firstStarboard.x, 0.01);
    EXPECT_NEAR(ring.back().y, firstStarboard.y, 0.01);

    // A new cell size starts the mosaic again; the track and swath stay.
    survey.SetCellSize(1.0);
    EXPECT_DOUBLE_EQ(survey.CellSize(), 1.0);
    EXPECT_EQ(survey.Mosaic().Grid().TileCount(), 0u);
    EXPECT_EQ(survey.SwathOutlines().size(), 1u);
    survey.SetCellSize(1000.0);
    EXPECT_DOUBLE_EQ(survey.CellSize(), CSideScanMosaic::kMaxCellSize);
    // A line without a range cannot be laid.
    geo::LineFacts blind = North(10.5, 10.5);
    blind.range = 0;
    EXPECT_FALSE(survey.AddLine(blind, samples.data()));
    survey.SetCellSize(CSideScanMosaic::kDefaultCellSize);
    ASSERT_TRUE(survey.AddLine(North(11, 11), samples.data()));
    ASSERT_GT(survey.Mosaic().Grid().TileCount(), 0u);
    survey.Clear();
    EXPECT_FALSE(survey.Projection());
    EXPECT_TRUE(survey.Track().Points().empty());
    EXPECT_TRUE(survey.Swath().empty());
    EXPECT_TRUE(survey.SwathOutlines().empty());
    EXPECT_EQ(survey.Mosaic().Grid().TileCount(), 0u);
    // Started again, a line anywhere is the first of a survey, not a jump from the last.
    EXPECT_TRUE(survey.AddLine(North(100'000, 11.5), samples.data()));
    EXPECT_EQ(survey.LeftOut(), 0u);
}

TEST(MapSurvey, ALaybackPutsTheSwathAndTheMosaicThatFarAstern) {
    // The same lines northwards, the sonar on the vehicle and towed 25 m behind it.
    constexpr double kLayback = 25.0;
    CMapSurvey onBoard, towed;
    towed.SetLayback(kLayback);
    EXPECT_DOUBLE_EQ(towed.Layback(), kLayback);
    const auto samples = maptest::Flat(300, 80);
    for (int k = 0; k <= 40; ++k) {
        ASSERT_TRUE(onBoard.AddLine(North(k, k), samples.data()));
        ASSERT_TRUE(towed.AddLine(North(k, k), samples.data()));
    }
    // Each edge of the swath 25 m south (astern) on the same easting: the first line's
    // starboard end worked out on the ellipsoid from the point 25 m south of the vehicle.
    const double ground = std::sqrt(30.0 * 30.0 - 10.0 * 10.0);
    const geo::GeoPoint fish = maptest::Direct(kLatitude, kLongitude, 180, kLayback);
    const MapPoint starboard = maptest::Utm32(maptest::Direct(fish.latitude, fish.longitude, 90, ground));
    ASSERT_FALSE(towed.Swath().empty());
    EXPECT_NEAR(towed.Swath().front().starboard.x, starboard.x, 0.01);
    EXPECT_NEAR(towed.Swath().front().starboard.y, starboard.y, 0.01);
    EXPECT_NEAR(onBoard.Swath().front().starboard.y - towed.Swath().front().starboard.y, kLayback, 0.05);
    EXPECT_NEAR(onBoard.Swath().back().port.y - towed.Swath().back().port.y, kLayback, 0.05);
    // The mosaic: seabed beside the newest 20 m of travel only without the layback, beside the
    // 20 m behind the start only with it.
    const auto at = [&](CMapSurvey& survey, double north) {
        const geo::GeoPoint p =
            maptest::Direct(kLatitude, kLongitude, north >= 0 ? 0 : 180, std::fabs(north));
        const MapPoint xy = survey.Projection()->Forward(maptest::Direct(p.latitude, p.longitude, 90, 15));
        return survey.Mosaic().Grid().At(xy.x, xy.y).has_value();
    };
    EXPECT_TRUE(at(onBoard, 35));
    EXPECT_FALSE(at(towed, 35));
    EXPECT_FALSE(at(onBoard, -15));
    EXPECT_TRUE(at(towed, -15));
    EXPECT_TRUE(at(onBoard, 10) && at(towed, 10));
    // Starting again keeps it.
    towed.Clear();
    EXPECT_DOUBLE_EQ(towed.Layback(), kLayback);
}

TEST(FixFeed, EachFixOnceAndAHistoryStartedAgainWhole) {
    geo::NavHistory history(8);
    CFixFeed feed;
    std::vector<double> taken;
    const auto take = [&](const geo::NavFix& fix) { taken.push_back(fix.time); };
    const auto add = [&](double t) { history.Add(geo::NavFix{t, kLatitude, kLongitude, 0, 10, 20}); };
    EXPECT_EQ(feed.Pull(history, take), 0u);
    add(1);
    add(2);
    EXPECT_EQ(feed.Pull(history, take), 2u);
    EXPECT_EQ(feed.Pull(history, take), 0u);
    add(3);
    EXPECT_EQ(feed.Pull(history, take), 1u);
    // The ring ran over while nobody pulled: the kept ones newer than the last taken.
    for (int t = 4; t <= 20; ++t) {
        add(t);
    }
    EXPECT_EQ(feed.Pull(history, take), 8u);
    // A recording played anew: its fixes are older than the last taken.
    add(5);
    EXPECT_EQ(feed.Pull(history, take), 1u);
    EXPECT_EQ(taken, (std::vector<double>{1, 2, 3, 13, 14, 15, 16, 17, 18, 19, 20, 5}));
}

} // namespace
