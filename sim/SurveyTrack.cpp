#include "sim/SurveyTrack.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesksim {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = 180.0 / kPi;
// WGS84, the datum of the navigation the vehicle reports.
constexpr double kWgs84A = 6'378'137.0;
constexpr double kWgs84F = 1 / 298.257223563;
constexpr double kWgs84E2 = kWgs84F * (2 - kWgs84F);
// Slow surge of the speed through the water.
constexpr double kSurge = 0.05;
constexpr double kSurgeOmega = 2 * kPi / 41.0;
// Step of the central differences that give the rates.
constexpr double kDelta = 0.05;

// A smooth swell that comes back every period seconds: 0 most of the time, 1 at its peak.
double Swing(double time, double period, double at, double width) {
    const double x = (std::fmod(time, period) - at) / width;
    return std::exp(-x * x);
}

// Radii of curvature of the ellipsoid at a latitude (radians): along the meridian, and of the
// prime vertical (east-west).
double MeridianRadius(double latitude) {
    const double s = std::sin(latitude);
    const double w = 1 - kWgs84E2 * s * s;
    return kWgs84A * (1 - kWgs84E2) / (w * std::sqrt(w));
}

double PrimeVerticalRadius(double latitude) {
    const double s = std::sin(latitude);
    return kWgs84A / std::sqrt(1 - kWgs84E2 * s * s);
}

double Wrap360(double degrees) {
    double h = std::fmod(degrees, 360.0);
    return h < 0 ? h + 360.0 : h;
}

} // namespace

CSurveyTrack::CSurveyTrack(const CSeafloor& seafloor, SurveyPlan plan) : seafloor_(seafloor), plan_(plan) {}

void LocalToGeographic(const SurveyPlan& plan, double north, double east, double& latitude,
                       double& longitude) {
    const double lat0 = plan.originLatitude / kDeg;
    latitude = lat0 + north / MeridianRadius(lat0);
    longitude = plan.originLongitude / kDeg + east / (PrimeVerticalRadius(lat0) * std::cos(lat0));
}

void FirstLinePoint(const SurveyPlan& plan, double along, double starboard, double& north, double& east) {
    const double az = plan.lineAzimuth / kDeg;
    north = plan.offsetNorth + along * std::cos(az) - starboard * std::sin(az);
    east = plan.offsetEast + along * std::sin(az) + starboard * std::cos(az);
}

void ChooseSurveyArea(const CSeafloor& seafloor, SurveyPlan& plan) {
    const double az = plan.lineAzimuth / kDeg;
    double bestScore = -1;
    double bestNorth = 0;
    double bestEast = 0;
    for (int cn = 0; cn < 8; ++cn) {
        for (int ce = 0; ce < 8; ++ce) {
            const double n0 = cn * 1000.0;
            const double e0 = ce * 1000.0;
            // The swath of the first 400 m of the first line, both sides.
            double sand = 0, rock = 0, mud = 0;
            int count = 0;
            for (int a = 0; a < 40; ++a) {
                for (int c = -3; c <= 3; ++c) {
                    const double along = plan.startDistance + a * 10.0;
                    const double across = c * 25.0;
                    const SeabedKind k = seafloor.KindAt(n0 + along * std::cos(az) - across * std::sin(az),
                                                         e0 + along * std::sin(az) + across * std::cos(az));
                    rock += k.rock;
                    mud += k.mud;
                    sand += std::max(0.0, 1.0 - k.rock - k.mud);
                    ++count;
                }
            }
            sand /= count;
            rock /= count;
            mud /= count;
            const double score = std::min(sand, 0.6) + 2 * std::min(rock, 0.15) + std::min(mud, 0.15);
            if (score > bestScore) {
                bestScore = score;
                bestNorth = n0;
                bestEast = e0;
            }
        }
    }
    plan.offsetNorth = bestNorth;
    plan.offsetEast = bestEast;
    // The line's start 60 m of latitude short of a whole degree; the first line heads north.
    double startNorth = 0, startEast = 0;
    FirstLinePoint(plan, plan.startDistance, 0, startNorth, startEast);
    const double whole = std::round(plan.originLatitude);
    const double sense = std::cos(az) >= 0 ? 1.0 : -1.0;
    plan.originLatitude = whole - (startNorth + sense * 60.0) / MeridianRadius(whole / kDeg) * kDeg;
}

void CSurveyTrack::PathPoint(double s, double& north, double& east, double& headingRad,
                             double& curvature) const {
    const double length = plan_.lineLength;
    const double spacing = plan_.lineSpacing;
    const double radius = 0.5 * spacing;
    const double period = length + kPi * radius;
    const double k = std::floor(s / period);
    const double within = s - k * period;
    const bool outbound = std::fmod(k, 2.0) == 0.0;
    const double c0 = k * spacing;
    // Along-line and cross-line coordinates, the direction in that frame (from +along towards
    // +cross, which is clockwise) and the signed curvature.
    double a = 0;
    double c = 0;
    double psi = 0;
    curvature = 0;
    if (within < length) {
        a = outbound ? within : length - within;
        c = c0;
        psi = outbound ? 0 : kPi;
    } else {
        const double phi = (within - length) / radius;
        c = c0 + radius - radius * std::cos(phi);
        if (outbound) {
            a = length + radius * std::sin(phi);
            psi = phi;
            curvature = 1.0 / radius;
        } else {
            a = -radius * std::sin(phi);
            psi = kPi - phi;
            curvature = -1.0 / radius;
        }
    }
    const double az = plan_.lineAzimuth / kDeg;
    north = plan_.offsetNorth + a * std::cos(az) - c * std::sin(az);
    east = plan_.offsetEast + a * std::sin(az) + c * std::cos(az);
    headingRad = az + psi;
}

double CSurveyTrack::DistanceAt(double time) const {
    return plan_.startDistance + plan_.speed * time +
           kSurge / kSurgeOmega * (1 - std::cos(kSurgeOmega * time));
}

double CSurveyTrack::SmoothedTurnRate(double time) const {
    // A vehicle does not bank the instant a turn begins; average the path's turn rate over six
    // seconds so that roll eases in and out.
    constexpr int kTaps = 13;
    double sum = 0;
    for (int i = 0; i < kTaps; ++i) {
        const double t = time - 3.0 + 6.0 * i / (kTaps - 1);
        double n = 0, e = 0, h = 0, curvature = 0;
        PathPoint(DistanceAt(t), n, e, h, curvature);
        sum += curvature * (plan_.speed + kSurge * std::sin(kSurgeOmega * t));
    }
    return sum / kTaps * kDeg;
}

double CSurveyTrack::Yaw(double time) {
    return 2.2 * std::sin(2 * kPi * time / 173.0 + 1.1) + 0.8 * std::sin(2 * kPi * time / 11.3);
}

double CSurveyTrack::AltitudeSetting(double time) const {
    // Two slow waves whose sum stays within the swing, so the nadir gap of the side scan breathes;
    // they start the run at 12 m.
    return plan_.altitude + plan_.altitudeSwing * (0.75 * std::sin(2 * kPi * time / 317.0 - 0.944) +
                                                   0.25 * std::sin(2 * kPi * time / 131.0 + 0.9));
}

double CSurveyTrack::DepthAt(double time) const {
    // The altitude controller follows the smooth seabed with a lag of a metre of track.
    double n = 0, e = 0, h = 0, curvature = 0;
    PathPoint(DistanceAt(time) - 1.0, n, e, h, curvature);
    return seafloor_.SmoothDepth(n, e) - AltitudeSetting(time) + 0.08 * std::sin(2 * kPi * time / 23.0) +
           0.02 * std::sin(2 * kPi * time / 7.7 + 1.1);
}

double CSurveyTrack::RollAt(double time) const {
    // Banking into turns, a steady sway, and now and then a gust that rolls the vehicle 7 degrees.
    return 1.6 * SmoothedTurnRate(time) + 1.2 * std::sin(2 * kPi * time / 6.3) +
           0.4 * std::sin(2 * kPi * time / 2.7 + 0.7) + 5.5 * Swing(time, 97.0, 50.0, 2.5);
}

double CSurveyTrack::PitchAt(double time, double depthRate, double speed) const {
    // Nose down while descending, and the odd surge that pitches it up.
    return -std::atan2(depthRate, speed) * kDeg + 0.7 * std::sin(2 * kPi * time / 9.1 + 0.3) +
           0.25 * std::sin(2 * kPi * time / 3.3) + 4.0 * Swing(time, 131.0, 70.0, 3.0);
}

VehicleState CSurveyTrack::At(double time) const {
    VehicleState v;
    v.time = time;
    v.speed = plan_.speed + kSurge * std::sin(kSurgeOmega * time);
    double headingRad = 0;
    double curvature = 0;
    PathPoint(DistanceAt(time), v.north, v.east, headingRad, curvature);
    // The vehicle moves along its course but points a little off it: crabbing into the cross
    // current and hunting about the course. The sonars look along the heading, so yaw bends the
    // picture as a real towfish's does.
    v.heading = Wrap360(headingRad * kDeg + Yaw(time));
    v.headingRate = curvature * v.speed * kDeg + (Yaw(time + kDelta) - Yaw(time - kDelta)) / (2 * kDelta);
    v.northRate = v.speed * std::cos(headingRad);
    v.eastRate = v.speed * std::sin(headingRad);

    auto depthRateAt = [this](double t) {
        return (DepthAt(t + kDelta) - DepthAt(t - kDelta)) / (2 * kDelta);
    };
    auto speedAt = [](double t, double base) { return base + kSurge * std::sin(kSurgeOmega * t); };
    v.depth = DepthAt(time);
    v.depthRate = depthRateAt(time);
    v.altitude = seafloor_.Depth(v.north, v.east) - v.depth;

    v.roll = RollAt(time);
    v.rollRate = (RollAt(time + kDelta) - RollAt(time - kDelta)) / (2 * kDelta);
    v.pitch = PitchAt(time, v.depthRate, v.speed);
    const double tp = time + kDelta;
    const double tm = time - kDelta;
    v.pitchRate = (PitchAt(tp, depthRateAt(tp), speedAt(tp, plan_.speed)) -
                   PitchAt(tm, depthRateAt(tm), speedAt(tm, plan_.speed))) /
                  (2 * kDelta);

    LocalToGeographic(plan_, v.north, v.east, v.latitude, v.longitude);
    return v;
}

Landmarks MakeLandmarks(const SurveyPlan& plan) {
    Landmarks lm;
    SeabedObject wreck;
    wreck.kind = SeabedObject::Wreck;
    wreck.length = 42;
    wreck.width = 8.5;
    wreck.height = 5.5;
    wreck.azimuth = plan.lineAzimuth * std::numbers::pi / 180.0 + 0.65;
    FirstLinePoint(plan, plan.startDistance + 70, 32, wreck.north, wreck.east);
    lm.objects.push_back(wreck);
    for (int i = 0; i < 2; ++i) {
        SeabedObject b;
        b.kind = SeabedObject::Boulder;
        b.length = b.width = 2.4 - 0.8 * i;
        b.height = 1.3 - 0.4 * i;
        FirstLinePoint(plan, plan.startDistance + 30 + 6 * i, -22 - 9 * i, b.north, b.east);
        lm.objects.push_back(b);
    }
    BuriedLine pipe;
    FirstLinePoint(plan, plan.startDistance + 150, 0, pipe.north, pipe.east);
    pipe.azimuth = plan.lineAzimuth * std::numbers::pi / 180.0 + 1.2;
    pipe.depthBelowSeabed = 1.6;
    pipe.strength = 0.9;
    lm.pipes.push_back(pipe);
    // The channel's near wall starts 80 m past the pipe; its floor holds the far turns. Deep
    // enough that a depth view of the window's first size (about 300 m) pages down and back.
    SeabedTrough channel;
    FirstLinePoint(plan, 875, 0, channel.north, channel.east);
    channel.azimuth = plan.lineAzimuth * std::numbers::pi / 180.0 + std::numbers::pi / 2;
    channel.depth = 300;
    channel.floorHalf = 75;
    channel.wallWidth = 610;
    lm.troughs.push_back(channel);
    return lm;
}

} // namespace vesksim
