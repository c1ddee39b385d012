// Sand waves as the side scan shows them: a field of crests whose spacing, height and direction
// vary along and across it (where crests fork and end, the spacing and direction jump), measured
// on the stream of a straight pass along the crests.

#include "sim/Payloads.h"
#include "sim/SonarModels.h"
#include "sim/SurveyTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

using namespace vesksim;

constexpr double kMetresPerNs = 750e-9;
constexpr double kBin = 0.25;                       // m of ground range
constexpr double kNearGround = 15, kFarGround = 85; // m, the starboard stretch measured
constexpr int kPings = 400;                         // one a metre
constexpr double kAltitude = 12;

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct Line {
    double north = 0, east = 0, heading = 0; // start, degrees
};

// A straight line of seed 4 whose starboard stretch lies over sand waves all the way: checked
// here on the seabed's coarse description; everything measured below comes from the pings.
constexpr std::uint64_t kSeed = 4;
constexpr Line kLine{4700, 200, 336};

double SandWaveShare(const CSeafloor& sea, const Line& line) {
    const double h = line.heading * std::numbers::pi / 180;
    const double side = h + std::numbers::pi / 2;
    int in = 0, all = 0;
    for (int a = 0; a <= kPings; a += 25) {
        for (double y = kNearGround; y <= kFarGround; y += 10) {
            const SeabedKind k = sea.KindAt(line.north + a * std::cos(h) + y * std::cos(side),
                                            line.east + a * std::sin(h) + y * std::sin(side));
            in += k.sandWaveHeight > 0.12 && k.rock + k.mud + k.gravel < 0.02;
            ++all;
        }
    }
    return static_cast<double>(in) / all;
}

// The starboard picture of the pass in ground-range bins, smoothed over a metre and a half and
// three pings (speckle and ripples out), each ping divided by its mean (gain steps) and by the
// fade with range.
std::vector<std::vector<double>> Picture(const CSeafloor& sea, const Line& line) {
    const CSurveyTrack track(sea);
    CSideScanModel model(sea, track, kSeed, HighFrequencySpec(), 0);
    model.SetRange(100);
    const std::uint32_t n = model.Samples();
    const double dr = model.IntervalNs() * kMetresPerNs;
    const std::size_t bins = static_cast<std::size_t>((kFarGround - kNearGround) / kBin);
    std::vector<std::vector<double>> raw(kPings, std::vector<double>(bins, 0.0));
    std::vector<std::uint8_t> payload(model.PayloadSize());
    const double h = line.heading * std::numbers::pi / 180;
    for (int k = 0; k < kPings; ++k) {
        VehicleState v;
        v.time = 0.5 * k;
        v.speed = 2;
        v.north = line.north + k * std::cos(h);
        v.east = line.east + k * std::sin(h);
        v.heading = line.heading;
        v.northRate = 2 * std::cos(h);
        v.eastRate = 2 * std::sin(h);
        v.depth = sea.SmoothDepth(v.north, v.east) - kAltitude;
        v.altitude = sea.Depth(v.north, v.east) - v.depth;
        model.Ping(static_cast<std::uint64_t>(k), v, payload.data());
        const std::size_t base = sidescan::kSecondBase + 2 * std::size_t{n} + sidescan::kSamples;
        std::vector<double> count(bins, 0.0);
        for (std::uint32_t i = 0; i < n; ++i) {
            const double r = (i + 0.5) * dr;
            if (r <= kAltitude) {
                continue;
            }
            const double y = std::sqrt(r * r - kAltitude * kAltitude);
            const double b = (y - kNearGround) / kBin;
            if (b < 0 || b >= static_cast<double>(bins)) {
                continue;
            }
            raw[k][static_cast<std::size_t>(b)] +=
                Get<std::uint16_t>(payload.data(), base + 2 * std::size_t{i});
            count[static_cast<std::size_t>(b)] += 1;
        }
        double mean = 0;
        for (std::size_t b = 0; b < bins; ++b) {
            raw[k][b] /= std::max(count[b], 1.0);
            mean += raw[k][b] / static_cast<double>(bins);
        }
        // The receiver's gain steps now and then: each ping against its own mean.
        for (double& x : raw[k]) {
            x /= std::max(mean, 1.0);
        }
    }
    std::vector<double> level(bins, 0.0);
    for (const auto& row : raw) {
        for (std::size_t b = 0; b < bins; ++b) {
            level[b] += row[b] / kPings;
        }
    }
    // The fade with range, smoothed over 30 m so that crests along the track stay in.
    std::vector<double> fade(bins, 0.0);
    for (std::size_t b = 0; b < bins; ++b) {
        const std::size_t lo = b > 60 ? b - 60 : 0;
        const std::size_t hi = std::min(bins, b + 61);
        for (std::size_t c = lo; c < hi; ++c) {
            fade[b] += level[c] / static_cast<double>(hi - lo);
        }
    }
    const int reach = 3; // bins each side
    std::vector<std::vector<double>> out(kPings, std::vector<double>(bins, 0.0));
    for (int k = 0; k < kPings; ++k) {
        for (std::size_t b = 0; b < bins; ++b) {
            double sum = 0;
            int count = 0;
            for (int dk = -2; dk <= 2; ++dk) {
                for (int db = -reach; db <= reach; ++db) {
                    const int kk = k + dk;
                    const auto bb = static_cast<std::ptrdiff_t>(b) + db;
                    if (kk >= 0 && kk < kPings && bb >= 0 && bb < static_cast<std::ptrdiff_t>(bins)) {
                        sum += raw[kk][bb] / fade[bb];
                        ++count;
                    }
                }
            }
            out[k][b] = sum / count;
        }
    }
    return out;
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// What the pass shows in one patch of it, some pings long and half the stretch wide.
struct Patch {
    double period = 0;   // m between crests, the first peak of the range autocorrelation
    double shift = 0;    // m the crests move in range from one ping to the tenth after it
    double strength = 0; // spread of the picture, what the crests' height makes of it
};

Patch Measure(const std::vector<std::vector<double>>& picture, int first, int pings, std::size_t from,
              std::size_t to) {
    const int maxLag = static_cast<int>(30.0 / kBin);
    std::vector<double> auto_(static_cast<std::size_t>(maxLag) + 1, 0.0);
    const int shiftLags = static_cast<int>(5.0 / kBin);
    std::vector<double> cross(2 * static_cast<std::size_t>(shiftLags) + 1, 0.0);
    double spread = 0;
    for (int k = first; k < first + pings; ++k) {
        const auto& row = picture[static_cast<std::size_t>(k)];
        const auto& later = picture[static_cast<std::size_t>(std::min(k + 10, kPings - 1))];
        double m = 0;
        for (std::size_t b = from; b < to; ++b) {
            m += row[b] / static_cast<double>(to - from);
        }
        for (std::size_t b = from; b < to; ++b) {
            spread += (row[b] - m) * (row[b] - m) / static_cast<double>((to - from) * pings);
        }
        for (int lag = 0; lag <= maxLag; ++lag) {
            for (std::size_t b = from; b + static_cast<std::size_t>(lag) < to; ++b) {
                auto_[static_cast<std::size_t>(lag)] +=
                    (row[b] - m) * (row[b + static_cast<std::size_t>(lag)] - m);
            }
        }
        for (int lag = -shiftLags; lag <= shiftLags; ++lag) {
            for (std::size_t b = from + static_cast<std::size_t>(shiftLags);
                 b + static_cast<std::size_t>(shiftLags) < to; ++b) {
                cross[static_cast<std::size_t>(lag + shiftLags)] +=
                    (row[b] - m) *
                    (later[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(b) + lag)] - m);
            }
        }
    }
    Patch p;
    // The first peak past the first trough: one crest to the next.
    const auto at = [&](int lag) {
        return auto_[static_cast<std::size_t>(lag)] / static_cast<double>(to - from - lag);
    };
    int lag = 1;
    while (lag < maxLag && at(lag) > 0) {
        ++lag;
    }
    int best = lag;
    for (; lag <= maxLag; ++lag) {
        if (at(lag) > at(best)) {
            best = lag;
        }
        if (at(lag) > 0 && lag + 1 <= maxLag && at(lag + 1) < at(lag)) {
            break;
        }
    }
    p.period = best * kBin;
    const auto top = std::max_element(cross.begin(), cross.end()) - cross.begin();
    p.shift = static_cast<double>(top - shiftLags) * kBin;
    p.strength = std::sqrt(spread);
    return p;
}

TEST(SandWaves, CrestsVaryInSpacingHeightAndDirectionAlongAndAcross) {
    const CSeafloor sea(kSeed);
    ASSERT_GT(SandWaveShare(sea, kLine), 0.95) << "a sand-wave field to fly along";
    const auto picture = Picture(sea, kLine);
    const std::size_t bins = picture[0].size();
    // Patches 20 pings long, the near and the far half of the stretch.
    std::vector<double> periods, angles, strengths[4];
    for (int first = 0; first + 20 <= kPings - 10; first += 20) {
        for (int half = 0; half < 2; ++half) {
            const Patch p = Measure(picture, first, 20, half * bins / 2, (half + 1) * bins / 2);
            periods.push_back(p.period);
            angles.push_back(std::atan2(p.shift, 10.0) * 180 / std::numbers::pi);
        }
        // The picture's spread in quarters of the stretch, each about a crest or two wide.
        for (int quarter = 0; quarter < 4; ++quarter) {
            strengths[quarter].push_back(
                Measure(picture, first, 20, quarter * bins / 4, (quarter + 1) * bins / 4).strength);
        }
    }
    const double median = Median(periods);
    const double periodSpread = (Quantile(periods, 0.9) - Quantile(periods, 0.1)) / median;
    const double angleSpread = Quantile(angles, 0.9) - Quantile(angles, 0.1);
    // At one range, from patch to patch along the track (the picture's contrast changes with range).
    double strengthSpread = 1e9;
    for (const auto& at : strengths) {
        strengthSpread = std::min(strengthSpread, Quantile(at, 0.9) / Quantile(at, 0.1));
    }
    char figures[160];
    std::snprintf(
        figures, sizeof figures,
        "period median %.1f m, p10-p90 %.2f of it; direction p10-p90 %.1f deg; strength p90/p10 %.2f", median,
        periodSpread, angleSpread, strengthSpread);
    SCOPED_TRACE(figures);
    // A field of straight, even crests measures 0.05, 0 degrees and 1.26 here.
    EXPECT_GT(median, 8.0) << "tens of metres apart, not a ripple's metre";
    EXPECT_LT(median, 22.0);
    EXPECT_GT(periodSpread, 0.18) << "spacing varies";
    EXPECT_GT(angleSpread, 5.0) << "crests of different directions, degrees";
    EXPECT_GT(strengthSpread, 1.38) << "crests of different heights";
}

// Where crests fork the phase winds about a point and jumps by a whole turn across a cut; nowhere
// else may it jump, not where one fork's reach ends nor at the edge of a cell of forks.
TEST(SandWaves, ThePhaseIsContinuousButForAWholeTurnAtAFork) {
    const CSeafloor sea(kSeed);
    constexpr double kStep = 0.05; // m
    double worst = 0;
    int turns = 0;
    // Lines east and lines north, across the cells of forks both ways.
    for (int line = 0; line < 24; ++line) {
        const bool east = line < 12;
        const double offset = -200 + 37.0 * (line % 12);
        double previous = std::nan("");
        for (int k = 0; k <= static_cast<int>(400 / kStep); ++k) {
            const double along = -200 + k * kStep;
            const SeabedKind kind =
                sea.KindAt(kLine.north + (east ? offset : along), kLine.east + (east ? along : offset));
            if (kind.sandWaveHeight <= 0) {
                k += 20;
                previous = std::nan("");
                continue;
            }
            const double step = kind.sandWaveWander - previous;
            if (std::isfinite(step)) {
                worst = std::max(worst, std::abs(std::remainder(step, 2 * std::numbers::pi)));
                turns += std::abs(step) > std::numbers::pi;
            }
            previous = kind.sandWaveWander;
        }
    }
    EXPECT_LT(worst, 0.5) << "radians between points 5 cm apart";
    EXPECT_GT(turns, 0) << "the lines cross the cut of a fork";
}

} // namespace
