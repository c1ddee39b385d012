// The side-scan imagery as a surveyor reads it, by its statistics: speckle, shadows, the first
// bottom return and the nadir gap, the fade with range, the water column.

#include "sim/Payloads.h"
#include "sim/SonarModels.h"
#include "sim/SurveyTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace vesksim;

constexpr double kMetresPerNs = 750e-9;

// One side of a ping, from nadir outward.
std::vector<double> SideSamples(const std::vector<std::uint8_t>& payload, std::uint32_t n, int side) {
    const std::size_t base = side == 0 ? 96 : 160 + 2 * std::size_t{n};
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = Get<std::uint16_t>(payload.data(), base + 2 * i);
    }
    return out;
}

double Mean(const std::vector<double>& v, std::size_t from, std::size_t to) {
    to = std::min(to, v.size());
    return std::accumulate(v.begin() + from, v.begin() + to, 0.0) / static_cast<double>(to - from);
}

double StdOverMean(const std::vector<double>& v, std::size_t from, std::size_t to) {
    const double m = Mean(v, from, to);
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += (v[i] - m) * (v[i] - m);
    }
    return std::sqrt(sum / static_cast<double>(to - from)) / m;
}

// Correlation of a stretch with itself shifted by lag samples.
double Correlation(const std::vector<double>& v, std::size_t from, std::size_t to, std::size_t lag) {
    const double m = Mean(v, from, to);
    double cross = 0;
    double var = 0;
    for (std::size_t i = from; i < to; ++i) {
        var += (v[i] - m) * (v[i] - m);
        if (i + lag < to) {
            cross += (v[i] - m) * (v[i + lag] - m);
        }
    }
    return cross / var * static_cast<double>(to - from) / static_cast<double>(to - from - lag);
}

struct Frequency {
    const char* name;
    SideScanSpec (*spec)();
    double range;
    double pulse; // metres of range the sonar's first pulse spans
};
const Frequency kHigh{"HighFrequency", HighFrequencySpec, 100, 0.025};
const Frequency kLow{"LowFrequency", LowFrequencySpec, 150, 0.06};

// A side scan at a frequency's range, and the slant metres between its samples.
struct SideScan {
    SideScan(const CSeafloor& sea, const CSurveyTrack& track, std::uint64_t seed, const Frequency& f)
        : model(sea, track, seed, f.spec(), 0) {
        model.SetRange(f.range);
        n = model.Samples();
        dr = model.IntervalNs() * kMetresPerNs;
    }
    // One ping's port and starboard samples.
    std::array<std::vector<double>, 2> Ping(std::uint64_t ping, const VehicleState& v) {
        payload.resize(model.PayloadSize());
        model.Ping(ping, v, payload.data());
        return {SideSamples(payload, n, 0), SideSamples(payload, n, 1)};
    }

    CSideScanModel model;
    std::uint32_t n = 0;
    double dr = 0;
    std::vector<std::uint8_t> payload;
};

// A flat, featureless sand with only the placed features on it.
class PlainSeabed : public ::testing::Test {
protected:
    PlainSeabed() : sea_(21, {}, SeabedStyle::Plain), track_(sea_) {}

    CSeafloor sea_;
    CSurveyTrack track_;
};

TEST_F(PlainSeabed, SpeckleIsRayleighLikeAndCorrelatedOverThePulse) {
    double lagTwo[2] = {};
    int f = 0;
    for (const Frequency& freq : {kHigh, kLow}) {
        SCOPED_TRACE(freq.name);
        SideScan sonar(sea_, track_, 21, freq);
        const double dr = sonar.dr;
        // Two metres of range at mid-range: the mean barely changes over it.
        const auto from = static_cast<std::size_t>(0.45 * freq.range / dr);
        const auto to = from + static_cast<std::size_t>(2.0 / dr);
        const auto pulse = static_cast<std::size_t>(std::lround(freq.pulse / dr));
        double ratio = 0, near = 0, far = 0;
        int count = 0;
        for (int k = 0; k < 30; ++k) {
            const auto sides = sonar.Ping(static_cast<std::uint64_t>(k), track_.At(2.0 + 0.7 * k));
            for (const auto& s : sides) {
                ratio += StdOverMean(s, from, to);
                near += Correlation(s, from, to, std::max<std::size_t>(pulse / 2, 1));
                far += Correlation(s, from, to, 3 * pulse);
                ++count;
            }
            lagTwo[f] += Correlation(sides[1], from, to, 2) / 30;
        }
        EXPECT_GT(ratio / count, 0.35);
        EXPECT_LT(ratio / count, 0.55);
        EXPECT_GT(near / count, 0.3) << "neighbours within a pulse length are alike";
        EXPECT_LT(std::abs(far / count), 0.15) << "samples three pulse lengths apart are not";
        ++f;
    }
    EXPECT_GT(lagTwo[1], lagTwo[0] + 0.1) << "the low frequency's grain is coarser";
}

TEST_F(PlainSeabed, FirstReturnRisesOverSeveralSamplesAtTheAltitude) {
    for (const Frequency& freq : {kHigh, kLow}) {
        SCOPED_TRACE(freq.name);
        SideScan sonar(sea_, track_, 21, freq);
        const double dr = sonar.dr;
        // The mean over pings of the samples around each ping's altitude.
        constexpr int kBefore = 60, kAfter = 200;
        std::vector<double> profile(kBefore + kAfter, 0.0);
        double seabed = 0;
        for (int k = 0; k < 40; ++k) {
            const VehicleState v = track_.At(3.0 + 0.5 * k);
            const auto at = static_cast<int>(std::lround(v.altitude / dr));
            for (const auto& s : sonar.Ping(static_cast<std::uint64_t>(k), v)) {
                for (int d = -kBefore; d < kAfter; ++d) {
                    profile[static_cast<std::size_t>(d + kBefore)] +=
                        s[static_cast<std::size_t>(at + d)] / 80;
                }
                const auto mid = static_cast<std::size_t>(0.5 * freq.range / dr);
                seabed += Mean(s, mid, mid + 200) / 80;
            }
        }
        const double peak = *std::max_element(profile.begin(), profile.end());
        const auto firstAbove = [&](double level) {
            return static_cast<int>(
                       std::find_if(profile.begin(), profile.end(), [&](double x) { return x > level; }) -
                       profile.begin()) -
                   kBefore;
        };
        const int start = firstAbove(0.1 * peak);
        const int end = firstAbove(0.9 * peak);
        EXPECT_NEAR(start * dr, 0.0, 0.1) << "the echo starts at the altitude";
        EXPECT_GE(end - start, 3) << "from a tenth to nine tenths of its peak, not in one sample";
        EXPECT_GT(peak, 1.3 * seabed) << "the first return is brighter than the mid-range";
    }
}

// A moving mean over `width` samples, centred.
std::vector<double> Smoothed(const std::vector<double>& v, std::size_t width) {
    std::vector<double> out(v.size(), 0.0);
    double sum = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        sum += v[i];
        if (i >= width) {
            sum -= v[i - width];
        }
        if (i + 1 >= width) {
            out[i + 1 - width / 2 - 1] = sum / static_cast<double>(width);
        }
    }
    return out;
}

TEST(SideScanFirstReturn, BuildsUpOverAFewPercentOfThePingAndVariesWithTheGroundBelow) {
    SurveyPlan plan;
    ChooseSurveyArea(CSeafloor(11), plan);
    const CSeafloor sea(11, MakeLandmarks(plan));
    const CSurveyTrack track(sea, plan);
    SideScan sonar(sea, track, 11, kHigh);
    const double dr = sonar.dr;
    std::vector<double> widths; // percent of the ping, from 40 % to 90 % of the first return's peak
    for (int k = 0; k < 60; ++k) {
        const VehicleState v = track.At(10.0 + 3.0 * k);
        const auto s =
            Smoothed(sonar.Ping(static_cast<std::uint64_t>(k), v)[1], static_cast<std::size_t>(0.3 / dr));
        const auto at = static_cast<std::size_t>(v.altitude / dr);
        const auto end = at + static_cast<std::size_t>(0.6 * v.altitude / dr);
        const double peak = *std::max_element(s.begin() + at, s.begin() + end);
        std::size_t low = at - static_cast<std::size_t>(0.5 / dr);
        while (s[low] < 0.4 * peak) {
            ++low;
        }
        std::size_t high = low;
        while (s[high] < 0.9 * peak) {
            ++high;
        }
        widths.push_back(100.0 * static_cast<double>(high - low) / sonar.n);
    }
    std::sort(widths.begin(), widths.end());
    const double median = widths[widths.size() / 2];
    EXPECT_GT(median, 0.8) << "not a sharp edge";
    EXPECT_LT(median, 5.0) << "a few percent of the ping";
    EXPECT_GT(widths[widths.size() * 9 / 10], 1.6 * widths[widths.size() / 10])
        << "and not the same on every ping";
}

TEST_F(PlainSeabed, SecondBottomReturnAndRingingNearNadir) {
    SideScan sonar(sea_, track_, 21, kHigh);
    const double dr = sonar.dr;
    const auto samples = [dr](double metres) {
        return static_cast<std::ptrdiff_t>(std::lround(metres / dr));
    };
    double second = 0, before = 0, after = 0;
    constexpr double kSpan = 3.0; // metres past the first return
    std::vector<double> nadir(static_cast<std::size_t>(samples(kSpan)), 0.0);
    std::vector<double> mid(nadir.size(), 0.0);
    for (int k = 0; k < 80; ++k) {
        const VehicleState v = track_.At(2.0 + 0.5 * k);
        const double h = v.altitude;
        for (const auto& s : sonar.Ping(static_cast<std::uint64_t>(k), v)) {
            const auto mean = [&](double from, double to) {
                return Mean(s, static_cast<std::size_t>(from / dr), static_cast<std::size_t>(to / dr));
            };
            second += mean(2 * h, 2 * h + 0.4);
            before += mean(2 * h - 2.5, 2 * h - 1.5);
            after += mean(2 * h + 3.0, 2 * h + 4.0);
            const auto a = samples(h);
            const auto m = samples(0.5 * 100);
            for (std::size_t i = 0; i < nadir.size(); ++i) {
                nadir[i] += s[static_cast<std::size_t>(a) + i];
                mid[i] += s[static_cast<std::size_t>(m) + i];
            }
        }
    }
    EXPECT_GT(second, 1.15 * std::max(before, after)) << "the seabed's echo again at twice the altitude";
    EXPECT_LT(second, 2.5 * std::max(before, after)) << "weaker than the first";

    // Ringing: what is left of the mean profile past the first return once its slow trend is
    // taken out swings with a period of some decimetres, unlike the seabed's speckle at mid-range.
    const auto ringing = [&](const std::vector<double>& profile, double& atPeriod, double& atHalf) {
        const auto trend = Smoothed(profile, static_cast<std::size_t>(samples(0.45)));
        std::vector<double> d;
        for (auto i = samples(0.5); i < samples(kSpan - 0.5); ++i) {
            d.push_back(profile[static_cast<std::size_t>(i)] - trend[static_cast<std::size_t>(i)]);
        }
        double best = -1, worst = 1;
        for (auto lag = samples(0.1); lag < samples(0.8); ++lag) {
            double c = 0, e = 0;
            for (std::size_t i = 0; i + static_cast<std::size_t>(lag) < d.size(); ++i) {
                c += d[i] * d[i + static_cast<std::size_t>(lag)];
                e += d[i] * d[i];
            }
            best = std::max(best, c / e);
            worst = std::min(worst, c / e);
        }
        atPeriod = best;
        atHalf = worst;
    };
    double peak = 0, trough = 0;
    ringing(nadir, peak, trough);
    EXPECT_GT(peak, 0.5);
    EXPECT_LT(trough, -0.5);
    ringing(mid, peak, trough);
    EXPECT_LT(peak, 0.3) << "no ringing at mid-range";
}

TEST_F(PlainSeabed, TransmitPulseVariesFromPingToPing) {
    SideScan sonar(sea_, track_, 21, kHigh);
    // How far the transmit pulse rings down before it falls to twice the seabed's level: the
    // receiver compresses its peak, so its strength and length show in that distance.
    std::vector<double> ringDown;
    for (int k = 0; k < 60; ++k) {
        const auto raw = sonar.Ping(static_cast<std::uint64_t>(k), track_.At(2.0 + 0.2 * k))[1];
        const double seabed = Mean(raw, sonar.n / 2, sonar.n / 2 + 400);
        const auto s = Smoothed(raw, 4);
        std::size_t i = 2;
        while (s[i] > 2 * seabed) {
            ++i;
        }
        ringDown.push_back(static_cast<double>(i));
    }
    EXPECT_GT(StdOverMean(ringDown, 0, ringDown.size()), 0.1);
    EXPECT_LT(*std::max_element(ringDown.begin(), ringDown.end()) * sonar.dr, 1.0)
        << "a short ring-down still";
}

TEST_F(PlainSeabed, FarRangeFadesToBetweenHalfAndFourFifthsOfMidRange) {
    for (const Frequency& freq : {kHigh, kLow}) {
        SCOPED_TRACE(freq.name);
        SideScan sonar(sea_, track_, 21, freq);
        const std::uint32_t n = sonar.n;
        double mid = 0, far = 0;
        for (int k = 0; k < 20; ++k) {
            for (const auto& s : sonar.Ping(static_cast<std::uint64_t>(k), track_.At(2.0 + k))) {
                mid += Mean(s, n * 45 / 100, n * 55 / 100);
                far += Mean(s, n * 88 / 100, n * 98 / 100);
            }
        }
        EXPECT_GT(far / mid, 0.5);
        EXPECT_LT(far / mid, 0.8);
    }
}

TEST_F(PlainSeabed, WaterColumnIsFaintWithTheTransmitPulseFirstAndASurfaceReturn) {
    SideScan sonar(sea_, track_, 21, kHigh);
    const double dr = sonar.dr;
    const auto at = [dr](double metres) { return static_cast<std::size_t>(metres / dr); };
    double transmit = 0, water = 0, seabed = 0, surface = 0, aside = 0;
    std::vector<double> waterSamples;
    for (int k = 0; k < 40; ++k) {
        const VehicleState v = track_.At(2.0 + 0.5 * k);
        ASSERT_LT(v.depth + 6, 100.0) << "the surface lies within the range";
        ASSERT_GT(v.depth, v.altitude + 6) << "and beyond the first return";
        const auto s = sonar.Ping(static_cast<std::uint64_t>(k), v)[1];
        transmit += Mean(s, 0, at(0.1));
        water += Mean(s, at(1.0), at(v.altitude - 1.0));
        waterSamples.insert(waterSamples.end(), s.begin() + at(1.0), s.begin() + at(v.altitude - 1.0));
        seabed += Mean(s, at(v.altitude + 5), at(v.altitude + 10));
        surface += Mean(s, at(v.depth - 0.1), at(v.depth + 0.3));
        aside +=
            0.5 * (Mean(s, at(v.depth - 4), at(v.depth - 2)) + Mean(s, at(v.depth + 3), at(v.depth + 5)));
    }
    EXPECT_GT(transmit, 2 * seabed) << "the transmit pulse is bright";
    EXPECT_LT(water, 0.08 * seabed) << "the water column is dark";
    std::sort(waterSamples.begin(), waterSamples.end());
    EXPECT_GT(waterSamples[waterSamples.size() / 2], 0) << "but not empty";
    EXPECT_GT(surface, 1.1 * aside) << "the sea surface shows at the vehicle's depth";
    EXPECT_LT(surface, 2.0 * aside) << "faintly";
}

// A boulder on plain sand `distance` metres to starboard of the vehicle at 5 s.
Landmarks BoulderToStarboard(double distance, double radius, double height) {
    const CSeafloor probeSea(21, {}, SeabedStyle::Plain);
    const VehicleState probe = CSurveyTrack(probeSea).At(5.0);
    const double dir = (probe.heading + 90.0) * std::numbers::pi / 180.0;
    Landmarks lm;
    SeabedObject rock;
    rock.kind = SeabedObject::Boulder;
    rock.length = rock.width = 2 * radius;
    rock.height = height;
    rock.north = probe.north + distance * std::cos(dir);
    rock.east = probe.east + distance * std::sin(dir);
    lm.objects.push_back(rock);
    return lm;
}

// A boulder to starboard of the ping at 5 s, on plain sand: both side scans see the same
// boulder and the same shadow.
struct ShadowCase {
    const char* name;
    const Frequency* frequency;
    double distance; // metres to starboard, ground range of its top
    double height;
};

class ShadowTest : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(ShadowTest, ShadowIsDarkNotEmptyAndAsLongAsTheGeometry) {
    const ShadowCase& c = GetParam();
    constexpr double kRadius = 1.5;
    const CSeafloor sea(21, BoulderToStarboard(c.distance, kRadius, c.height), SeabedStyle::Plain);
    const CSurveyTrack track(sea);
    const VehicleState v = track.At(5.0);
    SideScan sonar(sea, track, 21, *c.frequency);
    const auto s = sonar.Ping(0, v)[1];
    const double dr = sonar.dr;
    const double h = v.altitude;
    const auto at = [&](double ground) { return static_cast<std::size_t>(std::hypot(ground, h) / dr); };

    // The line of sight over the top meets the seabed again at d h / (h - H).
    const double end = c.distance * h / (h - c.height);
    const double seabed = Mean(s, at(c.distance - 10), at(c.distance - 4));
    // The face turned to the sonar answers from its foot to its top, the top at its own slant
    // range, nearer than the seabed below it.
    const double highlight = Mean(s, at(c.distance - kRadius),
                                  static_cast<std::size_t>(std::hypot(c.distance, h - c.height) / dr));
    const auto from = at(c.distance + kRadius + 0.3);
    const auto to = at(end - 0.8);
    ASSERT_GT(to, from + 50);
    const double shadow = Mean(s, from, to);
    EXPECT_GT(highlight, 1.2 * seabed) << "the face turned to the sonar is bright (and near the ceiling)";
    EXPECT_GT(shadow, 0.01 * seabed) << "not empty";
    EXPECT_LT(shadow, 0.15 * seabed) << "but dark";
    EXPECT_GT(StdOverMean(s, from, to), 0.2) << "and not one flat value";
    // In the console's default grey picture (bits 4 to 11 of a sample) a shadow is a dark,
    // noisy grey, not flat black.
    EXPECT_GT(shadow / 16, 8.0);
    EXPECT_GT(StdOverMean(s, from, to) * shadow / 16, 3.0);

    // Where the seabed comes back: the first half metre beyond the top whose mean is half the
    // seabed's again.
    const auto window = static_cast<std::size_t>(0.5 / dr);
    std::size_t back = from;
    while (back + window < s.size() && Mean(s, back, back + window) < 0.5 * seabed) {
        back += window / 4;
    }
    const double measured = std::sqrt(std::pow((back + window / 2) * dr, 2) - h * h);
    EXPECT_NEAR(measured - c.distance, end - c.distance, 0.15 * (end - c.distance) + 0.3);
}

INSTANTIATE_TEST_SUITE_P(Boulders, ShadowTest,
                         ::testing::Values(ShadowCase{"HighNear2m", &kHigh, 30, 2},
                                           ShadowCase{"HighNear3m", &kHigh, 30, 3},
                                           ShadowCase{"HighFar2m", &kHigh, 45, 2},
                                           ShadowCase{"LowNear3m", &kLow, 30, 3},
                                           ShadowCase{"LowFar2m", &kLow, 45, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sonar looks along the vehicle's heading, not along its course: a boulder shows on the ping
// whose beam, square to the heading the navigation reports, points at it.
TEST(SideScanYaw, ATargetShowsWhereTheHeadingPointsTheBeam) {
    constexpr double kDistance = 50;
    const CSeafloor probeSea(21, {}, SeabedStyle::Plain);
    const CSurveyTrack probe(probeSea);
    // A moment on the first line when the vehicle points well off its course.
    double when = 0, widest = 0;
    for (double t = 5; t < 300; t += 0.5) {
        const VehicleState a = probe.At(t);
        const double off =
            std::remainder(a.heading - std::atan2(a.eastRate, a.northRate) * 180 / std::numbers::pi, 360.0);
        if (std::abs(off) > widest) {
            widest = std::abs(off);
            when = t;
        }
    }
    ASSERT_GT(widest, 2.0);
    const VehicleState at = probe.At(when);
    const double course = std::atan2(at.eastRate, at.northRate);
    Landmarks lm;
    SeabedObject rock;
    rock.length = rock.width = 1.0;
    rock.height = 0.8;
    rock.north = at.north + kDistance * std::cos(course + std::numbers::pi / 2);
    rock.east = at.east + kDistance * std::sin(course + std::numbers::pi / 2);
    lm.objects.push_back(rock);
    const CSeafloor sea(21, lm, SeabedStyle::Plain);
    const CSurveyTrack track(sea);
    SideScan sonar(sea, track, 21, kHigh);

    double brightest = -1, seen = 0, pointed = 0, pointedBest = 1e9;
    for (double t = when - 3; t <= when + 3; t += 0.04) {
        const VehicleState v = track.At(t);
        const auto s = sonar.Ping(static_cast<std::uint64_t>(std::lround(t * 100)), v)[1];
        const double slant = std::hypot(kDistance, v.altitude);
        const double level = Mean(s, static_cast<std::size_t>((slant - 1.0) / sonar.dr),
                                  static_cast<std::size_t>((slant + 0.5) / sonar.dr));
        if (level > brightest) {
            brightest = level;
            seen = t;
        }
        // How far the beam square to the reported heading misses the boulder.
        const double beam = (v.heading + 90) * std::numbers::pi / 180;
        const double miss =
            std::abs(-(rock.north - v.north) * std::sin(beam) + (rock.east - v.east) * std::cos(beam));
        if (miss < pointedBest) {
            pointedBest = miss;
            pointed = t;
        }
    }
    EXPECT_NEAR(seen, pointed, 0.25) << "where the heading points the beam";
    EXPECT_GT(std::abs(seen - when), 0.5) << "not where the course is square to it";
}

// The placed wreck as the survey passes it: where the ping meets its hull the echo is uneven,
// plates and frames and holes, and mostly below the receiver's ceiling.
TEST(SideScanWreck, HighlightHasStructureAndDoesNotSaturate) {
    SurveyPlan plan;
    ChooseSurveyArea(CSeafloor(3), plan);
    const CSeafloor sea(3, MakeLandmarks(plan));
    const CSurveyTrack track(sea, plan);
    const SeabedObject placed = MakeLandmarks(plan).objects[0];
    std::vector<SeabedObject> near;
    sea.ObjectsNear(placed.north, placed.east, placed.north, placed.east, 1.0, near);
    const auto found = std::find_if(near.begin(), near.end(),
                                    [](const SeabedObject& o) { return o.kind == SeabedObject::Wreck; });
    ASSERT_NE(found, near.end());
    const SeabedObject wreck = *found;
    SideScan sonar(sea, track, 3, kHigh);
    std::vector<double> hull;
    for (int k = 0; k < 400; ++k) {
        const VehicleState v = track.At(20.0 + 0.1 * k);
        const auto s = sonar.Ping(static_cast<std::uint64_t>(k), v)[1];
        const double beam = (v.heading + 90) * std::numbers::pi / 180;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const double r = (i + 0.5) * sonar.dr;
            if (r <= v.altitude) {
                continue;
            }
            const double y = std::sqrt(r * r - v.altitude * v.altitude);
            if (CSeafloor::HeightOf(wreck, v.north + y * std::cos(beam), v.east + y * std::sin(beam)) > 0.5) {
                hull.push_back(s[i]);
            }
        }
    }
    ASSERT_GT(hull.size(), 5000u);
    std::sort(hull.begin(), hull.end());
    const double saturated =
        static_cast<double>(hull.end() - std::lower_bound(hull.begin(), hull.end(), 3900.0)) / hull.size();
    EXPECT_LT(saturated, 0.15) << "mostly below the ceiling";
    EXPECT_GT(hull[hull.size() * 9 / 10], 4 * hull[hull.size() / 10]) << "bright plates and dark gaps";
}

TEST(SideScanNadir, GapFollowsTheAltitudeOfTheNavigationRecords) {
    SurveyPlan plan;
    ChooseSurveyArea(CSeafloor(11), plan);
    const CSeafloor sea(11, MakeLandmarks(plan));
    const CSurveyTrack track(sea, plan);
    for (const Frequency& freq : {kHigh, kLow}) {
        SideScan sonar(sea, track, 11, freq);
        const std::uint32_t n = sonar.n;
        const double dr = sonar.dr;
        // The vehicle as it flies, and held at other altitudes over the same spots.
        for (int k = 0; k < 24; ++k) {
            VehicleState v = track.At(4.0 + 6.0 * k);
            const double altitudes[] = {v.altitude, 6.0, 25.0};
            const double wanted = altitudes[k % 3];
            v.depth += v.altitude - wanted;
            v.altitude = wanted;
            std::vector<std::uint8_t> nav(navigation::kPayloadSize);
            const std::uint8_t time[10] = {};
            FillNavigation(v, time, nav.data());
            const double altitude = Get<double>(nav.data(), navigation::kAltitude);
            const auto sides = sonar.Ping(static_cast<std::uint64_t>(k), v);
            for (int side = 0; side < 2; ++side) {
                SCOPED_TRACE(std::string(freq.name) + " side " + std::to_string(side) + " altitude " +
                             std::to_string(altitude));
                const auto& s = sides[static_cast<std::size_t>(side)];
                // The gap ends where the echo, over a few samples (their median, which a fish
                // does not move), first reaches a fifth of the seabed's typical level and stands
                // well above the water just past the transmit pulse.
                const auto from = static_cast<std::size_t>(1.0 / dr);
                std::vector<double> sorted(s.begin() + from, s.end());
                std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
                const double water = Mean(s, from, 2 * from);
                const double threshold = std::max(0.2 * sorted[sorted.size() / 2], 4 * water);
                std::size_t i = from;
                const auto median = [&](std::size_t at) {
                    double few[8];
                    std::copy(s.begin() + at, s.begin() + at + 8, few);
                    std::nth_element(few, few + 4, few + 8);
                    return few[4];
                };
                while (i + 8 < n && median(i) < threshold) {
                    ++i;
                }
                // The first return's leading edge spreads over about a pulse, a little more from
                // higher up.
                EXPECT_NEAR(i * dr, altitude, 0.08 + 0.01 * altitude);
            }
        }
    }
}

} // namespace

// The shadow in slant range as the echo-shadow height rests on it: the sound that grazes a
// boulder comes back from the grazing point itself, nearer than the seabed below it, and the
// shadow runs from there to where that line of sight meets the seabed. A boulder is a dome (half
// an ellipsoid), so the grazing point lies where the dome's slope is the line of sight's.
struct SlantShadowCase {
    const char* name;
    double distance; // metres to starboard of the boulder's middle
    double radius;
    double height;
};

class SlantShadowTest : public ::testing::TestWithParam<SlantShadowCase> {};

TEST_P(SlantShadowTest, RunsFromTheGrazingPointsSlantRangeToTheSeabedsBeyond) {
    const SlantShadowCase& c = GetParam();
    const Landmarks lm = BoulderToStarboard(c.distance, c.radius, c.height);
    const SeabedObject& rock = lm.objects[0];
    const CSeafloor sea(21, lm, SeabedStyle::Plain);
    const CSurveyTrack track(sea);
    const VehicleState v = track.At(5.0);
    SideScan sonar(sea, track, 21, kHigh);
    // A few pings from the same place: the seabed's speckle stays, the fresh part averages out.
    std::vector<double> s(sonar.n, 0.0);
    for (std::uint64_t ping = 0; ping < 4; ++ping) {
        const auto one = sonar.Ping(ping, v)[1];
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] += one[i] / 4;
    }
    const double dr = sonar.dr;
    // The transducer's height over the seabed where the boulder stands (the seabed slopes a
    // little across the track).
    const double a = sea.Depth(rock.north, rock.east) - v.depth;

    // The grazing point (ground range, height): the dome's slope there, h u / (r sqrt(1 - u^2))
    // at a share u of its radius beyond the middle, equals the line of sight's (a - z) / y.
    double u = 0, z = c.height;
    for (int i = 0; i < 30; ++i) {
        const double m = c.radius / c.height * (a - z) / (c.distance + u * c.radius);
        u = m / std::sqrt(1 + m * m);
        z = c.height / std::sqrt(1 + m * m);
    }
    const double grazing = c.distance + u * c.radius;
    const double start = std::hypot(grazing, a - z);
    const double end = std::hypot(grazing * a / (a - z), a);

    // The edges where the level, over 10 cm, crosses half the seabed's: the shadow is where it
    // falls below a third of it, and lasts until it is back above two thirds.
    const auto at = [&](double slant) { return static_cast<std::size_t>(slant / dr); };
    const double seabed = 0.5 * (Mean(s, at(start - 8), at(start - 3)) + Mean(s, at(end + 2), at(end + 7)));
    const auto window = static_cast<std::size_t>(0.1 / dr);
    const auto level = [&](std::size_t i) { return Mean(s, i - window / 2, i + window / 2 + 1) / seabed; };
    std::size_t dark = at(start - 0.5);
    while (dark < at(end) && level(dark) > 0.33)
        ++dark;
    std::size_t down = dark;
    while (level(down) < 0.5)
        --down;
    std::size_t lit = dark;
    while (lit < at(end + 1.0) && level(lit) < 0.67)
        ++lit;
    std::size_t up = lit;
    while (level(up - 1) >= 0.5)
        --up;
    const double measuredStart = (down + 1) * dr;
    const double measuredEnd = up * dr;
    // Speckle and the dome's dim far side move an edge by a few pulse lengths; the seabed below
    // the grazing point lies z a / start further (0.3 to 0.6 m here), and the geometric end of a
    // soft edge half a metre on.
    EXPECT_NEAR(measuredStart, start, 0.2) << "from the grazing point's own slant range";
    EXPECT_NEAR(measuredEnd, end, 0.2) << "to where its line of sight meets the seabed";
    EXPECT_NEAR(a * (measuredEnd - measuredStart) / measuredEnd, z, 0.15 * z)
        << "so the height by similar triangles is the grazing point's";
}

INSTANTIATE_TEST_SUITE_P(Boulders, SlantShadowTest,
                         ::testing::Values(SlantShadowCase{"Low", 25.0, 0.6, 0.5},
                                           SlantShadowCase{"TallMid", 31.0, 1.0, 0.9},
                                           SlantShadowCase{"TallNear", 15.0, 1.0, 1.2},
                                           SlantShadowCase{"Steep", 17.0, 0.7, 0.72}),
                         [](const auto& info) { return std::string(info.param.name); });
