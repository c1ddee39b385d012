#include "detect/TruthRun.h"

#include "geo/SonarGeometry.h"
#include "sim/Payloads.h"
#include "sim/Seafloor.h"
#include "sim/SonarModels.h"
#include "sim/SurveyTrack.h"
#include "sim/TargetTruth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace detect {

namespace {

using namespace vesksim;

constexpr double kDeg = 180.0 / std::numbers::pi;
constexpr double kEpoch = 1'709'294'400; // 2024-03-01 12:00 UTC, the first ping's time
constexpr double kMinHeight = 0.5;
// A side scan's beams point out and down; the seabed within this angle of the vertical below the
// vehicle lies in its nadir gap, before the first return has built up.
constexpr double kNadirCone = 30.0 / kDeg;
constexpr const char* kKinds[] = {"sand", "ripples", "gravel", "rock", "mud", "trawl scars"};
constexpr int kKindCount = 6;

int KindAt(const CSeafloor& sea, double north, double east, std::vector<TrawlMark>& marks) {
    const SeabedKind k = sea.KindAt(north, east);
    if (k.rock > 0.5) {
        return 3;
    }
    sea.TrawlMarksNear(north, east, north, east, 3.0, marks);
    if (!marks.empty()) {
        return 5;
    }
    if (k.gravel > 0.5) {
        return 2;
    }
    if (k.mud > 0.5) {
        return 4;
    }
    if (k.rippleHeight > 0.012 || k.sandWaveHeight > 0.1) {
        return 1;
    }
    return 0;
}

// The simulator's local metres from latitude and longitude: its conversion is linear, so two
// of its points give the inverse.
struct Local {
    explicit Local(const SurveyPlan& plan) {
        LocalToGeographic(plan, 0, 0, lat0, lon0);
        double lat = 0, lon = 0;
        LocalToGeographic(plan, 1000, 1000, lat, lon);
        perNorth = (lat - lat0) / 1000;
        perEast = (lon - lon0) / 1000;
    }
    void Of(double latitude, double longitude, double& north, double& east) const {
        north = (latitude / kDeg - lat0) / perNorth;
        east = (longitude / kDeg - lon0) / perEast;
    }
    double lat0 = 0, lon0 = 0, perNorth = 1, perEast = 1;
};

} // namespace

Passing PassingOf(std::span<const TrackPlace> track, double north, double east) {
    Passing best;
    double bestAlong = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < track.size(); ++k) {
        const TrackPlace& p = track[k];
        const double along = (north - p.north) * std::cos(p.heading) + (east - p.east) * std::sin(p.heading);
        if (std::abs(along) < bestAlong) {
            bestAlong = std::abs(along);
            best.ping = k;
            best.along = along;
        }
    }
    if (!track.empty()) {
        const TrackPlace& p = track[best.ping];
        best.across = -(north - p.north) * std::sin(p.heading) + (east - p.east) * std::cos(p.heading);
    }
    return best;
}

double SeabedFigures::FalsePer500m() const {
    const double metres = 0.5 * (trackMetres[0] + trackMetres[1]);
    return metres > 0 ? 0.5 * falseProposals / (metres / 500.0) : 0.0;
}

TruthFigures RunTruth(const TruthRunOptions& o) {
    SurveyPlan plan;
    ChooseSurveyArea(CSeafloor(o.seed), plan);
    const CSeafloor sea(o.seed, MakeLandmarks(plan));
    const CSurveyTrack track(sea, plan);
    CSideScanModel hf(sea, track, o.seed, HighFrequencySpec(), o.samples);
    hf.SetRange(o.range);
    CTargetTruth truth(sea, track);
    CSideScanDetector detector(o.detector);

    const Local local(plan);

    const std::uint32_t n = hf.Samples();
    std::vector<std::uint8_t> payload(hf.PayloadSize());
    std::vector<std::uint8_t> line(2 * std::size_t{n});
    std::vector<Detection> detections;
    std::vector<TrackPlace> places;
    std::vector<TrawlMark> marks;
    TruthFigures f;
    f.seabeds.resize(kKindCount);
    for (int k = 0; k < kKindCount; ++k) {
        f.seabeds[static_cast<std::size_t>(k)].kind = kKinds[k];
    }
    f.total.kind = "all";

    const auto pings = static_cast<std::uint64_t>(o.seconds * o.pingRate);
    const std::size_t second = sidescan::kSecondBase + 2 * std::size_t{n};
    double previousNorth = 0, previousEast = 0;
    for (std::uint64_t i = 0; i < pings; ++i) {
        const double t = o.startTime + static_cast<double>(i) / o.pingRate;
        const VehicleState v = track.At(t);
        hf.Ping(i, v, payload.data());
        truth.Advance(0, t, hf.Range());
        // As the console shows a live line without its scaling: bits 4 to 11 of each sample.
        for (std::uint32_t k = 0; k < n; ++k) {
            const auto port = Get<std::uint16_t>(payload.data(), sidescan::kSamples + 2 * std::size_t{k});
            const auto star =
                Get<std::uint16_t>(payload.data(), second + sidescan::kSamples + 2 * std::size_t{k});
            line[n - 1 - k] = static_cast<std::uint8_t>(std::min(port >> 4, 255));
            line[n + k] = static_cast<std::uint8_t>(std::min(star >> 4, 255));
        }
        geo::LineFacts facts;
        facts.time = kEpoch + t;
        facts.samplesPerSide = n;
        facts.range = geo::RangeFromInterval(n, hf.IntervalNs() * 1e-9);
        facts.nav =
            geo::NavFix{facts.time, v.latitude * kDeg, v.longitude * kDeg, v.heading, v.altitude, v.depth};
        detector.AddLine(facts, line, detections);
        places.push_back({v.north, v.east, v.heading / kDeg, v.altitude});

        // The swath's seabed, at the middle of each side.
        if (i > 0) {
            const double step = std::hypot(v.north - previousNorth, v.east - previousEast);
            for (int side = 0; side < 2; ++side) {
                const double dir = v.heading / kDeg + (side == 0 ? -1 : 1) * std::numbers::pi / 2;
                const double y = 0.5 * o.range;
                const int kind = KindAt(sea, v.north + y * std::cos(dir), v.east + y * std::sin(dir), marks);
                f.seabeds[static_cast<std::size_t>(kind)].trackMetres[side] += step;
                f.total.trackMetres[side] += step;
            }
        }
        previousNorth = v.north;
        previousEast = v.east;
    }
    detector.Flush(detections);
    f.pings = static_cast<int>(pings);

    // The targets, where they are and which the run passed abeam within the range's middle.
    struct Target {
        TruthTarget truth;
        double north = 0, east = 0;
        int kind = 0;
        int side = -1;        // passed on this side within 10 to 90 % of the range, if it counts
        bool beneath = false; // within the cone below the vehicle no side scan images
        bool found = false;
        double slant = 0, altitude = 0;
        int wreckProposals = 0; // true proposals on it, if it is a wreck
    };
    std::vector<Target> targets;
    const double edge = 2.0 * o.pingRate; // pings: the first and last two seconds do not count
    for (const TruthTarget& t : truth.Targets()) {
        Target x;
        x.truth = t;
        local.Of(t.latitude, t.longitude, x.north, x.east);
        x.kind = KindAt(sea, x.north, x.east, marks);
        const Passing passing = PassingOf(places, x.north, x.east);
        const std::size_t at = passing.ping;
        const double bestAlong = std::abs(passing.along);
        const double across = passing.across;
        const TrackPlace& p = places[at];
        const double slant = std::hypot(across, p.altitude);
        if (t.height >= kMinHeight && bestAlong < 1.0 && static_cast<double>(at) > edge &&
            static_cast<double>(at) + edge < static_cast<double>(places.size()) && slant >= 0.1 * o.range &&
            slant <= 0.9 * o.range) {
            x.side = across > 0 ? 1 : 0;
            x.slant = slant;
            x.altitude = p.altitude;
            x.beneath = std::abs(across) < std::tan(kNadirCone) * p.altitude;
        }
        targets.push_back(x);
    }

    std::vector<double> errors;
    for (const Detection& d : detections) {
        if (!d.position) {
            continue;
        }
        double north = 0, east = 0;
        local.Of(d.position->latitude, d.position->longitude, north, east);
        const double limit = std::max(2.0, 0.02 * d.slantRange);
        Target* best = nullptr;
        double bestError = 1e9;
        for (Target& x : targets) {
            double error = std::hypot(north - x.north, east - x.east);
            if (std::string_view(x.truth.kind) == "wreck") {
                error = std::max(0.0, error - 0.5 * x.truth.length);
            }
            if (error < bestError) {
                bestError = error;
                best = &x;
            }
        }
        const int kind = KindAt(sea, north, east, marks);
        SeabedFigures& at = f.seabeds[static_cast<std::size_t>(kind)];
        if (best == nullptr || bestError > limit) {
            ++at.falseProposals;
            ++f.total.falseProposals;
            continue;
        }
        ++at.trueProposals;
        ++f.total.trueProposals;
        errors.push_back(bestError);
        for (SeabedFigures* s : {&at, &f.total}) {
            s->worstError = std::max(s->worstError, bestError);
            s->worstErrorShare = std::max(s->worstErrorShare, bestError / limit);
        }
        const int side = d.side == geo::Side::Port ? 0 : 1;
        // Every counting target within the limit on that side is found (a boulder pair, a
        // wreck with its debris).
        for (Target& x : targets) {
            if (x.side != side) {
                continue;
            }
            double error = std::hypot(north - x.north, east - x.east);
            const bool wreck = std::string_view(x.truth.kind) == "wreck";
            if (wreck) {
                error = std::max(0.0, error - 0.5 * x.truth.length);
            }
            x.found = x.found || error <= limit;
            x.wreckProposals += wreck && error <= limit;
        }
    }
    for (const Target& x : targets) {
        if (x.side < 0) {
            continue;
        }
        if (std::string_view(x.truth.kind) == "wreck") {
            ++f.wrecks;
            f.wreckProposals += x.wreckProposals;
            f.mostOnAWreck = std::max(f.mostOnAWreck, x.wreckProposals);
        }
        if (x.beneath) {
            ++f.beneath;
            f.beneathFound += x.found;
            continue;
        }
        SeabedFigures& at = f.seabeds[static_cast<std::size_t>(x.kind)];
        ++at.targets;
        ++f.total.targets;
        ++f.countedBySide[x.side];
        at.found += x.found;
        f.total.found += x.found;
        if (!x.found) {
            double nearest = 1e9;
            for (const Detection& d : detections) {
                if (d.position && (d.side == geo::Side::Port ? 0 : 1) == x.side) {
                    double north = 0, east = 0;
                    local.Of(d.position->latitude, d.position->longitude, north, east);
                    nearest = std::min(nearest, std::hypot(north - x.north, east - x.east));
                }
            }
            f.missed.push_back({x.truth.kind, kKinds[x.kind], x.truth.height, x.slant, x.altitude, nearest});
        }
    }
    if (!errors.empty()) {
        std::nth_element(errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(errors.size() / 2),
                         errors.end());
        f.medianError = errors[errors.size() / 2];
    }
    return f;
}

std::string FormatTruth(const TruthFigures& f) {
    std::string out = "| seabed | targets | found | recall | true proposals | false | track m (port/stbd) | "
                      "false per 500 m a side | worst error m | worst error / limit |\n"
                      "|---|---|---|---|---|---|---|---|---|---|\n";
    const auto row = [&out](const SeabedFigures& s) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "| %s | %d | %d | %s | %d | %d | %.0f / %.0f | %.2f | %.2f | %.2f |\n", s.kind.c_str(),
                      s.targets, s.found,
                      s.targets > 0 ? (std::to_string(100 * s.found / s.targets) + " %").c_str() : "-",
                      s.trueProposals, s.falseProposals, s.trackMetres[0], s.trackMetres[1], s.FalsePer500m(),
                      s.worstError, s.worstErrorShare);
        out += line;
    };
    for (const SeabedFigures& s : f.seabeds) {
        row(s);
    }
    row(f.total);
    char tail[256];
    if (f.medianError >= 0) {
        std::snprintf(tail, sizeof tail, "\n%d pings; median position error %.2f m", f.pings, f.medianError);
    } else {
        std::snprintf(tail, sizeof tail, "\n%d pings", f.pings);
    }
    out += tail;
    if (f.wrecks > 0) {
        std::snprintf(tail, sizeof tail, "; %d proposals on %d wrecks (at most %d on one)", f.wreckProposals,
                      f.wrecks, f.mostOnAWreck);
        out += tail;
    }
    const int all = f.total.targets + f.beneath;
    std::snprintf(tail, sizeof tail,
                  "; %d more beneath the vehicle (within 30 degrees of the vertical), %d of them found: "
                  "with them counted, recall %d of %d (%d %%)\n",
                  f.beneath, f.beneathFound, f.total.found + f.beneathFound, all,
                  all > 0 ? 100 * (f.total.found + f.beneathFound) / all : 0);
    return out + tail;
}

} // namespace detect
