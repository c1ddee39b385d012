#pragma once
// Measures how well a contact marked on the high-frequency waterfall lands on the seabed: a
// simulated survey is played through the console, every line is kept as the waterfall receives
// it (its samples and facts), and for each target of the survey's truth the strongest highlight
// near where the target should be is taken as the operator's double-click would take it, then
// placed on WGS84 through the same geometry the waterfall's pick uses (geo::SamplePosition), and
// its height read from its shadow with geo::ShadowHeight.

#include "geo/Geodesy.h"
#include "geo/SonarGeometry.h"
#include "link/DisplayRouting.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace contact_accuracy {

struct Line {
    geo::LineFacts facts;
    std::vector<std::uint8_t> samples;
};

// The lines of the high-frequency side scan, as the displays receive them.
class CLineRecorder : public ISonarLineSink {
public:
    void OnSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                     const geo::LineFacts& facts) override {
        if (channel == kSonarChannelHighFrequency && bytes != nullptr)
            lines.push_back({facts, std::vector<std::uint8_t>(bytes, bytes + count)});
    }
    std::vector<Line> lines;
};

struct Target {
    int id = 0;
    std::string kind;
    double latitude = 0, longitude = 0, height = 0, length = 0, width = 0;
};

// The simulator's truth file (id,kind,latitude,longitude,height,length,width).
inline std::vector<Target> ReadTruth(const std::string& path) {
    std::vector<Target> targets;
    std::ifstream in(path);
    std::string row;
    std::getline(in, row); // the header
    while (std::getline(in, row)) {
        std::replace(row.begin(), row.end(), ',', ' ');
        std::istringstream fields(row);
        Target t;
        if (fields >> t.id >> t.kind >> t.latitude >> t.longitude >> t.height >> t.length >> t.width)
            targets.push_back(t);
    }
    return targets;
}

struct Result {
    Target target;
    bool measured = false;
    double slantRange = 0;                  // of the highlight
    double rangeShare = 0;                  // ground range of the target over the range
    double positionError = 0;               // m
    double allowed = 0;                     // max(1 m, 1 % of the slant range)
    double height = NAN;                    // from the shadow
    double heightError = NAN;               // share of the height the sound grazes
    double grazed = NAN;                    // that height (m)
    double highlightOffset = 0;             // where its strongest echo should be placed (m before it)
    double layoverPerHeight = 0;            // how much nearer a face that high is placed there
    double alongError = 0, acrossError = 0; // of the highlight, in the vehicle's frame
    std::size_t line = 0;                   // of the highlight: its place among the lines played (0 first)
    std::uint32_t lineIndex = 0;            // and its index within the line
    geo::GeoPoint position;                 // where it was placed
};

// Where a line's vehicle sees a point: metres ahead along its heading, and abeam (+ starboard).
inline void AlongAcross(const geo::NavFix& nav, const geo::GeoPoint& p, double& along, double& across) {
    const geo::GeodesicLine g = geo::Inverse({nav.latitude, nav.longitude}, p);
    const double relative = (g.azimuth - nav.heading) / geo::kDegreesPerRadian;
    along = g.distance * std::cos(relative);
    across = g.distance * std::sin(relative);
}

// The samples of a side outward from nadir, k = 0 nearest.
inline std::uint8_t SampleAt(const Line& line, geo::Side side, std::uint32_t k) {
    return line.samples[geo::LineIndexOfSample(line.facts.samplesPerSide, side, k)];
}

inline double Median(std::vector<double> v) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// A side's samples outward from nadir, each the mean of the samples within half a window of it:
// speckle evened out over a few pulse lengths, as the eye takes a grey rather than single dots.
inline std::vector<double> SmoothedSide(const Line& line, geo::Side side, std::uint32_t window) {
    const std::uint32_t n = line.facts.samplesPerSide;
    std::vector<double> sum(n + 1, 0.0);
    for (std::uint32_t k = 0; k < n; ++k)
        sum[k + 1] = sum[k] + SampleAt(line, side, k);
    std::vector<double> out(n);
    const std::uint32_t half = window / 2;
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint32_t from = k > half ? k - half : 0;
        const std::uint32_t to = std::min(n, k + half + 1);
        out[k] = (sum[to] - sum[from]) / double(to - from);
    }
    return out;
}

// Where a shadow lies on a smoothed side, in samples from nadir (edges interpolated between
// samples).
struct ShadowSpan {
    double start = 0; // where the target's echo has fallen to half the seabed's level
    double end = 0;   // where the seabed's echo is back to half its level
};

// The shadow behind a target's highlight at sample `peak`, within `limit` samples of it: the
// level falls from the highlight below `kDark` of the seabed's level and stays below `kLit` until
// the seabed comes back (a hysteresis, so that speckle within the shadow or on the seabed does not
// end or start it). Each edge is taken where the level crosses half the seabed's, the middle of
// its soft edge, the way an operator puts the cursor on a blurred boundary.
inline std::optional<ShadowSpan> FindShadow(const std::vector<double>& level, std::size_t peak, double seabed,
                                            std::size_t limit) {
    constexpr double kDark = 0.3, kHalf = 0.5, kLit = 0.7;
    const std::size_t last = std::min(level.size(), peak + limit);
    std::size_t dark = peak;
    while (dark < last && level[dark] >= kDark * seabed)
        ++dark;
    if (dark >= last)
        return std::nullopt;
    std::size_t lit = dark;
    while (lit < last && level[lit] < kLit * seabed)
        ++lit;
    if (lit >= last)
        return std::nullopt;
    // The half-level crossings next to each: k with level[k] on one side and level[k + 1] on
    // the other, the edge between them in proportion.
    const auto crossing = [&](std::size_t k) {
        const double a = level[k], b = level[k + 1], half = kHalf * seabed;
        return double(k) + (a == b ? 0.5 : std::clamp((half - a) / (b - a), 0.0, 1.0));
    };
    std::size_t down = dark;
    while (down > peak && level[down] < kHalf * seabed)
        --down;
    std::size_t up = lit;
    while (up > dark && level[up - 1] >= kHalf * seabed)
        --up;
    ShadowSpan s{crossing(down), crossing(up - 1)};
    if (!(s.end > s.start))
        return std::nullopt;
    return s;
}

// The height a shadow measures: that of the point where the line of sight over the target
// grazes it, for the simulator's boulders and debris a dome (half an ellipsoid of the target's
// height over a circle of its length). Sound that comes down steeply grazes a dome well down its
// far side, so its shadow tells less than its top; a target of another shape is taken at its top.
// The grazing point is where the dome's slope equals the line of sight's, found by iterating on
// the line of sight's depression from the sonar at `altitude`, the dome's middle `ground` metres
// abeam.
inline double GrazedHeight(const Target& target, double altitude, double ground) {
    if (target.kind == "wreck" || !(target.height > 0) || !(target.length > 0))
        return target.height;
    const double r = 0.5 * target.length, h = target.height;
    double u = 0, z = h; // the grazing point: share of the radius beyond the middle, height
    for (int i = 0; i < 20; ++i) {
        const double slope = (altitude - z) / (ground + u * r); // tangent of the depression
        const double m = r / h * slope;
        u = m / std::sqrt(1 + m * m);
        z = h / std::sqrt(1 + m * m);
    }
    return z;
}

// How far before a target's middle the waterfall places its strongest echo, on a flat seabed:
// for a dome, the face whose normal points at the sonar answers strongest, |u| of its radius
// before the middle and z above the seabed, where the dome's slope (h / r) |u| / sqrt(1 - u^2)
// equals the line of sight's cotangent ground / altitude; and a point z above the seabed comes
// back at the slant range of the seabed about z altitude / ground nearer. A wreck's strongest
// echo may come from anywhere along its hull.
inline double HighlightOffset(const Target& target, double altitude, double ground) {
    if (target.kind == "wreck")
        return 0.5 * std::hypot(target.length, target.width);
    if (!(target.height > 0) || !(target.length > 0) || !(altitude > 0) || !(ground > 0))
        return 0;
    const double r = 0.5 * target.length, h = target.height;
    const double k = r / h * ground / altitude;
    const double u = k / std::sqrt(1 + k * k);
    const double z = h / std::sqrt(1 + k * k);
    return u * r + z * altitude / ground;
}

inline Result MeasureTarget(const std::vector<Line>& lines, const Target& target) {
    Result r;
    r.target = target;
    const geo::GeoPoint truth{target.latitude, target.longitude};
    // The line abeam of the target.
    std::size_t abeam = lines.size();
    double best = 1e9, across = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].facts.nav)
            continue;
        double along = 0, x = 0;
        AlongAcross(*lines[i].facts.nav, truth, along, x);
        if (std::fabs(along) < best) {
            best = std::fabs(along);
            abeam = i;
            across = x;
        }
    }
    // Passed within the stretch played: abeam of a line that is not its first or last.
    if (abeam == lines.size() || best > 0.5 || abeam == 0 || abeam + 1 == lines.size())
        return r;
    const Line& middle = lines[abeam];
    const geo::Side side = across > 0 ? geo::Side::Starboard : geo::Side::Port;
    const double range = middle.facts.range;
    r.rangeShare = std::fabs(across) / range;
    const double altitude = middle.facts.nav->altitude;
    const double predicted = std::sqrt(across * across + altitude * altitude);
    const double perSample = middle.facts.SlantPerSample();
    // The strongest highlight within 1.5 m of where the target should be, over the lines within
    // 1.5 m along the track: the samples averaged over 10 cm and three lines first, as the eye
    // takes a highlight rather than a single speckle.
    std::vector<const Line*> near;
    for (const Line& line : lines) {
        if (!line.facts.nav || line.facts.samplesPerSide != middle.facts.samplesPerSide)
            continue;
        double along = 0, x = 0;
        AlongAcross(*line.facts.nav, truth, along, x);
        if (std::fabs(along) <= 1.5)
            near.push_back(&line);
    }
    const Line* hitLine = nullptr;
    std::uint32_t hit = 0;
    double strongest = -1;
    const auto half = std::max<std::uint32_t>(1, std::uint32_t(0.05 / perSample));
    const auto first = std::uint32_t(std::max(0.0, (predicted - 1.5) / perSample)) + half;
    const auto last = std::min<std::uint32_t>(middle.facts.samplesPerSide - half,
                                              std::uint32_t((predicted + 1.5) / perSample));
    for (std::size_t i = 1; i + 1 < near.size(); ++i) {
        for (std::uint32_t k = first; k < last; ++k) {
            double sum = 0;
            for (std::size_t j = i - 1; j <= i + 1; ++j)
                for (std::uint32_t q = k - half; q <= k + half; ++q)
                    sum += SampleAt(*near[j], side, q);
            if (sum > strongest) {
                strongest = sum;
                hit = k;
                hitLine = near[i];
            }
        }
    }
    if (hitLine == nullptr)
        return r;
    const auto position = geo::SamplePosition(hitLine->facts, side, hit);
    if (!position)
        return r;
    r.measured = true;
    r.line = std::size_t(hitLine - lines.data());
    r.lineIndex = geo::LineIndexOfSample(hitLine->facts.samplesPerSide, side, hit);
    r.position = *position;
    r.slantRange = geo::SlantRangeOfSample(hitLine->facts, hit);
    r.positionError = geo::Distance(*position, truth);
    {
        double a1 = 0, x1 = 0, a2 = 0, x2 = 0;
        AlongAcross(*hitLine->facts.nav, truth, a1, x1);
        AlongAcross(*hitLine->facts.nav, *position, a2, x2);
        r.alongError = a2 - a1;
        r.acrossError = std::fabs(x2) - std::fabs(x1);
    }
    r.allowed = std::max(1.0, 0.01 * r.slantRange);
    r.highlightOffset = HighlightOffset(target, altitude, std::fabs(across));
    r.layoverPerHeight = altitude / std::fabs(across);
    // The height from the shadow on each line that passes within a third of the target's radius
    // of its middle, where it stands within a few percent of its full height, and the nearest
    // line at least; the median of them, as speckle moves a single line's edges.
    std::vector<double> heights;
    const double reach = std::max(0.3 * 0.5 * target.length, 0.0);
    const Line* nearest = nullptr;
    double nearestAlong = 1e9;
    for (const Line* line : near) {
        double along = 0, x = 0;
        AlongAcross(*line->facts.nav, truth, along, x);
        if (std::fabs(along) < nearestAlong) {
            nearestAlong = std::fabs(along);
            nearest = line;
        }
    }
    for (const Line* line : near) {
        double along = 0, x = 0;
        AlongAcross(*line->facts.nav, truth, along, x);
        if (line != nearest && std::fabs(along) > reach)
            continue;
        const auto level =
            SmoothedSide(*line, side, std::max<std::uint32_t>(1, std::uint32_t(0.1 / perSample)));
        const double lineAltitude = line->facts.nav->altitude;
        // The seabed's level: the median of the smoothed samples from a few metres before the
        // target to well beyond its shadow, clear of the first return below the vehicle.
        const auto at = [&](double slant) {
            return std::size_t(std::clamp(slant / perSample, 0.0, double(level.size())));
        };
        const auto from = at(std::max(predicted - 6.0, 1.3 * lineAltitude));
        const auto to = at(predicted + 14.0);
        if (to <= from + 100)
            continue;
        std::vector<double> seabed(level.begin() + long(from), level.begin() + long(to));
        std::nth_element(seabed.begin(), seabed.begin() + long(seabed.size() / 2), seabed.end());
        const auto span = FindShadow(level, hit, seabed[seabed.size() / 2], at(10.0));
        if (!span)
            continue;
        const double endSlant = geo::SlantRangeOfSample(line->facts, span->end);
        heights.push_back(geo::ShadowHeight(lineAltitude, (span->end - span->start) * perSample, endSlant));
    }
    if (!heights.empty()) {
        r.height = Median(heights);
        r.grazed = GrazedHeight(target, altitude, std::fabs(across));
        r.heightError = (r.height - r.grazed) / r.grazed;
    }
    return r;
}

// Whether a target's position can be measured by its strongest highlight: compact enough that
// the waterfall places that highlight within the allowed error of its middle, and no other target
// within 3 m whose highlights could be taken for its own, a taller one's face placed nearer by
// its layover.
inline bool IsCompactAndAlone(const Result& r, const std::vector<Target>& all) {
    if (r.highlightOffset > r.allowed)
        return false;
    for (const Target& other : all)
        if (other.id != r.target.id &&
            geo::Distance({r.target.latitude, r.target.longitude}, {other.latitude, other.longitude}) <
                3.0 + 0.5 * (other.length + r.target.length) + other.height * r.layoverPerHeight)
            return false;
    return true;
}

} // namespace contact_accuracy
