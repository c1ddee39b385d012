#include "detect/SideScanDetector.h"

#include "geo/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace detect {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Pings before the running mean of a range cell is trusted, and its time constant.
constexpr int kWarmUp = 10;
constexpr double kBackgroundPings = 48;
// Metres each side of a cell over which its local level and spread are taken.
constexpr double kLocalWindow = 4.0;
// Nothing is looked for in the first return: its edge moves with the altitude faster than the
// running mean follows.
constexpr double kNadirMargin = 1.5;  // m of slant past the altitude
constexpr double kNadirShare = 0.1;   // and this share of the altitude
constexpr double kStrongLevel = 2.5;  // an echo alone stands this many times the local level
constexpr double kStrongSigmas = 4.0; // and this many local spreads above it
constexpr double kStrongNear = 2.0;   // within this many altitudes of slant, where shadows are short
constexpr double kClipLow = 0.4;      // the seabed's own range on the normalised scale
constexpr double kClipHigh = 1.6;
constexpr double kShadowLevel = 0.5;  // a shadow stays below this share of the local level
constexpr double kShadowGap = 0.6;    // m of slant a shadow may start past its highlight
constexpr double kMinShadow = 0.15;   // m of slant
constexpr double kMinHeight = 0.25;   // m, from the shadow: lower is the seabed's own relief
constexpr double kGuardMargin = 2.0;  // m before a shadow kept out of the background
constexpr double kSmoothSpread = 0.3; // local spread of smooth ground, on the normalised scale
constexpr double kRoughFloor = 0.5;
constexpr double kMinSpread = 0.12;     // floor of the local spread, on the normalised scale
constexpr std::uint64_t kMaxGap = 6;    // pings without a hit that end an object
constexpr double kRangeTolerance = 2.0; // m of slant between the hits of one object
constexpr int kMinPings = 2;
constexpr double kLongFeature = 15.0; // m along the track: a crest or a scar, unless tall
constexpr double kTallFeature = 1.0;  // m
constexpr double kJoinDistance = 6.0; // m between the parts of one object
constexpr double kHoldSeconds = 12.0; // an object passed waits this long for more of itself

} // namespace

CSideScanDetector::CSideScanDetector(const DetectorOptions& options) : options_(options) {}

void CSideScanDetector::AddLine(const geo::LineFacts& facts, std::span<const std::uint8_t> line,
                                std::vector<Detection>& out) {
    Process(facts, line, out);
}

void CSideScanDetector::AddLine(const geo::LineFacts& facts, std::span<const std::uint16_t> line,
                                std::vector<Detection>& out) {
    Process(facts, line, out);
}

double CSideScanDetector::Threshold() const {
    // Sensitivity 0.5 proposes at a score of 1, 0 at a score of 2 and 1 at a score of 0.5.
    return std::exp2(2.0 * (0.5 - std::clamp(options_.sensitivity, 0.0, 1.0)));
}

void CSideScanDetector::Reset() {
    for (SideState& s : sides_) {
        s.background.clear();
        s.open.clear();
        s.held.clear();
        s.heldSince.clear();
        s.pings = 0;
    }
    samplesPerSide_ = 0;
    range_ = 0;
}

void CSideScanDetector::Flush(std::vector<Detection>& out) {
    for (SideState& s : sides_) {
        for (Cluster& c : s.open) {
            Close(s, c, 0);
        }
        s.open.clear();
        Release(s, std::numeric_limits<double>::infinity(), out);
    }
}

template <typename Sample>
void CSideScanDetector::Process(const geo::LineFacts& facts, std::span<const Sample> line,
                                std::vector<Detection>& out) {
    const std::uint32_t n = facts.samplesPerSide;
    if (n == 0 || line.size() < 2ull * n || !(facts.range > 0) || !facts.nav ||
        !std::isfinite(facts.nav->altitude) || facts.nav->altitude <= 0) {
        return; // without the range and the altitude nothing can be placed or measured
    }
    if (n != samplesPerSide_ || facts.range != range_) {
        // A new range or sample count: a new picture.
        Flush(out);
        Reset();
        samplesPerSide_ = n;
        range_ = facts.range;
        cellSamples_ = std::max<std::uint32_t>(
            1, static_cast<std::uint32_t>(std::lround(kCellMetres / facts.SlantPerSample())));
        cellMetres_ = cellSamples_ * facts.SlantPerSample();
    }
    ++ping_;
    const double altitude = facts.nav->altitude;
    for (int k = 0; k < 2; ++k) {
        SideState& s = sides_[k];
        const geo::Side side = k == 0 ? geo::Side::Port : geo::Side::Starboard;
        FillCells(s, line, side, n);
        Normalise(s, altitude);
        s.hits.clear();
        if (s.pings > kWarmUp) {
            FindHits(s, altitude);
        }
        UpdateBackground(s);
        Merge(s, side, facts, out);
    }
}

template <typename Sample>
void CSideScanDetector::FillCells(SideState& s, std::span<const Sample> line, geo::Side side,
                                  std::uint32_t n) {
    const std::uint32_t count = n / cellSamples_;
    s.cells.resize(count);
    // Port lies far range first: its cells are summed from the line's middle outward.
    const Sample* base = line.data() + (side == geo::Side::Port ? 0 : n);
    for (std::uint32_t c = 0; c < count; ++c) {
        std::uint32_t sum = 0;
        if (side == geo::Side::Starboard) {
            const Sample* p = base + std::size_t{c} * cellSamples_;
            for (std::uint32_t i = 0; i < cellSamples_; ++i) {
                sum += p[i];
            }
        } else {
            const Sample* p = base + (n - std::size_t{c + 1} * cellSamples_);
            for (std::uint32_t i = 0; i < cellSamples_; ++i) {
                sum += p[i];
            }
        }
        s.cells[c] = static_cast<float>(sum) / static_cast<float>(cellSamples_);
    }
}

void CSideScanDetector::Normalise(SideState& s, double altitude) {
    const std::size_t count = s.cells.size();
    if (s.background.size() != count) {
        s.background.assign(s.cells.begin(), s.cells.end());
        for (auto& r : s.recent) {
            r.assign(count, 1.0f);
        }
        s.pings = 0;
    }
    // The ping's level against the running mean, from the seabed past the first return: a gain
    // step or a power change moves every cell at once.
    const auto first = static_cast<std::size_t>(
        std::min<double>(count, (altitude * (1 + kNadirShare) + kNadirMargin) / cellMetres_));
    s.scratch.clear();
    for (std::size_t c = first; c < count; ++c) {
        s.scratch.push_back(s.cells[c] / std::max(s.background[c], 1e-3f));
    }
    float scale = 1.0f;
    if (!s.scratch.empty()) {
        auto mid = s.scratch.begin() + static_cast<std::ptrdiff_t>(s.scratch.size() / 2);
        std::nth_element(s.scratch.begin(), mid, s.scratch.end());
        scale = std::max(*mid, 1e-3f);
    }
    std::vector<float>& now = s.recent[static_cast<std::size_t>(s.pings) % 3];
    const float alpha = 1.0f / static_cast<float>(std::min<double>(s.pings + 1, kBackgroundPings));
    for (std::size_t c = 0; c < count; ++c) {
        now[c] = s.cells[c] / (std::max(s.background[c], 1e-3f) * scale);
    }
    s.scale = scale;
    s.alpha = alpha;
    s.guard.assign(count, 0);
    ++s.pings;
    s.picture.resize(count);
    for (std::size_t c = 0; c < count; ++c) {
        s.picture[c] = (s.recent[0][c] + s.recent[1][c] + s.recent[2][c]) * (1.0f / 3.0f);
    }
}

void CSideScanDetector::UpdateBackground(SideState& s) {
    const std::vector<float>& now = s.recent[static_cast<std::size_t>(s.pings - 1) % 3];
    for (std::size_t c = 0; c < s.background.size(); ++c) {
        if (s.guard[c]) {
            continue; // a target, or one that stays at one range, must not become the background
        }
        const float bg = std::max(s.background[c], 1e-3f);
        const float clipped = std::clamp(now[c], 0.2f, 3.0f) * bg * s.scale;
        s.background[c] = bg + s.alpha * (clipped - bg);
    }
}

void CSideScanDetector::FindHits(SideState& s, double altitude) {
    const std::vector<float>& p = s.picture;
    const std::size_t count = p.size();
    // Prefix sums of the picture clipped to the seabed's own range of values, so that targets
    // and shadows do not lift the level and spread they are measured against.
    s.sum.assign(count + 1, 0.0);
    s.sum2.assign(count + 1, 0.0);
    for (std::size_t c = 0; c < count; ++c) {
        const double v = std::clamp(double{p[c]}, kClipLow, kClipHigh);
        s.sum[c + 1] = s.sum[c] + v;
        s.sum2[c + 1] = s.sum2[c] + v * v;
    }
    const auto window = static_cast<std::size_t>(kLocalWindow / cellMetres_);
    // The seabed's level and spread nearer in than a cell: a shadow is darker than the ground in
    // front of the object, and a long one would pull a window about its own start down.
    const auto local = [&](std::size_t c, double& mean, double& spread) {
        std::size_t a = c > 2 * window ? c - 2 * window : 0;
        std::size_t b = std::max(a + window, c);
        if (b > count) {
            b = count;
            a = b > window ? b - window : 0;
        }
        const double m = static_cast<double>(b - a);
        mean = std::max((s.sum[b] - s.sum[a]) / m, 0.05);
        spread = std::sqrt(std::max(0.0, (s.sum2[b] - s.sum2[a]) / m - mean * mean));
        spread = std::max(spread, kMinSpread);
    };
    const auto first = std::max<std::size_t>(
        1, static_cast<std::size_t>((altitude * (1 + kNadirShare) + kNadirMargin) / cellMetres_));
    const auto minShadow = std::max<std::size_t>(2, static_cast<std::size_t>(kMinShadow / cellMetres_));
    const double floor = 0.5 * Threshold();
    std::size_t c = first;
    while (c < count) {
        double mean = 0, spread = 0;
        local(c, mean, spread);
        if (p[c] < kShadowLevel * mean) {
            // A shadow: cells below the shadow level, a single brighter cell allowed.
            std::size_t to = c;
            double sum = 0;
            while (to < count && (p[to] < kShadowLevel * mean ||
                                  (to + 1 < count && p[to + 1] < kShadowLevel * mean && p[to] < mean))) {
                sum += p[to];
                ++to;
            }
            const std::size_t cells = to - c;
            if (cells >= minShadow) {
                const double slant = static_cast<double>(c) * cellMetres_;
                // Its highlight: the brightest cell just before it.
                const auto back = static_cast<std::size_t>((kShadowGap + 0.01 * slant) / cellMetres_) + 1;
                std::size_t peak = c;
                for (std::size_t k = c > back + first ? c - back : first; k < c; ++k) {
                    if (peak == c || p[k] > p[peak]) {
                        peak = k;
                    }
                }
                const double highlight = peak < c ? p[peak] / mean : 0.0;
                const double depth = 1.0 - sum / static_cast<double>(cells) / mean;
                const double length = static_cast<double>(cells) * cellMetres_;
                Hit hit;
                hit.height = geo::ShadowHeight(altitude, length, static_cast<double>(to) * cellMetres_);
                // The shadow is the evidence that something stands above the seabed, and how
                // high; its bright face the other half. A low shadow behind a dull face is the
                // seabed's own relief (rock, ripples, the lee of a sand wave); a short shadow
                // behind a bright face is a low object seen from high up.
                const double bright = std::min(2.0, std::max(0.0, highlight - 1.0) / 0.5);
                const double dark = depth / 0.5 * std::min(1.0, length / 0.5);
                const bool standing =
                    std::isfinite(hit.height) && (hit.height >= kMinHeight || bright >= 1.0);
                // Rough ground (rock, boulder-strewn gravel) casts shadows of its own: the more
                // the seabed around varies, the more a target must stand out of it.
                const double rough = std::clamp(kSmoothSpread / spread, kRoughFloor, 1.0);
                hit.score = standing ? (0.5 * bright + 0.5 * dark) * rough : 0.0;
                // The object lies between its bright face and the top that casts the shadow.
                hit.slant = peak < c && highlight > 1.2
                                ? 0.5 * (static_cast<double>(peak) + 0.5 + slant / cellMetres_) * cellMetres_
                                : slant;
                hit.cell = static_cast<double>(peak);
                if (hit.score >= floor) {
                    s.hits.push_back(hit);
                    // Its face and shadow with a margin: the face may be longer than the gap.
                    const std::size_t margin = back + static_cast<std::size_t>(kGuardMargin / cellMetres_);
                    std::fill(s.guard.begin() + static_cast<std::ptrdiff_t>(c > margin ? c - margin : 0),
                              s.guard.begin() + static_cast<std::ptrdiff_t>(std::min(count, to + margin / 4)),
                              std::uint8_t{1});
                }
            }
            c = std::max(to, c + 1);
            continue;
        }
        if (static_cast<double>(c) * cellMetres_ < kStrongNear * altitude && p[c] > kStrongLevel * mean &&
            p[c] > mean + kStrongSigmas * spread) {
            // A strong, compact echo with no shadow to speak of: near nadir the shadow of a low
            // object is a few centimetres of slant range.
            std::size_t to = c;
            std::size_t peak = c;
            while (to < count && p[to] > 0.6 * kStrongLevel * mean) {
                if (p[to] > p[peak]) {
                    peak = to;
                }
                ++to;
            }
            const double run = static_cast<double>(to - c) * cellMetres_;
            Hit hit;
            hit.height = kNaN;
            hit.slant = (static_cast<double>(peak) + 0.5) * cellMetres_;
            hit.cell = static_cast<double>(peak);
            hit.score = run <= 2.0 ? (p[peak] / mean - 1.0) / (kStrongLevel + 0.5) : 0.0;
            if (hit.score >= floor) {
                s.hits.push_back(hit);
                std::fill(s.guard.begin() + static_cast<std::ptrdiff_t>(c),
                          s.guard.begin() + static_cast<std::ptrdiff_t>(to), std::uint8_t{1});
            }
            c = std::max(to, c + 1);
            continue;
        }
        ++c;
    }
}

void CSideScanDetector::Merge(SideState& s, geo::Side side, const geo::LineFacts& facts,
                              std::vector<Detection>& out) {
    const double altitude = facts.nav->altitude;
    for (const Hit& hit : s.hits) {
        // The open object whose last hit lies nearest in range, within the tolerance: an object
        // drifts in range from ping to ping as the vehicle yaws and the altitude changes, and a
        // wreck's hull and the debris beside it stay separate objects.
        Cluster* into = nullptr;
        double nearest = std::max(kRangeTolerance, 0.02 * hit.slant);
        for (Cluster& c : s.open) {
            const double apart = std::abs(hit.slant - c.lastSlant);
            if (ping_ - c.lastPing <= kMaxGap && apart <= nearest) {
                nearest = apart;
                into = &c;
            }
        }
        if (into == nullptr) {
            s.open.emplace_back();
            into = &s.open.back();
            into->nearSlant = into->farSlant = hit.slant;
            into->firstPing = ping_;
        }
        Cluster& c = *into;
        c.nearSlant = std::min(c.nearSlant, hit.slant);
        c.farSlant = std::max(c.farSlant, hit.slant);
        if (c.lastPing != ping_ || c.hits == 0) {
            ++c.hits; // pings that saw it, not hits within one ping
        }
        c.lastPing = ping_;
        c.lastSlant = hit.slant;
        if (std::isfinite(hit.height)) {
            c.tallest = std::max(c.tallest, hit.height);
        }
        const double ground = geo::GroundRange(hit.slant, altitude);
        const auto position = geo::SeabedPosition(facts, side, ground, options_.layback);
        if (!c.first) {
            c.first = position;
        }
        c.last = position;
        if (hit.score > c.best.score) {
            c.best.side = side;
            c.best.time = facts.time;
            c.best.slantRange = hit.slant;
            c.best.groundRange = ground;
            c.best.position = position;
            c.best.height = hit.height;
            c.best.score = hit.score;
            const auto fromNadir = static_cast<std::uint32_t>(
                std::min<double>(facts.samplesPerSide - 1, hit.slant / facts.SlantPerSample()));
            c.best.lineIndex = geo::LineIndexOfSample(facts.samplesPerSide, side, fromNadir);
        }
    }
    // Objects the track has passed.
    std::erase_if(s.open, [&](Cluster& c) {
        if (ping_ - c.lastPing <= kMaxGap) {
            return false;
        }
        Close(s, c, facts.time);
        return true;
    });
    Release(s, facts.time, out);
}

void CSideScanDetector::Close(SideState& s, Cluster& c, double now) {
    if (c.hits < kMinPings || c.best.score < Threshold()) {
        return;
    }
    if (c.first && c.last && c.tallest < kTallFeature && geo::Distance(*c.first, *c.last) > kLongFeature) {
        return; // a long, low feature along the track
    }
    Detection d = c.best;
    d.pings = c.hits;
    if (!std::isfinite(d.height) && c.tallest > 0) {
        d.height = c.tallest;
    }
    // Joins what it lies next to among those held, and they join each other in turn.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t k = 0; k < s.held.size(); ++k) {
            const Detection& h = s.held[k];
            if (!d.position || !h.position || geo::Distance(*d.position, *h.position) > kJoinDistance) {
                continue;
            }
            const int pings = d.pings + h.pings;
            const double height = std::fmax(d.height, h.height);
            if (h.score > d.score) {
                d = h;
            }
            d.pings = pings;
            d.height = height;
            s.held.erase(s.held.begin() + static_cast<std::ptrdiff_t>(k));
            s.heldSince.erase(s.heldSince.begin() + static_cast<std::ptrdiff_t>(k));
            joined = true;
            break;
        }
    }
    s.held.push_back(d);
    s.heldSince.push_back(now);
}

void CSideScanDetector::Release(SideState& s, double now, std::vector<Detection>& out) {
    for (std::size_t k = 0; k < s.held.size();) {
        // A line without a time releases at once.
        if (!(now - s.heldSince[k] < kHoldSeconds)) {
            out.push_back(s.held[k]);
            s.held.erase(s.held.begin() + static_cast<std::ptrdiff_t>(k));
            s.heldSince.erase(s.heldSince.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            ++k;
        }
    }
}

} // namespace detect
