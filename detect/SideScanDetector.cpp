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
// Metres nearer in than a cell over which its local level and spread are taken.
constexpr double kLocalWindow = 4.0;
// Nothing is looked for in the first return: its edge moves with the altitude faster than the
// running mean follows.
constexpr double kNadirMargin = 1.5; // m of slant past the altitude
constexpr double kNadirShare = 0.05; // and this share of the altitude
// A compact echo: three cells stand this many times the local level and this many local
// spreads above it, over at most kBlobRun of slant; it scores 1 at kBlobRef times the level.
constexpr double kBlobLevel = 1.6;
constexpr double kBlobSigmas = 5.0;
constexpr double kNearBlobSigmas = 3.0; // within kStrongNear
constexpr double kBlobKeep = 0.75;      // of kBlobLevel, while the echo lasts
constexpr double kBlobRun = 2.0;
constexpr double kBlobRef = 2.4;
constexpr double kStrongNear = 2.0; // altitudes of slant within which shadows are too short to measure
constexpr double kClipLow = 0.4;    // the seabed's own range on the normalised scale
constexpr double kClipHigh = 1.6;
constexpr double kShadowLevel = 0.5;  // a shadow stays below this share of the local level
constexpr double kShadowGap = 0.6;    // m of slant a shadow may start past its highlight
constexpr double kMinShadow = 0.15;   // m of slant
constexpr double kMinHeight = 0.4;    // m, from the shadow: lower is the seabed's own relief
constexpr double kGuardMargin = 2.0;  // m before a shadow kept out of the background
constexpr double kSmoothSpread = 0.3; // local spread of smooth ground, on the normalised scale
constexpr double kRoughFloor = 0.7;
constexpr double kMinSpread = 0.12; // floor of the local spread, on the normalised scale
// Texture: the mean departure from the seabed's level of the picture smoothed over a metre,
// averaged over the last kTexturePings pings and kTextureWindow either side. Plain sand and mud
// read about 0.1, rock outcrop and sand-wave fields 0.2 and more; above kTextureLevel a
// candidate's score falls with it, to no less than kTextureFloor of itself.
constexpr double kTextureWindow = 10.0; // m
constexpr float kTexturePings = 24.0f;
constexpr double kTextureLevel = 0.15;
constexpr double kTextureFloor = 0.8;
constexpr std::uint64_t kMaxGap = 6;    // pings without a hit that end an object
constexpr double kRangeTolerance = 2.0; // m of slant between the hits of one object
constexpr int kMinPings = 2;
constexpr double kLongFeature = 15.0; // m along the track: a crest or a scar, unless tall
constexpr double kTallFeature = 1.0;  // m
// The parts of one object touch: what they cover (face to shadow) lies within kTouchDistance;
// for what stands kTallPart or more, a wreck's hull and superstructure, within kTallTouch, its
// shadow included.
constexpr double kTouchDistance = 1.5; // m
constexpr double kTallPart = 2.0;      // m
constexpr double kTallTouch = 8.0;     // m
constexpr double kSpotSpacing = 0.5;   // m between the places kept of what an object covers
constexpr std::size_t kMaxSpots = 256; // of one object
constexpr double kLongestHold = 60.0;  // s an object passed may wait while more of it is seen
constexpr double kHoldSeconds = 12.0;  // an object passed waits this long for more of itself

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
        s.pings = 0;
    }
    std::fill(std::begin(altitudes_), std::end(altitudes_), 0.0);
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
    // The first return of the last few dozen pings: where it was, the running mean still holds
    // water or seabed that is no longer there, and nothing is looked for.
    altitudes_[ping_ % kEdgePings] = altitude;
    double edge = altitude;
    for (std::size_t k = 0; k < std::min<std::uint64_t>(ping_, kEdgePings); ++k) {
        edge = std::max(edge, altitudes_[k]);
    }
    for (int k = 0; k < 2; ++k) {
        SideState& s = sides_[k];
        const geo::Side side = k == 0 ? geo::Side::Port : geo::Side::Starboard;
        FillCells(s, line, side, n);
        Normalise(s, altitude);
        s.hits.clear();
        if (s.pings > kWarmUp) {
            FindHits(s, altitude, edge);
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
    // One ping, not an average of a few: at a few pings a second a small stone's shadow is on
    // one ping or two, and an average would fill it in.
    const float alpha = 1.0f / static_cast<float>(std::min<double>(s.pings + 1, kBackgroundPings));
    s.now.resize(count);
    s.previous.resize(count, 1.0f);
    s.picture.resize(count);
    for (std::size_t c = 0; c < count; ++c) {
        s.now[c] = s.cells[c] / (std::max(s.background[c], 1e-3f) * scale);
        s.picture[c] = 0.5f * (s.now[c] + s.previous[c]);
    }
    std::swap(s.now, s.previous);
    s.scale = scale;
    s.alpha = alpha;
    s.guard.assign(count, 0);
    ++s.pings;
}

void CSideScanDetector::UpdateBackground(SideState& s) {
    const std::vector<float>& now = s.previous; // this ping's, since the swap
    for (std::size_t c = 0; c < s.background.size(); ++c) {
        if (s.guard[c]) {
            continue; // a target, or one that stays at one range, must not become the background
        }
        const float bg = std::max(s.background[c], 1e-3f);
        const float clipped = std::clamp(now[c], 0.2f, 3.0f) * bg * s.scale;
        s.background[c] = bg + s.alpha * (clipped - bg);
    }
}

void CSideScanDetector::FindHits(SideState& s, double altitude, double edge) {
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
    // Texture, the picture smoothed over a metre (speckle out, blocks and crests in) against the
    // seabed's level; averaged over pings, so that a target's own few pings hardly count.
    {
        const auto box = static_cast<std::size_t>(1.0 / cellMetres_);
        s.smooth.assign(count, 1.0f);
        for (std::size_t c = box; c + box < count; ++c) {
            s.smooth[c] = static_cast<float>((s.sum[c + box / 2] - s.sum[c - box / 2]) /
                                             static_cast<double>(2 * (box / 2)));
        }
        if (s.texture.size() != count) {
            s.texture.assign(count, 0.0f);
        }
        const float a = 1.0f / kTexturePings;
        for (std::size_t c = 0; c < count; ++c) {
            s.texture[c] += a * (std::abs(s.smooth[c] - 1.0f) - s.texture[c]);
        }
        s.tsum.assign(count + 1, 0.0);
        for (std::size_t c = 0; c < count; ++c) {
            s.tsum[c + 1] = s.tsum[c] + s.texture[c];
        }
    }
    const auto tw = static_cast<std::size_t>(kTextureWindow / cellMetres_);
    // What a candidate's score keeps on textured ground.
    const auto textured = [&](std::size_t c) {
        const std::size_t a = c > tw ? c - tw : 0;
        const std::size_t b = std::min(count, c + tw + 1);
        const double texture = (s.tsum[b] - s.tsum[a]) / static_cast<double>(b - a);
        return std::clamp(kTextureLevel / texture, kTextureFloor, 1.0);
    };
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
        1, static_cast<std::size_t>((edge * (1 + kNadirShare) + kNadirMargin) / cellMetres_));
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
                // Only near nadir is a short shadow all that an object shows: farther out, where
                // the shadow of anything worth proposing is long enough to measure, a bright face
                // with a short shadow is a facet of rock or a ripple's flank.
                const bool standing =
                    std::isfinite(hit.height) &&
                    (hit.height >= kMinHeight || (bright >= 1.0 && slant < kStrongNear * altitude));
                // Rough ground (rock, boulder-strewn gravel) casts shadows of its own: the more
                // the seabed around varies, the more a target must stand out of it.
                const double rough = std::clamp(kSmoothSpread / spread, kRoughFloor, 1.0);
                hit.score = standing ? (0.5 * bright + 0.5 * dark) * rough : 0.0;
                // The object lies between its bright face and the top that casts the shadow.
                hit.slant = peak < c && highlight > 1.2
                                ? 0.5 * (static_cast<double>(peak) + 0.5 + slant / cellMetres_) * cellMetres_
                                : slant;
                hit.cell = static_cast<double>(peak);
                hit.nearEnd = static_cast<double>(peak) * cellMetres_;
                hit.farEnd = hit.height >= kTallPart ? static_cast<double>(to) * cellMetres_ : slant;
                hit.score *= textured(c);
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
        const double bright3 = c + 1 < count ? (p[c - 1] + p[c] + p[c + 1]) / 3.0 : p[c];
        // Near nadir the ground's own spread is the beam's steep look at it, not clutter.
        const double sigmas =
            static_cast<double>(c) * cellMetres_ < kStrongNear * altitude ? kNearBlobSigmas : kBlobSigmas;
        if (bright3 > kBlobLevel * mean && bright3 > mean + sigmas * spread) {
            // A compact echo that stands out of the ground in front of it: near nadir the
            // shadow of a low object is a few centimetres of slant range, and far out over dark
            // ground a small one's shadow is hardly darker than the ground.
            std::size_t to = c;
            std::size_t peak = c;
            while (to + 1 < count && (p[to - 1] + p[to] + p[to + 1]) / 3.0 > kBlobKeep * kBlobLevel * mean) {
                if (p[to] > p[peak]) {
                    peak = to;
                }
                ++to;
            }
            const double run = static_cast<double>(to - c) * cellMetres_;
            const double peak3 = (p[peak - 1] + p[peak] + p[std::min(count - 1, peak + 1)]) / 3.0;
            Hit hit;
            hit.height = kNaN;
            hit.slant = (static_cast<double>(peak) + 0.5) * cellMetres_;
            hit.cell = static_cast<double>(peak);
            hit.nearEnd = static_cast<double>(c) * cellMetres_;
            hit.farEnd = static_cast<double>(to) * cellMetres_;
            const double rough = std::clamp(kSmoothSpread / spread, kRoughFloor, 1.0);
            hit.score =
                run <= kBlobRun ? (peak3 / mean - 1.0) / (kBlobRef - 1.0) * rough * textured(peak) : 0.0;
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
        // What the object covers on this ping, from its face to where its shadow starts.
        for (double slant = hit.nearEnd;; slant += kSpotSpacing) {
            const double at = std::min(slant, hit.farEnd);
            const auto place =
                geo::SeabedPosition(facts, side, geo::GroundRange(at, altitude), options_.layback);
            if (place) {
                const Spot spot = SpotOf(*place);
                bool near = false;
                for (std::size_t k = c.spots.size() > 40 ? c.spots.size() - 40 : 0;
                     k < c.spots.size() && !near; ++k) {
                    near =
                        std::hypot(spot.north - c.spots[k].north, spot.east - c.spots[k].east) < kSpotSpacing;
                }
                if (!near) {
                    c.spots.push_back(spot);
                }
                Thin(c.spots);
            }
            if (at >= hit.farEnd) {
                break;
            }
        }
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
    // Joins what it lies next to or touches among those held, and they join each other in turn:
    // the parts of a wreck, its hull, superstructure and mast, come one after another, each
    // from where the last ended.
    Held mine{d, now, now, std::move(c.spots)};
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t k = 0; k < s.held.size(); ++k) {
            Held& h = s.held[k];
            if (!Touches(mine, h)) {
                continue;
            }
            const int pings = mine.detection.pings + h.detection.pings;
            const double height = std::fmax(mine.detection.height, h.detection.height);
            // The proposal lies where the object is surest, or on its tallest part when one
            // stands tall: a wreck's, not a piece of debris beside it that happens to score higher.
            const double score = std::fmax(mine.detection.score, h.detection.score);
            const bool tall = std::fmax(mine.detection.height, h.detection.height) >= kTallPart;
            if (tall ? h.detection.height > mine.detection.height
                     : h.detection.score > mine.detection.score) {
                mine.detection = h.detection;
            }
            mine.detection.score = score;
            mine.detection.pings = pings;
            mine.detection.height = height;
            mine.spots.insert(mine.spots.end(), h.spots.begin(), h.spots.end());
            mine.first = std::fmin(mine.first, h.first);
            Thin(mine.spots);
            s.held.erase(s.held.begin() + static_cast<std::ptrdiff_t>(k));
            joined = true;
            break;
        }
    }
    s.held.push_back(std::move(mine));
}

bool CSideScanDetector::Touches(const Held& a, const Held& b) {
    // A wreck's parts lie further apart than a stone's: what stands tall reaches further.
    const bool tall = std::fmax(a.detection.height, b.detection.height) >= kTallPart;
    return Touches(a.spots, b.spots, tall ? kTallTouch : kTouchDistance);
}

void CSideScanDetector::Thin(std::vector<Spot>& spots) {
    // Something long (a pipeline, a scar, the same thing seen while the vehicle stands still):
    // every other place is enough to tell what it touches.
    while (spots.size() > kMaxSpots) {
        for (std::size_t k = 0; 2 * k < spots.size(); ++k) {
            spots[k] = spots[2 * k];
        }
        spots.resize((spots.size() + 1) / 2);
    }
}

bool CSideScanDetector::Touches(const std::vector<Spot>& a, const std::vector<Spot>& b, double within) {
    if (a.empty() || b.empty()) {
        return false;
    }
    // Most pairs lie far apart: their bounding boxes say so at once.
    const auto box = [](const std::vector<Spot>& spots, Spot& low, Spot& high) {
        low = high = spots.front();
        for (const Spot& p : spots) {
            low = {std::min(low.north, p.north), std::min(low.east, p.east)};
            high = {std::max(high.north, p.north), std::max(high.east, p.east)};
        }
    };
    Spot lowA, highA, lowB, highB;
    box(a, lowA, highA);
    box(b, lowB, highB);
    if (lowA.north - highB.north > within || lowB.north - highA.north > within ||
        lowA.east - highB.east > within || lowB.east - highA.east > within) {
        return false;
    }
    for (const Spot& p : a) {
        for (const Spot& q : b) {
            if (std::hypot(p.north - q.north, p.east - q.east) <= within) {
                return true;
            }
        }
    }
    return false;
}

CSideScanDetector::Spot CSideScanDetector::SpotOf(const geo::GeoPoint& p) {
    if (!origin_) {
        origin_ = p;
    }
    constexpr double kMetresPerDegree = 111'320.0;
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
    return {(p.latitude - origin_->latitude) * kMetresPerDegree,
            (p.longitude - origin_->longitude) * kMetresPerDegree *
                std::cos(origin_->latitude * kRadiansPerDegree)};
}

void CSideScanDetector::Release(SideState& s, double now, std::vector<Detection>& out) {
    for (std::size_t k = 0; k < s.held.size();) {
        // Still waits while more of it is being seen: a long wreck takes longer to pass than
        // the hold; but not for ever.
        for (const Cluster& c : s.open) {
            if (std::isfinite(now) && now - s.held[k].first < kLongestHold &&
                Touches(c.spots, s.held[k].spots,
                        std::fmax(c.tallest, s.held[k].detection.height) >= kTallPart ? kTallTouch
                                                                                      : kTouchDistance)) {
                s.held[k].since = now;
                break;
            }
        }
        // A line without a time releases at once.
        if (!(now - s.held[k].since < kHoldSeconds)) {
            out.push_back(s.held[k].detection);
            s.held.erase(s.held.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            ++k;
        }
    }
}

} // namespace detect
