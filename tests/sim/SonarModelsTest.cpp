// The sonar payloads and the vehicle's motion: fields at their offsets, values in the ranges the
// console shows well, and the same bytes for the same seed.

#include "sim/SonarModels.h"
#include "sim/Payloads.h"
#include "sim/SurveyTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace vesksim;

class SonarModelsTest : public ::testing::Test {
protected:
    SonarModelsTest() : track_(sea_, Plan()) {}

    static SurveyPlan Plan() {
        SurveyPlan plan;
        ChooseSurveyArea(CSeafloor(11), plan);
        return plan;
    }

    std::vector<std::uint8_t> Ping(CSideScanModel& m, std::uint64_t ping, double t) {
        std::vector<std::uint8_t> p(m.PayloadSize());
        m.Ping(ping, track_.At(t), p.data());
        return p;
    }

    CSeafloor sea_{11};
    CSurveyTrack track_;
};

TEST_F(SonarModelsTest, SideScanFieldsSitAtTheirOffsets) {
    CSideScanModel hf(sea_, track_, 11, HighFrequencySpec(), 0);
    struct Case {
        double range;
        std::uint32_t samples;
    };
    for (const Case c : {Case{25, 2000}, Case{100, 8000}, Case{150, 12000}, Case{400, 16000}}) {
        ASSERT_TRUE(hf.SetRange(c.range));
        const auto p = Ping(hf, 0, 1.0);
        const std::size_t s = 2 * std::size_t{c.samples};
        ASSERT_EQ(p.size(), sidescan::PayloadSize(c.samples));
        ASSERT_GE(p.size(), 266 + 2 * s);
        EXPECT_EQ(p[36], 2);
        EXPECT_EQ(Get<std::uint32_t>(p.data(), 40), c.samples);
        EXPECT_EQ(p[100 + s], 2);
        EXPECT_EQ(Get<std::uint32_t>(p.data(), 104 + s), c.samples);
        const std::uint32_t first = Get<std::uint32_t>(p.data(), 176 + 2 * s);
        const std::uint32_t second = Get<std::uint32_t>(p.data(), 256 + 2 * s);
        EXPECT_EQ(first, second);
        // The console's caption: whole metres of interval x samples x 750 / 1e9.
        const double range = 1e-9 * first * c.samples * 750.0;
        EXPECT_GE(range, c.range);
        EXPECT_LT(range, c.range + 0.01);
        EXPECT_EQ(Get<std::int16_t>(p.data(), 184 + 2 * s), Get<std::int16_t>(p.data(), 264 + 2 * s));
    }
    EXPECT_FALSE(hf.SetRange(0));
    EXPECT_FALSE(hf.SetRange(std::nan("")));
}

TEST_F(SonarModelsTest, SideScanLineHasDarkWaterThenMidGreySeabed) {
    CSideScanModel hf(sea_, track_, 11, HighFrequencySpec(), 0);
    const std::uint32_t n = hf.Samples();
    const double metresPerSample = hf.IntervalNs() * 750e-9;
    std::vector<std::uint16_t> water;
    std::vector<std::uint16_t> seabed;
    for (int k = 0; k < 40; ++k) {
        const double t = 2.0 + k * 0.5;
        const VehicleState v = track_.At(t);
        const auto p = Ping(hf, static_cast<std::uint64_t>(k), t);
        const std::size_t bottom = static_cast<std::size_t>(v.altitude / metresPerSample);
        for (int side = 0; side < 2; ++side) {
            const std::size_t base = side == 0 ? 96 : 160 + 2 * std::size_t{n};
            for (std::size_t i = 0; i < n; i += 7) {
                const auto sample = Get<std::uint16_t>(p.data(), base + 2 * i);
                if (i + 20 < bottom) {
                    water.push_back(sample);
                } else if (i > bottom + 400) {
                    seabed.push_back(sample);
                }
                ASSERT_LT(sample, 4096) << "bits 4 to 11 would wrap";
            }
        }
    }
    ASSERT_FALSE(water.empty());
    ASSERT_FALSE(seabed.empty());
    std::sort(water.begin(), water.end());
    std::sort(seabed.begin(), seabed.end());
    EXPECT_LT(water[water.size() * 9 / 10], 250) << "the water column is dark";
    const auto median = seabed[seabed.size() / 2];
    EXPECT_GT(median, 800);
    EXPECT_LT(median, 2600);
    const auto inBand =
        std::count_if(seabed.begin(), seabed.end(), [](auto s) { return s >= 400 && s <= 3500; });
    EXPECT_GT(static_cast<double>(inBand) / seabed.size(), 0.75);
}

TEST_F(SonarModelsTest, GainExponentStepsNowAndThenAndFollowsPower) {
    CSideScanModel lf(sea_, track_, 11, LowFrequencySpec(), 0);
    std::vector<int> exponents;
    for (int k = 0; k < 15 * 300; ++k) {
        lf.Ping(static_cast<std::uint64_t>(k), track_.At(k / 15.0), nullptr);
        exponents.push_back(lf.GainExponent());
    }
    int steps = 0;
    for (std::size_t i = 1; i < exponents.size(); ++i) {
        const int d = exponents[i] - exponents[i - 1];
        EXPECT_LE(std::abs(d), 1);
        steps += d != 0;
    }
    // Five minutes of pinging: a handful of steps, not a flicker.
    EXPECT_GE(steps, 2);
    EXPECT_LE(steps, 40);
    const int before = lf.GainExponent();
    ASSERT_TRUE(lf.SetPower(6.25)); // a quarter of the amplitude
    for (int k = 0; k < 10; ++k) {
        lf.Ping(static_cast<std::uint64_t>(5000 + k), track_.At(300.0 + k / 15.0), nullptr);
    }
    // The echo fell by two powers of two; the exponent follows to within its hysteresis.
    EXPECT_GE(lf.GainExponent(), before + 1);
    EXPECT_LE(lf.GainExponent(), before + 2);
    const VehicleState now = track_.At(300.6);
    EXPECT_LE(std::abs(std::log2(1600.0 / lf.ExpectedLevel(now)) - lf.GainExponent()), 0.71);
}

TEST_F(SonarModelsTest, SubBottomPairsAndGainExponent) {
    CSubBottomModel sbp(sea_, track_, 11, 0);
    ASSERT_TRUE(sbp.SetGain(64));
    std::vector<std::uint8_t> p(sbp.PayloadSize());
    const VehicleState v = track_.At(3.0);
    sbp.Ping(0, v, p.data());
    const std::uint32_t n = sbp.Samples();
    const std::size_t s = 4 * std::size_t{n};
    EXPECT_EQ(n, 2000u);
    EXPECT_EQ(p[36], 4);
    EXPECT_EQ(Get<std::uint32_t>(p.data(), 40), n);
    EXPECT_EQ(Get<std::int16_t>(p.data(), 264 + s), 6);
    const double metresPerSample = Get<std::uint32_t>(p.data(), 256 + s) * 750e-9;
    // The strongest echo is the seabed, at the vehicle's altitude.
    double best = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double in = Get<std::int16_t>(p.data(), 96 + 4 * i);
        const double quad = Get<std::int16_t>(p.data(), 98 + 4 * i);
        if (std::hypot(in, quad) > best) {
            best = std::hypot(in, quad);
            at = i;
        }
    }
    EXPECT_NEAR(at * metresPerSample, v.altitude, 0.5);
    EXPECT_FALSE(sbp.SetGain(0));
    EXPECT_FALSE(sbp.SetPulse("README.txt"));
}

TEST_F(SonarModelsTest, SameSeedSameBytesOtherSeedOtherBytes) {
    auto run = [](std::uint64_t seed) {
        CSeafloor sea(seed);
        CSurveyTrack track(sea);
        CSideScanModel hf(sea, track, seed, HighFrequencySpec(), 500);
        CSideScanModel lf(sea, track, seed, LowFrequencySpec(), 500);
        CSubBottomModel sbp(sea, track, seed, 300);
        std::vector<std::uint8_t> all;
        for (int k = 0; k < 5; ++k) {
            for (CSideScanModel* side : {&hf, &lf}) {
                std::vector<std::uint8_t> p(side->PayloadSize());
                side->Ping(static_cast<std::uint64_t>(k), track.At(k * 0.1), p.data());
                all.insert(all.end(), p.begin(), p.end());
            }
            std::vector<std::uint8_t> q(sbp.PayloadSize());
            sbp.Ping(static_cast<std::uint64_t>(k), track.At(k * 0.1), q.data());
            all.insert(all.end(), q.begin(), q.end());
        }
        return all;
    };
    EXPECT_EQ(run(5), run(5));
    EXPECT_NE(run(5), run(6));
}

TEST_F(SonarModelsTest, NavigationIsConsistentWithTheMotion) {
    constexpr double kDeg = 180.0 / std::numbers::pi;
    const double dt = 0.1;
    // A straight line, the first turn and the line after it.
    for (double t = 0; t < 700; t += 3.7) {
        const VehicleState a = track_.At(t);
        const VehicleState b = track_.At(t + dt);
        ASSERT_GE(a.heading, 0);
        ASSERT_LT(a.heading, 360);
        EXPECT_NEAR(a.speed, 2.0, 0.1);
        EXPECT_NEAR(std::hypot(a.northRate, a.eastRate), a.speed, 1e-9);
        // The vehicle points a few degrees off its course over the ground.
        const double course = std::atan2(a.eastRate, a.northRate) * kDeg;
        EXPECT_LT(std::abs(std::remainder(a.heading - course, 360.0)), 3.5) << t;
        // Rates against the motion over a tenth of a second.
        EXPECT_NEAR((b.north - a.north) / dt, a.northRate, 0.05) << t;
        EXPECT_NEAR((b.east - a.east) / dt, a.eastRate, 0.05) << t;
        EXPECT_NEAR((b.depth - a.depth) / dt, a.depthRate, 0.02) << t;
        EXPECT_NEAR((b.roll - a.roll) / dt, a.rollRate, 0.2) << t;
        EXPECT_NEAR((b.pitch - a.pitch) / dt, a.pitchRate, 0.2) << t;
        double dh = b.heading - a.heading;
        dh -= 360.0 * std::round(dh / 360.0);
        EXPECT_NEAR(dh / dt, a.headingRate, 0.3) << t;
        // Altitude is the seabed's depth less the vehicle's, kept within the plan's swing.
        EXPECT_NEAR(a.altitude, sea_.Depth(a.north, a.east) - a.depth, 1e-9);
        EXPECT_NEAR(a.altitude, 15.5, 9.0);
        EXPECT_LT(std::abs(a.roll), 10.0);
        EXPECT_LT(std::abs(a.pitch), 12.0);
        // Latitude and longitude in radians near the origin.
        EXPECT_NEAR(a.latitude * kDeg, 59.0, 0.2);
        EXPECT_NEAR(a.longitude * kDeg, 10.52, 0.4);
    }
    // The vehicle turns round at the end of the first line.
    const double first = track_.At(10).heading;
    const double later = track_.At(700).heading;
    double reversal = later - first;
    reversal -= 360.0 * std::round(reversal / 360.0);
    EXPECT_NEAR(std::abs(reversal), 180.0, 1.0);
}

TEST_F(SonarModelsTest, NavigationPayloadFields) {
    const VehicleState v = track_.At(42.0);
    const std::uint8_t time[10] = {0xE8, 0x07, 0x7A, 0x00, 0x00, 0x00, 0x20, 0x41, 12, 34};
    std::vector<std::uint8_t> p(navigation::kPayloadSize, 0xEE);
    FillNavigation(v, time, p.data());
    EXPECT_EQ(Get<std::uint32_t>(p.data(), 12), 0u);
    EXPECT_TRUE(std::equal(time, time + 10, p.begin() + 48));
    EXPECT_EQ(Get<double>(p.data(), 68), v.latitude);
    EXPECT_EQ(Get<double>(p.data(), 76), v.longitude);
    EXPECT_EQ(Get<float>(p.data(), 84), static_cast<float>(v.speed));
    EXPECT_EQ(Get<double>(p.data(), 88), v.depth);
    EXPECT_EQ(Get<double>(p.data(), 96), v.altitude);
    EXPECT_EQ(Get<float>(p.data(), 104), static_cast<float>(v.roll));
    EXPECT_EQ(Get<float>(p.data(), 108), static_cast<float>(v.pitch));
    constexpr double kRad = std::numbers::pi / 180.0;
    EXPECT_EQ(Get<float>(p.data(), 112), static_cast<float>(v.heading * kRad));
    EXPECT_EQ(Get<float>(p.data(), 116), static_cast<float>(v.northRate));
    EXPECT_EQ(Get<float>(p.data(), 120), static_cast<float>(v.eastRate));
    EXPECT_EQ(Get<float>(p.data(), 124), static_cast<float>(v.depthRate));
    EXPECT_EQ(Get<float>(p.data(), 132), static_cast<float>(v.rollRate * kRad));
    EXPECT_EQ(Get<float>(p.data(), 136), static_cast<float>(v.pitchRate * kRad));
    EXPECT_EQ(Get<float>(p.data(), 140), static_cast<float>(v.headingRate * kRad));
}

} // namespace
