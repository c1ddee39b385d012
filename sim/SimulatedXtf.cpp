#include "sim/SimulatedXtf.h"

#include "sim/Payloads.h"
#include "sim/Seafloor.h"
#include "sim/SonarModels.h"
#include "sim/SurveyTrack.h"
#include "sim/TargetTruth.h"
#include "sim/XtfWriter.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace vesksim {

namespace {

// The mean raw sample the live stream's gain ranging aims at.
constexpr double kTargetLevel = 1600;

std::uint16_t Sample(double raw, std::uint16_t bytesPerSample, double gain) {
    const double value = bytesPerSample == 1 ? raw / 16 : raw * gain;
    const double top = bytesPerSample == 1 ? 255 : 65535;
    return static_cast<std::uint16_t>(std::clamp(value, 0.0, top));
}

} // namespace

bool WriteSimulatedXtf(const SimulatedXtfOptions& o, std::string* why) {
    if (o.bytesPerSample != 1 && o.bytesPerSample != 2 && o.bytesPerSample != 4) {
        *why = "bytes per sample must be 1, 2 or 4";
        return false;
    }
    if (o.pingRate <= 0) {
        *why = "the ping rate must be above 0";
        return false;
    }
    if (!(o.altitude > 0) || !(o.altitudeSwing >= 0) || o.altitudeSwing >= o.altitude) {
        *why = "the altitude must be above 0 and its swing below it";
        return false;
    }
    // The survey the simulator runs for this seed, at the height asked for.
    SurveyPlan plan;
    ChooseSurveyArea(CSeafloor(o.seed), plan);
    plan.altitude = o.altitude;
    plan.altitudeSwing = o.altitudeSwing;
    const CSeafloor seafloor(o.seed, MakeLandmarks(plan));
    const CSurveyTrack track(seafloor, plan);
    CSideScanModel hf(seafloor, track, o.seed, HighFrequencySpec(), o.samples);
    if (!hf.SetRange(o.range)) {
        *why = "range out of bounds";
        return false;
    }

    CTargetTruth truth(seafloor, track);
    if (!o.targetsOut.empty() && !truth.Open(o.targetsOut, why)) {
        return false;
    }

    CXtfWriter xtf;
    if (!xtf.Open(o.path)) {
        *why = "cannot create " + o.path;
        return false;
    }
    const std::uint32_t n = hf.Samples();
    xtf.WriteFileHeader({.bytesPerSample = o.bytesPerSample,
                         .samplesPerChannel = o.headerCounts ? n : 0,
                         .sonarName = "Vesk simulated HF",
                         .frequencyKHz = 400});
    std::vector<std::uint8_t> payload(hf.PayloadSize());
    std::vector<std::uint16_t> port(n), starboard(n);
    const std::size_t second = sidescan::kSecondBase + std::size_t{2} * n;
    const std::time_t start = 1'709'294'400; // 2024-03-01 12:00:00 UTC
    for (std::uint32_t i = 0; i < o.pings; ++i) {
        const double t = i / o.pingRate;
        const VehicleState v = track.At(t);
        // The live stream's gain ranging steps by whole powers of two, which the console evens out
        // as it scales live lines. A file's samples carry no exponent, so each ping is brought to
        // the level the ranging aims at from its expected echo level, without steps.
        const double expected = std::max(hf.ExpectedLevel(v), 1e-9);
        hf.Ping(i, v, payload.data());
        if (!o.targetsOut.empty()) {
            truth.Advance(0, t, hf.Range());
        }
        const double scale = kTargetLevel / (expected * std::ldexp(1.0, hf.GainExponent()));
        for (std::uint32_t k = 0; k < n; ++k) {
            const double a = scale * Get<std::uint16_t>(payload.data(), sidescan::kSamples + 2 * k);
            const double b = scale * Get<std::uint16_t>(payload.data(), second + sidescan::kSamples + 2 * k);
            port[k] = Sample(a, o.bytesPerSample, o.gain);
            starboard[k] = Sample(b, o.bytesPerSample, o.gain);
        }
        const std::time_t when = start + static_cast<std::time_t>(t);
        std::tm utc{};
        gmtime_r(&when, &utc);
        XtfPing ping;
        ping.pingNumber = i + 1;
        ping.year = static_cast<std::uint16_t>(utc.tm_year + 1900);
        ping.month = static_cast<std::uint8_t>(utc.tm_mon + 1);
        ping.day = static_cast<std::uint8_t>(utc.tm_mday);
        ping.hour = static_cast<std::uint8_t>(utc.tm_hour);
        ping.minute = static_cast<std::uint8_t>(utc.tm_min);
        ping.second = static_cast<std::uint8_t>(utc.tm_sec);
        ping.hundredths = static_cast<std::uint8_t>(std::fmod(t, 1.0) * 100);
        ping.latitude = v.latitude * 180 / 3.14159265358979323846;
        ping.longitude = v.longitude * 180 / 3.14159265358979323846;
        ping.heading = static_cast<float>(v.heading);
        ping.depth = static_cast<float>(v.depth);
        ping.altitude = static_cast<float>(v.altitude);
        ping.speedKnots = static_cast<float>(v.speed * 1.943844);
        ping.slantRange = static_cast<float>(hf.Range());
        xtf.WritePing(ping, port, starboard);
    }
    if (!xtf.Close()) {
        *why = "writing " + o.path + " failed";
        return false;
    }
    return true;
}

} // namespace vesksim
