#include "sim/TargetTruth.h"

#include "SimTestSupport.h"
#include "geo/Geodesy.h"
#include "sim/SimulatedXtf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>

namespace {

using namespace vesksim;
using simtest::CTempDir;

constexpr double kDeg = 180.0 / std::numbers::pi;

struct Row {
    int id = 0;
    std::string kind;
    double latitude = 0, longitude = 0, height = 0, length = 0, width = 0;
};

std::vector<Row> ReadTruth(const std::filesystem::path& path, std::string* header) {
    std::ifstream in(path);
    std::vector<Row> rows;
    std::string line;
    std::getline(in, *header);
    while (std::getline(in, line)) {
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        Row r;
        fields >> r.id >> r.kind >> r.latitude >> r.longitude >> r.height >> r.length >> r.width;
        EXPECT_FALSE(fields.fail()) << line;
        rows.push_back(r);
    }
    return rows;
}

SurveyPlan PlanFor(std::uint64_t seed) {
    SurveyPlan plan;
    ChooseSurveyArea(CSeafloor(seed), plan);
    return plan;
}

geo::GeoPoint Geographic(const SurveyPlan& plan, double north, double east) {
    double lat = 0, lon = 0;
    LocalToGeographic(plan, north, east, lat, lon);
    return {lat * kDeg, lon * kDeg};
}

TEST(LocalToGeographic, HundredMetresOfTheSurveyAreHundredMetresOnTheEllipsoid) {
    SurveyPlan plan;
    plan.originLatitude = 59.0;
    plan.originLongitude = 10.5;
    const geo::GeoPoint origin = Geographic(plan, 0, 0);
    EXPECT_DOUBLE_EQ(origin.latitude, 59.0);
    EXPECT_DOUBLE_EQ(origin.longitude, 10.5);
    // Near the origin and a kilometre or more away from it, 100 m steps north, east and between.
    const double bases[][2] = {{0, 0}, {900, -700}, {-1200, 600}};
    const double steps[][2] = {{100, 0}, {0, 100}, {-70.7107, 70.7107}, {0, -100}};
    for (const auto& b : bases) {
        for (const auto& s : steps) {
            const geo::GeodesicLine line =
                geo::Inverse(Geographic(plan, b[0], b[1]), Geographic(plan, b[0] + s[0], b[1] + s[1]));
            EXPECT_NEAR(line.distance, std::hypot(s[0], s[1]), 0.04) << b[0] << "," << b[1] << " " << s[0];
            const double bearing = geo::NormalizeAzimuth(std::atan2(s[1], s[0]) * kDeg);
            EXPECT_NEAR(std::remainder(line.azimuth - bearing, 360.0), 0.0, 0.02) << b[0] << " " << s[0];
        }
    }
}

// Survey seconds at which the first line's vehicle has come `along` metres into it.
double TimeAlong(const CSurveyTrack& track, double along) {
    double lo = 0, hi = 600;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (track.DistanceAt(mid) < along ? lo : hi) = mid;
    }
    return lo;
}

TEST(TargetTruth, PlacedTargetsLieAbeamOfTheVehicleWhereItPassesThem) {
    CTempDir dir;
    SimulatedXtfOptions o;
    o.path = (dir.Path() / "s.xtf").string();
    o.targetsOut = (dir.Path() / "truth.csv").string();
    o.pings = 400; // 40 s: the wreck and the boulders are passed
    o.samples = 256;
    o.seed = 3;
    std::string why;
    ASSERT_TRUE(WriteSimulatedXtf(o, &why)) << why;
    std::string header;
    const std::vector<Row> rows = ReadTruth(o.targetsOut, &header);
    EXPECT_EQ(header, "id,kind,latitude,longitude,height,length,width");
    ASSERT_FALSE(rows.empty());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].id, static_cast<int>(k) + 1);
    }

    // The placed wreck 70 m into the line and 32 m to starboard, the two boulders 30 and 36 m in
    // and 22 and 31 m to port: where the vehicle's own position, as it reports it, puts them.
    const SurveyPlan plan = PlanFor(o.seed);
    const CSeafloor sea(o.seed, MakeLandmarks(plan));
    const CSurveyTrack track(sea, plan);
    struct Placed {
        const char* kind;
        double along, starboard, length, lowest, highest;
    };
    const Placed placed[] = {
        {"wreck", 70, 32, 42, 0.55 * 5.5, 1.35 * 5.5}, // its hull to the top of its mast
        {"boulder", 30, -22, 2.4, 1.3, 1.3},
        {"boulder", 36, -31, 1.6, 0.9, 0.9},
    };
    for (const Placed& p : placed) {
        const VehicleState v = track.At(TimeAlong(track, plan.startDistance + p.along));
        // Square to the line, its course (the heading swings a little about it).
        const double course = std::atan2(v.eastRate, v.northRate) * kDeg;
        const geo::GeoPoint expected =
            geo::Destination({v.latitude * kDeg, v.longitude * kDeg}, course + (p.starboard > 0 ? 90 : -90),
                             std::abs(p.starboard));
        const Row* found = nullptr;
        for (const Row& r : rows) {
            if (r.kind == p.kind && std::abs(r.length - p.length) < 1e-3) {
                found = &r;
            }
        }
        ASSERT_NE(found, nullptr) << p.kind << " " << p.length;
        EXPECT_LT(geo::Distance(expected, {found->latitude, found->longitude}), 0.05) << p.kind;
        EXPECT_GE(found->height, p.lowest - 1e-3) << p.kind;
        EXPECT_LE(found->height, p.highest + 1e-3) << p.kind;
    }
    // The wreck's debris, beside it.
    const Row& wreck =
        *std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.kind == "wreck"; });
    int debris = 0;
    for (const Row& r : rows) {
        if (r.kind == "debris") {
            EXPECT_LT(geo::Distance({wreck.latitude, wreck.longitude}, {r.latitude, r.longitude}), 35.0);
            EXPECT_LE(r.height, r.length);
            ++debris;
        }
    }
    EXPECT_GE(debris, 8);
}

TEST(TargetTruth, ListsEveryTargetOnceBeforeAPingCanSeeIt) {
    const std::uint64_t seed = 5;
    const SurveyPlan plan = PlanFor(seed);
    const CSeafloor sea(seed, MakeLandmarks(plan));
    const CSurveyTrack track(sea, plan);
    CTargetTruth truth(sea, track);
    std::vector<SeabedObject> visible;
    std::set<std::pair<double, double>> listed;
    double widest = 0;
    // Pings every half second; the range widens from 50 m to 120 m halfway.
    for (double t = 0; t < 300; t += 0.5) {
        const double range = t < 150 ? 50 : 120;
        widest = std::max(widest, range);
        truth.Advance(0, t, range);
        listed.clear();
        for (const TruthTarget& target : truth.Targets()) {
            listed.insert({target.latitude, target.longitude});
        }
        const VehicleState v = track.At(t);
        sea.ObjectsNear(v.north, v.east, v.north, v.east, range, visible);
        for (const SeabedObject& o : visible) {
            const geo::GeoPoint g = Geographic(plan, o.north, o.east);
            ASSERT_TRUE(listed.count({g.latitude, g.longitude}))
                << "t " << t << " " << o.north << " " << o.east;
        }
    }
    const std::vector<TruthTarget> all = truth.Targets();
    EXPECT_EQ(listed.size(), all.size()) << "a target listed twice";
    EXPECT_GT(all.size(), 50u);
    // Nothing far off the track it covered.
    for (const TruthTarget& target : all) {
        double nearest = 1e9;
        for (double t = 0; t < 300 + 2 * CTargetTruth::kLookahead; t += 0.5) {
            const VehicleState v = track.At(t);
            nearest = std::min(nearest, geo::Distance({v.latitude * kDeg, v.longitude * kDeg},
                                                      {target.latitude, target.longitude}));
        }
        EXPECT_LT(nearest, widest + 0.5 * std::hypot(target.length, target.width) + 2.0) << target.id;
    }
}

// A query finds an object by the cells within its margin and 40 m more (half the longest wreck):
// every object of a cell must lie within that of the cell, and all but a wreck's debris inside it.
TEST(TargetTruth, EveryObjectOfACellLiesWhereTheQueriesLookForIt) {
    const CSeafloor sea(9);
    std::vector<SeabedObject> objects;
    int debris = 0;
    for (std::int64_t cn = -3; cn <= 3; ++cn) {
        for (std::int64_t ce = -3; ce <= 3; ++ce) {
            objects.clear();
            sea.CellObjects(cn, ce, objects);
            const double n0 = static_cast<double>(cn) * CSeafloor::kCellSize;
            const double e0 = static_cast<double>(ce) * CSeafloor::kCellSize;
            for (const SeabedObject& o : objects) {
                const double slack = o.debris ? 40.0 - o.radius : 0.0;
                debris += o.debris;
                EXPECT_GE(o.north, n0 - slack);
                EXPECT_LE(o.north, n0 + CSeafloor::kCellSize + slack);
                EXPECT_GE(o.east, e0 - slack);
                EXPECT_LE(o.east, e0 + CSeafloor::kCellSize + slack);
            }
        }
    }
    EXPECT_GT(debris, 0) << "some cells hold a wreck";
}

TEST(TargetTruth, SimulatorAndXtfWriterListTheSameTargets) {
    CTempDir dir;
    SimOptions options = simtest::FastOptions(dir.Path(), 4);
    options.hfRange = 60;
    options.targetsOut = (dir.Path() / "live.csv").string();
    CPlcSimulator sim(options);
    std::string why;
    ASSERT_TRUE(sim.Start(&why)) << why;
    std::string header;
    // The side scans ping whether or not a console listens, and the file follows them.
    ASSERT_TRUE(simtest::WaitUntil([&] {
        const auto rows = ReadTruth(options.targetsOut, &header);
        return std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.kind == "wreck"; });
    }));
    sim.Stop();
    const std::vector<Row> live = ReadTruth(options.targetsOut, &header);
    EXPECT_EQ(header, "id,kind,latitude,longitude,height,length,width");

    SimulatedXtfOptions x;
    x.path = (dir.Path() / "s.xtf").string();
    x.targetsOut = (dir.Path() / "xtf.csv").string();
    x.pings = 50;
    x.samples = 64;
    x.seed = 4;
    ASSERT_TRUE(WriteSimulatedXtf(x, &why)) << why;
    const std::vector<Row> written = ReadTruth(x.targetsOut, &header);
    ASSERT_FALSE(written.empty());
    int same = 0;
    for (const Row& a : written) {
        for (const Row& b : live) {
            if (a.kind == b.kind && a.latitude == b.latitude && a.longitude == b.longitude &&
                a.height == b.height) {
                ++same;
            }
        }
    }
    // The XTF survey's range (60 m) and the simulator's widest (60 m) see the same start.
    EXPECT_EQ(same, static_cast<int>(written.size()));
}

TEST(TargetTruth, AFileThatCannotBeWrittenStopsBothTools) {
    CTempDir dir;
    const std::string bad = (dir.Path() / "no-such-folder" / "truth.csv").string();
    SimOptions options = simtest::FastOptions(dir.Path());
    options.targetsOut = bad;
    CPlcSimulator sim(options);
    std::string why;
    EXPECT_FALSE(sim.Start(&why));
    EXPECT_NE(why.find(bad), std::string::npos) << why;

    SimulatedXtfOptions x;
    x.path = (dir.Path() / "s.xtf").string();
    x.targetsOut = bad;
    why.clear();
    EXPECT_FALSE(WriteSimulatedXtf(x, &why));
    EXPECT_NE(why.find(bad), std::string::npos) << why;
}

// A survey the writer cannot fly or write is refused with the reason: a height at or below the
// seabed, or a swing that would take the vehicle there; a sample size, range, ping rate or file it
// cannot write, or a device that fills up. Heights above the seabed, however low, are flown.
TEST(TargetTruth, TheXtfSurveyWriterRefusesWhatItCannotWriteAndSaysWhy) {
    CTempDir dir;
    struct Case {
        double altitude, swing;
        std::uint16_t bytes;
        double range, rate;
        const char* folder; // of the file written, or a device
        const char* why;    // a word of the reason, or nullptr when it is written
    };
    for (const Case c : {
             Case{7, 2, 1, 60, 10, "", nullptr},
             Case{7, 0, 1, 60, 10, "", nullptr},
             Case{0.5, 0.2, 1, 60, 10, "", nullptr},
             Case{0, 0, 1, 60, 10, "", "altitude"},
             Case{-3, 1, 1, 60, 10, "", "altitude"},
             Case{5, 5, 1, 60, 10, "", "altitude"},
             Case{5, 6, 1, 60, 10, "", "altitude"},
             Case{5, -1, 1, 60, 10, "", "altitude"},
             Case{7, 2, 3, 60, 10, "", "bytes"},
             Case{7, 2, 1, 0, 10, "", "range"},
             Case{7, 2, 1, 60, 10, "no-such-folder/", "cannot create"},
             Case{7, 2, 1, 60, 0, "", "rate"},
             Case{7, 2, 1, 60, 10, "/dev/full", "failed"},
         }) {
        SCOPED_TRACE(testing::Message() << c.altitude << " +- " << c.swing << ", " << c.bytes << " bytes, "
                                        << c.range << " m, " << c.rate << " Hz, " << c.folder);
        if (c.folder[0] == '/' && !std::filesystem::exists(c.folder))
            continue; // no such device here
        SimulatedXtfOptions x;
        x.path = c.folder[0] == '/' ? c.folder : (dir.Path() / (std::string(c.folder) + "s.xtf")).string();
        x.pings = 3;
        x.samples = 64;
        x.altitude = c.altitude;
        x.altitudeSwing = c.swing;
        x.bytesPerSample = c.bytes;
        x.range = c.range;
        x.pingRate = c.rate;
        std::string why;
        EXPECT_EQ(WriteSimulatedXtf(x, &why), c.why == nullptr);
        if (c.why != nullptr)
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        else
            EXPECT_EQ(why, "");
    }
}

} // namespace
