#pragma once
// A side scan's lines drawn from a flat seabed with objects on it, for the detector's tests.

#include "detect/SideScanDetector.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace detecttest {

using detect::CSideScanDetector;
using detect::Detection;
using geo::Side;

// Something standing on a flat seabed, seen on the pings from first to last.
struct Object {
    Side side = Side::Starboard;
    double ground = 40; // m abeam
    double height = 1.0;
    double size = 1.5; // m across, in range
    int first = 60, last = 70;
    double brightness = 3.0; // of its face against the seabed
};

// A line as a side scan draws it: dark water down to the altitude, then a seabed of speckle
// whose level fades with range, an object's bright face and, behind its top, its shadow as far as
// the line of sight over it meets the seabed again, d h / (h - H).
class CSurvey {
public:
    static constexpr std::uint32_t kSamples = 2000;
    static constexpr double kRange = 100;
    static constexpr double kPingSpacing = 0.3; // m along track

    double altitude = 15;
    double range = kRange; // a side's slant range, over the same sample count
    double gain = 1;       // the sonar's gain: a step in it moves every sample at once
    bool wide = false;     // Run gives the detector 16-bit lines, the samples sixteen times larger
    std::vector<Object> objects;

    geo::LineFacts Facts(int ping) const {
        geo::LineFacts f;
        f.time = 1.7e9 + 0.1 * ping;
        f.range = range;
        f.samplesPerSide = kSamples;
        // Northward at 3 m/s, from 59 N 10 E.
        f.nav = geo::NavFix{f.time, 59.0 + ping * kPingSpacing / 111'200.0, 10.0, 0.0, altitude, 40.0};
        return f;
    }

    std::vector<std::uint8_t> Line(int ping) {
        std::vector<std::uint8_t> line(2 * kSamples);
        const double dr = range / kSamples;
        for (int side = 0; side < 2; ++side) {
            for (std::uint32_t k = 0; k < kSamples; ++k) {
                const double slant = (k + 0.5) * dr;
                double level = 0;
                if (slant > altitude) {
                    const double x = slant / range;
                    level = 90 * (1 - 0.35 * x * x) * Speckle();
                    const double ground = std::sqrt(slant * slant - altitude * altitude);
                    for (const Object& o : objects) {
                        if ((o.side == Side::Port) != (side == 0) || ping < o.first || ping > o.last) {
                            continue;
                        }
                        const double end = o.ground * altitude / (altitude - o.height);
                        if (ground >= o.ground - o.size && ground < o.ground) {
                            level *= o.brightness;
                        } else if (ground >= o.ground && ground < end) {
                            level *= 0.06;
                        }
                    }
                }
                const double value = std::min(255.0, std::max(0.0, level * gain + 2 * Speckle()));
                const std::uint32_t index = side == 0 ? kSamples - 1 - k : kSamples + k;
                line[index] = static_cast<std::uint8_t>(value);
            }
        }
        return line;
    }

    std::vector<Detection> Run(CSideScanDetector& detector, int pings) {
        std::vector<Detection> out;
        for (int p = 0; p < pings; ++p) {
            const auto line = Line(p);
            if (wide) {
                const std::vector<std::uint16_t> wideLine(line.begin(), line.end());
                std::vector<std::uint16_t> scaled(wideLine.size());
                for (std::size_t k = 0; k < wideLine.size(); ++k) {
                    scaled[k] = static_cast<std::uint16_t>(16 * wideLine[k]);
                }
                detector.AddLine(Facts(p), std::span<const std::uint16_t>(scaled), out);
            } else {
                detector.AddLine(Facts(p), std::span<const std::uint8_t>(line), out);
            }
        }
        detector.Flush(out);
        return out;
    }

private:
    // Rayleigh amplitudes of mean 1 from a fixed sequence.
    double Speckle() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        const double u = static_cast<double>(state_ >> 11) * 0x1.0p-53;
        return 1.1284 * std::sqrt(-std::log(1.0 - 0.9999 * u));
    }
    std::uint64_t state_ = 12345;
};

} // namespace detecttest
