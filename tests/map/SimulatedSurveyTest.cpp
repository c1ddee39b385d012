#include "map/MapSurvey.h"

#include "MapTestSupport.h"
#include "SimulatedSideScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr std::uint64_t kSeed = 1;

TEST(SimulatedSurvey, TheCoveredShareOfASweptSquareAndOfAnUnsweptOne) {
    const maptest::SimulatedSideScan sim(kSeed, 60);
    CMapSurvey survey(0.5);
    constexpr double range = 60;
    constexpr std::uint32_t samples = 600;
    const auto line = maptest::Flat(samples, 100);
    for (int k = 0; k <= 600; ++k) { // a minute at 10 pings a second
        const double t = k * 0.1;
        geo::LineFacts facts;
        facts.time = 1.8e9 + t;
        facts.range = range;
        facts.samplesPerSide = samples;
        facts.nav = sim.Fix(t);
        survey.AddFix(*facts.nav);
        ASSERT_TRUE(survey.AddLine(facts, line.data()));
    }
    // A 30 m square around the nadir half-way (the swath is about 110 m wide, the run 120 m long),
    // and one 400 m abeam of it.
    const geo::NavFix middle = sim.Fix(30);
    const MapPoint c = survey.Projection()->Forward({middle.latitude, middle.longitude});
    const geo::GeoPoint away = maptest::Direct(middle.latitude, middle.longitude, middle.heading + 90, 400);
    const MapPoint a = survey.Projection()->Forward(away);
    const auto square = [](MapPoint m, double half) {
        return std::vector<MapPoint>{{m.x - half, m.y - half},
                                     {m.x + half, m.y - half},
                                     {m.x + half, m.y + half},
                                     {m.x - half, m.y + half}};
    };
    survey.SetSurveyArea(square(c, 15));
    EXPECT_GT(survey.CoveredShare(), 0.95);
    survey.SetSurveyArea(square(a, 15));
    EXPECT_EQ(survey.CoveredShare(), 0.0);
    // Without an area, the track's bounding box: the swath reaches past it on both sides.
    survey.SetSurveyArea({});
    EXPECT_GT(survey.CoveredShare(), 0.95);
    EXPECT_EQ(survey.LeftOut(), 0u);
}

} // namespace

namespace {

struct Truth {
    int id;
    std::string kind;
    geo::GeoPoint p;
    double height, length, width;
};

std::vector<Truth> ReadTruth(const std::string& path) {
    std::vector<Truth> targets;
    std::ifstream in(path);
    std::string row;
    std::getline(in, row); // the header
    while (std::getline(in, row)) {
        std::stringstream fields(row);
        std::string f[7];
        for (auto& x : f) {
            std::getline(fields, x, ',');
        }
        targets.push_back({std::stoi(f[0]),
                           f[1],
                           {std::stod(f[2]), std::stod(f[3])},
                           std::stod(f[4]),
                           std::stod(f[5]),
                           std::stod(f[6])});
    }
    return targets;
}

TEST(SimulatedSurvey, TargetsAppearInTheMosaicAtTheirTruePlaces) {
    constexpr double range = 60;
    maptest::SimulatedSideScan sim(kSeed, range);
    const std::string truthPath =
        (std::filesystem::temp_directory_path() / ("vesk_map_truth_" + std::to_string(::getpid()) + ".csv"))
            .string();
    std::string why;
    ASSERT_TRUE(sim.WriteTruth(truthPath, &why)) << why;
    CMapSurvey survey(0.25);
    const double seconds = 90, rate = 10;
    for (int i = 0; i < seconds * rate; ++i) {
        const geo::LineFacts facts = sim.Ping(i, i / rate);
        survey.AddLine(facts, sim.Line());
    }
    const auto targets = ReadTruth(truthPath);
    std::filesystem::remove(truthPath);
    ASSERT_FALSE(targets.empty());
    CMosaicGrid& grid = survey.Mosaic().Grid();
    const double cell = grid.CellSize();
    // The mean echo over a square of 3 x 3 cells: speckle alone rarely lights a whole square.
    const auto smoothed = [&](std::int64_t i, std::int64_t j) {
        int sum = 0, count = 0;
        for (int dj = -1; dj <= 1; ++dj) {
            for (int di = -1; di <= 1; ++di) {
                if (const auto v = grid.AtCell(i + di, j + dj)) {
                    sum += *v;
                    ++count;
                }
            }
        }
        return count == 9 ? sum / 9.0 : -1.0;
    };
    std::vector<double> errors;
    for (const Truth& target : targets) {
        const MapPoint at = survey.Projection()->Forward(target.p);
        // Boulders that stand out from the seabed, away from the swath's edges.
        const TrackPoint* nearest = nullptr;
        double abeam = 1e300;
        for (const TrackPoint& p : survey.Track().Points()) {
            const double d = std::hypot(p.xy.x - at.x, p.xy.y - at.y);
            if (d < abeam) {
                abeam = d;
                nearest = &p;
            }
        }
        if (target.kind != "boulder" || target.length < 1.5 || !nearest || abeam < 0.1 * range ||
            abeam > 0.8 * range) {
            continue;
        }
        // Across the track a boulder is a bright face towards the sonar and a dark shadow behind
        // it; it stands where the one turns into the other: the strongest fall from bright to dark
        // going outwards within 5 m of where it should be, taken at the middle of its strongest
        // stretch along the track.
        const double ux = (at.x - nearest->xy.x) / abeam, uy = (at.y - nearest->xy.y) / abeam;
        const double d = 0.75;
        const std::int64_t ci = grid.CellOf(at.x), cj = grid.CellOf(at.y);
        const int reach = static_cast<int>(5.0 / cell);
        std::vector<std::pair<double, MapPoint>> edges;
        double best = -1e9;
        for (int dj = -reach; dj <= reach; ++dj) {
            for (int di = -reach; di <= reach; ++di) {
                const MapPoint p{(ci + di + 0.5) * cell, (cj + dj + 0.5) * cell};
                const double inner = smoothed(grid.CellOf(p.x - ux * d), grid.CellOf(p.y - uy * d));
                const double outer = smoothed(grid.CellOf(p.x + ux * d), grid.CellOf(p.y + uy * d));
                if (inner >= 0 && outer >= 0) {
                    edges.emplace_back(inner - outer, p);
                    best = std::max(best, inner - outer);
                }
            }
        }
        MapPoint peak{};
        for (const auto& [contrast, p] : edges) {
            if (contrast == best) {
                peak = p;
            }
        }
        MapPoint middle{};
        double weight = 0;
        for (const auto& [contrast, p] : edges) {
            if (contrast >= 0.8 * best && std::hypot(p.x - peak.x, p.y - peak.y) <= target.length / 2) {
                middle.x += p.x * contrast;
                middle.y += p.y * contrast;
                weight += contrast;
            }
        }
        ASSERT_GT(weight, 0) << "target " << target.id;
        middle.x /= weight;
        middle.y /= weight;
        const double error = std::hypot(middle.x - at.x, middle.y - at.y);
        RecordProperty("target" + std::to_string(target.id) + "_error_m", std::to_string(error));
        std::printf("boulder %d, %.1f m abeam: %.2f m from its true place\n", target.id, abeam, error);
        errors.push_back(error);
    }
    // The mosaic's geometry itself is checked to the centimetre against the geodesic elsewhere;
    // here the finding of a boulder in the picture adds its own spread (its crest shows a little
    // beyond its middle when it is tall), so the typical error is held to the sonar's tolerance
    // and the worst to half as much again.
    ASSERT_GE(errors.size(), 5u);
    std::sort(errors.begin(), errors.end());
    const double tolerance = std::max(1.0, 0.01 * range);
    EXPECT_LE(errors[errors.size() / 2], tolerance);
    EXPECT_LE(errors.back(), 1.5 * tolerance);
    RecordProperty("median_error_m", std::to_string(errors[errors.size() / 2]));
    RecordProperty("worst_error_m", std::to_string(errors.back()));
}

} // namespace
