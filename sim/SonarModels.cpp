#include "sim/SonarModels.h"

#include "sim/Payloads.h"
#include "sim/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesksim {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
// Metres of range per nanosecond of two-way travel at 1500 m/s.
constexpr double kMetresPerNs = 750e-9;

// Side scan: the mean raw sample the gain ranging aims at, and its tolerance either side (in
// powers of two) before it steps. 1,600 is mid-grey once the console keeps bits 4 to 11.
constexpr double kTargetLevel = 1600;
constexpr double kGainHysteresis = 0.7;
constexpr int kMinExponent = 0;
constexpr int kMaxExponent = 10;
// Echo amplitude of an average sandy seabed at full power, before the exponent.
constexpr double kSideScanSource = 260;
// Electronic noise floor, in the same units.
constexpr double kSideScanNoise = 1.6;

constexpr double kSubBottomSource = 270;
constexpr double kSubBottomNoise = 1.0;

// A Rayleigh-distributed amplitude with mean 1 from a uniform number: the speckle of many
// scatterers adding with random phases.
inline double Rayleigh(double u) {
    return 1.1284 * std::sqrt(-std::log(1.0 - 0.9999 * u));
}

inline double PowerFactor(double percent) {
    return std::sqrt(std::max(0.0, percent) / 100.0);
}

// The receiver compresses strong echoes softly towards 4,095 rather than clipping them, so
// targets stay bright where the console shows bits 4 to 11 of a sample.
constexpr double kKnee = 2900;
constexpr double kCeiling = 4095;

inline void PutSample(std::uint8_t* samples, std::uint32_t i, double value) {
    double v = std::max(value, 0.0);
    if (v > kKnee) {
        v = kKnee + (kCeiling - kKnee) * (1.0 - std::exp(-(v - kKnee) / (kCeiling - kKnee)));
    }
    Put<std::uint16_t>(samples, std::size_t{2} * i, static_cast<std::uint16_t>(v));
}

// The slow change of echo level (water mass, sea state) that makes the gain ranging step now
// and then, as two powers of two over about a minute.
inline double LevelDrift(double time, std::uint64_t seed) {
    const double phase = ToUnit(Hash(seed, 0xD21F7)) * 2 * kPi;
    return std::exp2(0.8 * std::sin(2 * kPi * time / 150.0 + phase) +
                     0.2 * std::sin(2 * kPi * time / 37.0 + 2 * phase));
}

std::vector<PulseFile> PulsesFor(int device) {
    switch (device) {
    case 0:
        return {{"SBP_2-12kHz_20ms.spf", 0.07, 0},
                {"SBP_1-10kHz_40ms.spf", 0.09, 2},
                {"SBP_2-16kHz_10ms.spf", 0.05, -1},
                {"SBP_4-24kHz_5ms.spf", 0.035, -3}};
    case 1:
        return {{"LF_120kHz_FM_10ms.spf", 0.06, 0},
                {"LF_120kHz_CW_0.2ms.spf", 0.15, -4},
                {"LF_120kHz_FM_5ms.spf", 0.06, -2}};
    default:
        return {{"HF_410kHz_FM_5ms.spf", 0.025, 0},
                {"HF_410kHz_CW_0.1ms.spf", 0.075, -5},
                {"HF_410kHz_FM_2ms.spf", 0.025, -2}};
    }
}

int FindPulse(const std::vector<PulseFile>& pulses, std::string_view name) {
    for (std::size_t i = 0; i < pulses.size(); ++i) {
        if (pulses[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

std::vector<std::string> PulseFolderListing(int device) {
    std::vector<std::string> names;
    for (const auto& p : PulsesFor(device)) {
        names.push_back(p.name);
    }
    // The pulse folder also holds the transducer's calibration notes, which the console skips.
    names.insert(names.begin() + 1, device == 0 ? "calibration.txt" : "README.txt");
    return names;
}

SideScanSpec HighFrequencySpec() {
    SideScanSpec s;
    s.device = 2;
    s.sonar = 21;
    s.defaultRange = 100;
    s.absorption = 0.0028;
    s.beamWidth = 0.0035;
    s.pulses = PulsesFor(2);
    return s;
}

SideScanSpec LowFrequencySpec() {
    SideScanSpec s;
    s.device = 1;
    s.sonar = 20;
    s.defaultRange = 150;
    s.absorption = 0.0008;
    s.beamWidth = 0.009;
    s.pulses = PulsesFor(1);
    return s;
}

std::uint32_t SamplesForRange(double metres) {
    return static_cast<std::uint32_t>(std::clamp(std::lround(metres * 80.0), 2000l, 16000l));
}

std::uint32_t IntervalForRange(double metres, std::uint32_t samples) {
    return static_cast<std::uint32_t>(std::ceil(metres / (kMetresPerNs * samples)));
}

// ---------------------------------------------------------------------------------------------
// Side scan

CSideScanModel::CSideScanModel(const CSeafloor& seafloor, const CSurveyTrack& track, std::uint64_t seed,
                               SideScanSpec spec, std::uint32_t fixedSamples)
    : seafloor_(seafloor), track_(track), seed_(Hash(seed, static_cast<std::uint64_t>(spec.sonar))),
      spec_(std::move(spec)), pulses_(spec_.pulses), fixedSamples_(fixedSamples) {
    SetRange(spec_.defaultRange);
}

bool CSideScanModel::SetRange(double metres) {
    if (!(metres >= kMinRange && metres <= kMaxRange)) {
        return false;
    }
    range_ = metres;
    samples_ = fixedSamples_ ? fixedSamples_ : SamplesForRange(metres);
    interval_ = IntervalForRange(metres, samples_);
    return true;
}

bool CSideScanModel::SetPower(double percent) {
    if (!(percent >= 0 && percent <= 100)) {
        return false;
    }
    power_ = percent;
    return true;
}

bool CSideScanModel::SetPulse(std::string_view name) {
    const int i = FindPulse(pulses_, name);
    if (i < 0) {
        return false;
    }
    pulse_ = static_cast<std::size_t>(i);
    return true;
}

std::size_t CSideScanModel::PayloadSize() const {
    return sidescan::PayloadSize(samples_);
}

void CSideScanModel::BuildProfile(const VehicleState& v, double un, double ue, double maxGround) const {
    // The seabed's slow fields, every metre or so along the ping; samples interpolate.
    const std::size_t points = 257;
    profile_.resize(points);
    profileStep_ = std::max(maxGround, 1.0) / static_cast<double>(points - 2);
    for (std::size_t j = 0; j < points; ++j) {
        const double y = static_cast<double>(j) * profileStep_;
        const double n = v.north + y * un;
        const double e = v.east + y * ue;
        profile_[j] = {seafloor_.Depth(n, e), seafloor_.KindAt(n, e)};
    }
}

double CSideScanModel::ExpectedLevel(const VehicleState& v) const {
    // The gain ranging judges the last echoes by their mean over the swath; this is that mean,
    // worked out from the seabed's slow fields rather than from every sample.
    const double h = std::max(v.altitude, 0.5);
    const double maxSlant = samples_ * (interval_ * kMetresPerNs);
    double sum = 0;
    int count = 0;
    for (int side = 0; side < 2; ++side) {
        const double dir = (v.heading + (side == 0 ? -90.0 : 90.0)) * kDeg;
        for (int k = 1; k <= 16; ++k) {
            const double r = h + (maxSlant - h) * k / 17.0;
            if (r <= h) {
                continue;
            }
            const double y = std::sqrt(r * r - h * h);
            const SeabedKind kind = seafloor_.KindAt(v.north + y * std::cos(dir), v.east + y * std::sin(dir));
            const double sand = std::max(0.0, 1.0 - kind.rock - kind.mud);
            const double reflect = 0.55 * sand + 0.2 * kind.mud + 0.9 * kind.rock;
            const double c = h / r;
            const double angular = 0.4 + 0.6 * std::sqrt(c);
            const double residual = std::pow(20.0 / std::max(r, 20.0), 0.2) * std::exp(-spec_.absorption * r);
            sum += reflect * angular * residual;
            ++count;
        }
    }
    const double mean = count ? sum / count : 0.3;
    const double pulse = std::pow(10.0, pulses_[pulse_].gainDb / 20.0);
    return kSideScanSource * mean * PowerFactor(power_) * pulse * LevelDrift(v.time, seed_) + kSideScanNoise;
}

void CSideScanModel::Ping(std::uint64_t ping, const VehicleState& v, std::uint8_t* payload) {
    // Gain ranging: step the exponent by one when the expected mean strays more than the
    // hysteresis from the target.
    const double level = ExpectedLevel(v);
    const double wanted = std::log2(kTargetLevel / level);
    if (!gainSet_) {
        gain_ = static_cast<std::int16_t>(
            std::clamp(static_cast<int>(std::lround(wanted)), kMinExponent, kMaxExponent));
        gainSet_ = true;
    } else if (wanted - gain_ > kGainHysteresis && gain_ < kMaxExponent) {
        ++gain_;
    } else if (gain_ - wanted > kGainHysteresis && gain_ > kMinExponent) {
        --gain_;
    }
    if (payload == nullptr) {
        return;
    }
    const std::size_t s = std::size_t{2} * samples_;
    std::fill(payload, payload + PayloadSize(), std::uint8_t{0});
    const std::size_t second = sidescan::kSecondBase + s;
    for (const std::size_t base : {std::size_t{0}, second}) {
        payload[base + sidescan::kBytesPerSample] = 2;
        Put<std::uint32_t>(payload, base + sidescan::kSampleCount, samples_);
    }
    for (int side = 0; side < 2; ++side) {
        const std::size_t trailer = sidescan::kTrailer + 2 * s + side * sidescan::kTrailerSize;
        Put<std::uint32_t>(payload, trailer + sidescan::kTrailerInterval, interval_);
        Put<std::int16_t>(payload, trailer + sidescan::kTrailerGain, gain_);
        Put<std::uint32_t>(payload, trailer + sidescan::kTrailerPing, static_cast<std::uint32_t>(ping));
        Put<float>(payload, trailer + sidescan::kTrailerRange, static_cast<float>(range_));
    }
    FillSide(ping, v, 0, payload + sidescan::kSamples);
    FillSide(ping, v, 1, payload + second + sidescan::kSamples);
}

void CSideScanModel::FillSide(std::uint64_t ping, const VehicleState& v, int side, std::uint8_t* samples) {
    const double dr = interval_ * kMetresPerNs;
    const double maxSlant = samples_ * dr;
    const double dir = (v.heading + (side == 0 ? -90.0 : 90.0)) * kDeg;
    const double un = std::cos(dir);
    const double ue = std::sin(dir);
    const double h0 = std::max(v.altitude, 0.5);
    const double maxGround = std::sqrt(std::max(0.0, maxSlant * maxSlant - h0 * h0)) + 2.0;
    BuildProfile(v, un, ue, maxGround);
    seafloor_.ObjectsNear(v.north, v.east, v.north + maxGround * un, v.east + maxGround * ue, 1.0, objects_);

    const std::uint64_t sideSeed = Hash(seed_, static_cast<std::uint64_t>(side));
    const PulseFile& pulse = pulses_[pulse_];
    const double res = std::max(pulse.resolution, dr);
    const double amplitude = kSideScanSource * PowerFactor(power_) * std::pow(10.0, pulse.gainDb / 20.0) *
                             LevelDrift(v.time, seed_) * (1.0 + 0.012 * v.roll * (side == 0 ? -1.0 : 1.0));
    const double scale = std::exp2(gain_);
    const double along = track_.DistanceAt(v.time);
    const double depth = v.depth;

    double minTan = 1e300; // flattest depression angle seen so far: what lies below it is in shadow
    double prevHeight = 0;
    double prevGround = 0;
    for (std::uint32_t i = 0; i < samples_; ++i) {
        const double r = (i + 0.5) * dr;
        const std::uint64_t sampleHash = Hash(sideSeed, ping, i);
        double noise = kSideScanNoise * (0.4 + Rayleigh(ToUnit(sampleHash)) * 0.6);
        if (r < h0) {
            // Water column: the receiver's noise, lower still where the time-varied gain is low,
            // and now and then a fish or a cloud of particles.
            double value = noise * (0.35 + 0.65 * (r / h0) * (r / h0));
            if ((sampleHash & 0x3FF) < 2) {
                value += 6.0 + 20.0 * ToUnit(Hash(sideSeed, i, ping));
            }
            PutSample(samples, i, value * scale);
            continue;
        }
        // Ground range of this slant range over the (sloping) seabed; refined once with the
        // local height above the seabed.
        const double y0 = std::sqrt(std::max(0.0, r * r - h0 * h0));
        const double fj = std::min(y0 / profileStep_, static_cast<double>(profile_.size() - 2));
        const auto j = static_cast<std::size_t>(fj);
        const double fr = fj - static_cast<double>(j);
        const double seabed = profile_[j].depth + (profile_[j + 1].depth - profile_[j].depth) * fr;
        const double hl = std::max(seabed - depth, 0.3);
        if (r <= hl) {
            PutSample(samples, i, noise * scale);
            continue;
        }
        const double y = std::sqrt(r * r - hl * hl);
        const double pn = v.north + y * un;
        const double pe = v.east + y * ue;
        SeabedKind kind = profile_[j].kind;
        const SeabedKind& next = profile_[j + 1].kind;
        kind.rock += (next.rock - kind.rock) * fr;
        kind.mud += (next.mud - kind.mud) * fr;
        kind.rippleAngle += (next.rippleAngle - kind.rippleAngle) * fr;

        const double objectHeight = objects_.empty() ? 0.0 : CSeafloor::ObjectHeight(objects_, pn, pe);
        // Elevation slope of the surface, outward positive: a face rising away from the sonar
        // faces it.
        const double seabedSlope = -(profile_[j + 1].depth - profile_[j].depth) / profileStep_;
        const double dy = std::max(y - prevGround, 1e-3);
        const double objectSlope = (objectHeight - prevHeight) / dy;
        prevHeight = objectHeight;
        prevGround = y;
        const double slope = seabedSlope + objectSlope;
        const double drop = hl - objectHeight;
        const double tanDepression = drop / std::max(y, 1e-3);
        const bool shadowed = tanDepression > minTan * 1.0005;
        minTan = std::min(minTan, tanDepression);

        double echo = 0;
        if (!shadowed) {
            const double cosInc =
                std::clamp((drop + y * slope) / (r * std::sqrt(1 + slope * slope)), 0.02, 1.0);
            double reflect = 0;
            if (objectHeight > 0.02) {
                // Steel and stone answer far more strongly than sediment, unevenly (plates,
                // fittings, growth).
                reflect = 0.6 + 0.9 * ValueNoise(sideSeed + 0x0B7, pn / 0.7, pe / 0.7);
                echo = reflect * (0.35 + 1.8 * cosInc * cosInc);
            } else {
                reflect = seafloor_.Reflectivity(pn, pe, kind);
                echo = reflect * (0.4 + 0.6 * std::sqrt(cosInc));
            }
            // The first return: the seabed right below answers at near-normal incidence.
            echo *= 1.0 + 3.0 * std::exp(-(r - hl) / 0.6);
            // What the time-varied gain leaves of spreading and absorption: a gentle fade.
            echo *= std::pow(20.0 / std::max(r, 20.0), 0.2) * std::exp(-spec_.absorption * r);

            // Speckle: mostly tied to the spot on the seabed (cells of the beam's footprint
            // along track and the pulse's resolution across), a little fresh on every ping.
            const double cellAlong = std::max(0.12, spec_.beamWidth * y);
            const auto ia =
                static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(along / cellAlong)));
            const double fq = y / res;
            const auto iq = static_cast<std::uint64_t>(static_cast<std::int64_t>(fq));
            const double tq = fq - std::floor(fq);
            const std::uint64_t cellSeed =
                Hash(sideSeed, 0x5BECull, ia ^ (static_cast<std::uint64_t>(cellAlong * 64) << 40));
            const double s0 = Rayleigh(ToUnit(Hash(cellSeed, iq)));
            const double s1 = Rayleigh(ToUnit(Hash(cellSeed, iq + 1)));
            const double fresh = Rayleigh(ToUnit(sampleHash >> 7 | sampleHash << 57));
            echo *= 0.78 * (s0 + (s1 - s0) * tq) + 0.22 * fresh;
        } else {
            // In an acoustic shadow only the noise remains.
            echo = 0.01;
        }
        PutSample(samples, i, (amplitude * echo + noise) * scale);
    }
}

// ---------------------------------------------------------------------------------------------
// Sub-bottom profiler

CSubBottomModel::CSubBottomModel(const CSeafloor& seafloor, const CSurveyTrack& track, std::uint64_t seed,
                                 std::uint32_t fixedSamples)
    : seafloor_(seafloor), track_(track), seed_(Hash(seed, 0x5B9ull)), pulses_(PulsesFor(0)),
      fixedSamples_(fixedSamples) {
    SetRange(40);
}

bool CSubBottomModel::SetRange(double metres) {
    if (!(metres >= kMinRange && metres <= kMaxRange)) {
        return false;
    }
    range_ = metres;
    samples_ = fixedSamples_
                   ? fixedSamples_
                   : static_cast<std::uint32_t>(std::clamp(std::lround(metres * 50.0), 1000l, 8000l));
    interval_ = IntervalForRange(metres, samples_);
    return true;
}

bool CSubBottomModel::SetPower(double percent) {
    if (!(percent >= 0 && percent <= 100)) {
        return false;
    }
    power_ = percent;
    return true;
}

bool CSubBottomModel::SetGain(int gain) {
    if (gain < 1 || gain > kMaxGain) {
        return false;
    }
    rxGain_ = gain;
    return true;
}

bool CSubBottomModel::SetPulse(std::string_view name) {
    const int i = FindPulse(pulses_, name);
    if (i < 0) {
        return false;
    }
    pulse_ = static_cast<std::size_t>(i);
    return true;
}

std::int16_t CSubBottomModel::GainExponent() const {
    return static_cast<std::int16_t>(std::lround(std::log2(static_cast<double>(rxGain_))));
}

std::size_t CSubBottomModel::PayloadSize() const {
    return subbottom::PayloadSize(samples_);
}

void CSubBottomModel::Ping(std::uint64_t ping, const VehicleState& v, std::uint8_t* payload) {
    const std::size_t s = std::size_t{4} * samples_;
    std::fill(payload, payload + PayloadSize(), std::uint8_t{0});
    payload[subbottom::kBytesPerSample] = 4;
    Put<std::uint32_t>(payload, subbottom::kSampleCount, samples_);
    Put<std::uint32_t>(payload, subbottom::kInterval + s, interval_);
    Put<std::int16_t>(payload, subbottom::kGain + s, GainExponent());
    Put<std::uint32_t>(payload, subbottom::kPing + s, static_cast<std::uint32_t>(ping));

    const double dr = interval_ * kMetresPerNs;
    const PulseFile& pulse = pulses_[pulse_];
    const double res = std::max(pulse.resolution, 1.5 * dr);
    seafloor_.ObjectsNear(v.north, v.east, v.north, v.east, 0.0, objects_);
    const double standing = objects_.empty() ? 0.0 : CSeafloor::ObjectHeight(objects_, v.north, v.east);
    const double h = std::max(v.altitude - standing, 0.5);
    const SeabedKind kind = seafloor_.KindAt(v.north, v.east);
    const double sand = std::max(0.0, 1.0 - kind.rock - kind.mud);
    // Hard ground reflects more and lets less through.
    double reflection = 0.7 * sand + 0.45 * kind.mud + 1.0 * kind.rock;
    double attenuation = 0.12 * sand + 0.05 * kind.mud + 0.9 * kind.rock;
    if (standing > 0.05) {
        reflection = 1.1;
        attenuation = 2.0;
    }
    // Lower frequencies reach deeper.
    attenuation *= 1.0 + 0.4 * pulse.gainDb / -3.0;
    double layerDepth[CSeafloor::kLayerCount];
    double layerStrength[CSeafloor::kLayerCount];
    seafloor_.LayersAt(v.north, v.east, layerDepth, layerStrength);
    seafloor_.BuriedNear(v.north, v.east, 30.0, buried_);

    const double along = track_.DistanceAt(v.time);
    const double amplitude = kSubBottomSource * PowerFactor(power_) * std::pow(10.0, pulse.gainDb / 20.0);
    const double gain = static_cast<double>(rxGain_);
    std::uint8_t* out = payload + subbottom::kSamples;
    for (std::uint32_t i = 0; i < samples_; ++i) {
        const double r = (i + 0.5) * dr;
        const std::uint64_t sampleHash = Hash(seed_, ping, i);
        double echo = 0;
        const double x = (r - h) / res;
        echo += reflection * std::exp(-x * x);
        if (r > h) {
            const double z = r - h;
            const double loss = std::exp(-attenuation * z);
            // The tail of the seabed echo, then grainy sediment whose texture runs on along the
            // track, as real sediment does.
            echo += reflection * 0.45 * std::exp(-z / 0.35);
            // Sediment grains: thin strata that run on for metres along the track.
            const double fz = z / (1.5 * res);
            const auto cell = static_cast<std::uint64_t>(fz);
            const double tz = fz - std::floor(fz);
            const double st0 = ValueNoise(seed_ + cell, along / 3.0, 0.37 * static_cast<double>(cell & 7));
            const double st1 =
                ValueNoise(seed_ + cell + 1, along / 3.0, 0.37 * static_cast<double>((cell + 1) & 7));
            const double streak = st0 + (st1 - st0) * tz;
            const double grain = 0.35 + 1.1 * streak * streak + 0.5 * Rayleigh(ToUnit(sampleHash >> 9));
            echo += 0.26 * grain * loss;
            // Each boundary rings for a few pulse lengths, so a layer reads as a band.
            for (int k = 0; k < CSeafloor::kLayerCount; ++k) {
                const double lz = z - layerDepth[k];
                if (lz > -4 * res && lz < 12 * res) {
                    const double lx = lz / res;
                    const double band = lz < 0 ? std::exp(-lx * lx)
                                               : 0.55 + 0.45 * std::exp(-lx * lx) - 0.55 * lz / (12 * res);
                    echo += layerStrength[k] * std::exp(-attenuation * layerDepth[k]) * band *
                            (0.7 + 0.3 * grain);
                }
            }
            for (const auto& b : buried_) {
                const double dx = std::hypot(b.north - v.north, b.east - v.east);
                const double vertical = h + b.depthBelowSeabed;
                const double rb = std::sqrt(dx * dx + vertical * vertical);
                const double bx = (r - rb) / res;
                if (bx > -4 && bx < 8) {
                    const double angle = std::atan2(dx, vertical);
                    const double beam = std::exp(-(angle / 0.5) * (angle / 0.5));
                    const double shape = bx < 0 ? std::exp(-bx * bx) : std::exp(-bx / 3.0);
                    echo += 1.6 * b.strength * std::exp(-attenuation * b.depthBelowSeabed) * beam * shape;
                }
            }
            // The seabed's multiple: the echo bounced back down off the vehicle's hull.
            const double mx = (r - 2 * h) / (2 * res);
            if (r > 1.5 * h) {
                echo += 0.08 * reflection * std::exp(-mx * mx);
            }
        }
        const double noise = kSubBottomNoise * Rayleigh(ToUnit(sampleHash));
        const double magnitude = (amplitude * echo + noise) * gain;
        const double phase = 2 * kPi * ToUnit(sampleHash >> 3 | sampleHash << 61);
        const double in = std::clamp(magnitude * std::cos(phase), -32767.0, 32767.0);
        const double quad = std::clamp(magnitude * std::sin(phase), -32767.0, 32767.0);
        Put<std::int16_t>(out, std::size_t{4} * i, static_cast<std::int16_t>(in));
        Put<std::int16_t>(out, std::size_t{4} * i + 2, static_cast<std::int16_t>(quad));
    }
}

// ---------------------------------------------------------------------------------------------
// Navigation

void FillNavigation(const VehicleState& v, const std::uint8_t time[10], std::uint8_t* payload) {
    using namespace navigation;
    std::fill(payload, payload + kPayloadSize, std::uint8_t{0});
    std::memcpy(payload + kTime, time, 10);
    Put<double>(payload, kLatitude, v.latitude);
    Put<double>(payload, kLongitude, v.longitude);
    Put<float>(payload, kSpeed, static_cast<float>(v.speed));
    Put<double>(payload, kDepth, v.depth);
    Put<double>(payload, kAltitude, v.altitude);
    Put<float>(payload, kRoll, static_cast<float>(v.roll));
    Put<float>(payload, kPitch, static_cast<float>(v.pitch));
    // The vehicle reports its heading and the angular rates in radians; roll and pitch in degrees.
    constexpr double kRad = std::numbers::pi / 180.0;
    Put<float>(payload, kHeading, static_cast<float>(v.heading * kRad));
    Put<float>(payload, kNorthRate, static_cast<float>(v.northRate));
    Put<float>(payload, kEastRate, static_cast<float>(v.eastRate));
    Put<float>(payload, kDepthRate, static_cast<float>(v.depthRate));
    Put<float>(payload, kRollRate, static_cast<float>(v.rollRate * kRad));
    Put<float>(payload, kPitchRate, static_cast<float>(v.pitchRate * kRad));
    Put<float>(payload, kHeadingRate, static_cast<float>(v.headingRate * kRad));
}

} // namespace vesksim
