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
    double heightError = NAN;               // share of the true height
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

// The shadow behind sample k of a side, on three lines side by side; its slant ranges, or false
// when there is none.
inline bool ShadowOf(const Line* const lines[3], geo::Side side, std::uint32_t k, double& startSlant,
                     double& endSlant) {
    const geo::LineFacts& facts = lines[1]->facts;
    const std::uint32_t n = facts.samplesPerSide;
    const double perSample = facts.SlantPerSample();
    if (perSample <= 0)
        return false;
    // Averaged over 15 cm and the three lines: the shadow is a noisy dark grey, not black.
    const auto window = std::max<std::uint32_t>(1, std::uint32_t(0.15 / perSample));
    const auto level = [&](std::uint32_t at) {
        double sum = 0;
        for (int j = 0; j < 3; ++j)
            for (std::uint32_t i = at; i < at + window; ++i)
                sum += SampleAt(*lines[j], side, i);
        return sum / (3.0 * window);
    };
    const auto reach = [&](double metres) {
        return std::min<std::uint32_t>(n - window, k + std::uint32_t(metres / perSample));
    };
    // The seabed's level: the median a few metres beyond the target.
    std::vector<std::uint8_t> seabed;
    for (std::uint32_t i = reach(5.0); i < reach(12.0); ++i)
        seabed.push_back(SampleAt(*lines[1], side, i));
    if (seabed.size() < 100)
        return false;
    std::nth_element(seabed.begin(), seabed.begin() + seabed.size() / 2, seabed.end());
    const double median = seabed[seabed.size() / 2];
    // The shadow starts where the highlight ends (the echo drops below the seabed's level past
    // the target's top) and ends where the seabed's echo is back, above 80 % of its level for
    // 30 cm: its grey edge is lit partly.
    std::uint32_t start = k;
    while (start < reach(1.5) && level(start) < median)
        ++start; // onto the highlight
    while (start < reach(2.0) && level(start) >= median)
        ++start;
    if (start >= reach(2.0))
        return false;
    std::uint32_t end = start;
    const auto back = std::max<std::uint32_t>(1, std::uint32_t(0.3 / perSample));
    for (std::uint32_t lit = 0; end < n - window && lit < back; ++end)
        lit = level(end) >= 0.8 * median ? lit + 1 : 0;
    end -= back;
    // The averaging window reaches a half window past each edge.
    startSlant = geo::SlantRangeOfSample(facts, start + window / 2);
    endSlant = geo::SlantRangeOfSample(facts, end + window / 2);
    return end > start;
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
    // The longest shadow behind the target over the lines within a tenth of its size of abeam,
    // as the operator drags to the end of the shadow where it is longest.
    double longest = 0, endOfLongest = 0;
    for (std::size_t i = 1; i + 1 < near.size(); ++i) {
        double along = 0, x = 0;
        AlongAcross(*near[i]->facts.nav, truth, along, x);
        if (std::fabs(along) > std::max(0.1, 0.15 * target.length))
            continue;
        const auto k = std::uint32_t(
            std::sqrt(x * x + near[i]->facts.nav->altitude * near[i]->facts.nav->altitude) / perSample);
        const Line* const three[3] = {near[i - 1], near[i], near[i + 1]};
        double start = 0, end = 0;
        if (ShadowOf(three, side, k, start, end) && end - start > longest) {
            longest = end - start;
            endOfLongest = end;
        }
    }
    if (longest > 0) {
        r.height = geo::ShadowHeight(altitude, longest, endOfLongest);
        r.heightError = (r.height - target.height) / target.height;
    }
    return r;
}

// Whether a target's position can be measured by its strongest highlight: small enough that its
// highlight lies within a metre of its middle, and no other target within 3 m whose highlights
// could be taken for its own.
inline bool IsCompactAndAlone(const Target& target, const std::vector<Target>& all) {
    if (target.length > 2.0)
        return false;
    for (const Target& other : all)
        if (other.id != target.id &&
            geo::Distance({target.latitude, target.longitude}, {other.latitude, other.longitude}) <
                3.0 + 0.5 * (other.length + target.length))
            return false;
    return true;
}

inline double Median(std::vector<double> v) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

} // namespace contact_accuracy
