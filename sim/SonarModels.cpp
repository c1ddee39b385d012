#include "sim/SonarModels.h"

#include "sim/Payloads.h"
#include "sim/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
// Electronic noise at the far end of the range, in the same units; the time-varied gain makes it
// fainter towards nadir.
constexpr double kSideScanNoise = 6.0;
// Backscatter of the water itself (plankton, particles, turbulence), relative to the seabed's.
constexpr double kVolumeLevel = 0.005;
// The transmit pulse leaking into the receiver: the first samples of every ping.
constexpr double kTransmitLevel = 5.0;
// Brightness of the first return's build-up over the seabed's level there.
constexpr double kFirstReturn = 1.6;
// The second bottom return (seabed, surface of the vehicle, seabed again) at twice the altitude,
// relative to a sandy seabed's echo; and the ringing of the vertical beam's side lobes that
// follows the strong nadir echo: its depth of modulation, period and decay, metres of slant.
constexpr double kSecondReturn = 0.12;
constexpr double kRinging = 0.3;
constexpr double kRingPeriod = 0.45;
constexpr double kRingDecay = 1.8;
// What an acoustic shadow keeps of the seabed's echo (reverberation and multipath), and how soft
// its edge is, as a fraction of the depression angle of the line of sight.
constexpr double kShadowLeak = 0.08;
constexpr double kShadowSoftness = 0.03;
// An object's edge is sharp: its shadow's edge blurs only by the sound's diffraction and the
// beam's width (the sub-beams), a few centimetres at the ranges it is seen from.
constexpr double kObjectShadowSoftness = 0.001;
// The speckle's part that belongs to the spot on the seabed and runs on from ping to ping; the
// rest is fresh on every ping.
constexpr double kTiedSpeckle = 0.88;
// Smallest along-track cell of the speckle: the transducer's length.
constexpr double kMinSpeckleCell = 0.1;
constexpr double kSpeckleBandStep = 1.25;
// Sub-beams across the horizontal beam width: targets smear along track with range and their
// shadows' edges soften.
constexpr int kSubBeams = 5;
constexpr double kSubBeamOffset[kSubBeams] = {-0.5, -0.25, 0.0, 0.25, 0.5};
constexpr double kSubBeamWeight[kSubBeams] = {0.12, 0.22, 0.32, 0.22, 0.12};

constexpr double kSubBottomSource = 270;
constexpr double kSubBottomNoise = 1.0;

// A Rayleigh-distributed amplitude with mean 1 from a uniform number: the speckle of many
// scatterers adding with random phases.
inline double Rayleigh(double u) {
    return 1.1284 * std::sqrt(-std::log(1.0 - 0.9999 * u));
}

// Speckle without a logarithm per sample: Rayleigh amplitudes with mean 1 at 4,096 quantiles and
// a circle of 256 phases, indexed by bits of a hash.
struct SpeckleTables {
    float rayleigh[4096];
    float cosine[256];
    float sine[256];
    SpeckleTables() {
        for (int k = 0; k < 4096; ++k) {
            rayleigh[k] = static_cast<float>(Rayleigh((k + 0.5) / 4096.0));
        }
        for (int k = 0; k < 256; ++k) {
            cosine[k] = static_cast<float>(std::cos(2 * kPi * k / 256.0));
            sine[k] = static_cast<float>(std::sin(2 * kPi * k / 256.0));
        }
    }
};

const SpeckleTables& Speckle() {
    static const SpeckleTables tables;
    return tables;
}

// What the time-varied gain leaves of the echo's fall with range: a fade towards the far end.
inline double RangeResponse(double slant, double maxSlant, double absorption) {
    const double x = slant / maxSlant;
    return (1.0 - 0.3 * x * x) * std::exp(-absorption * slant);
}

// Backscatter of sediment against the cosine of the incidence angle: strong where the sound
// meets the seabed steeply, weak at grazing incidence and on faces turned away.
inline double Angular(double cosInc) {
    return 0.15 + 0.85 * std::sqrt(cosInc);
}

// Steel and stone answer far more strongly than sediment, most where a face turns to the sonar.
inline double ObjectEcho(double reflect, double cosInc) {
    return reflect * (0.3 + 1.6 * cosInc * cosInc);
}

// The near-normal echo of the seabed right below: the bright first return.
inline double Specular(double cosInc) {
    return 1.6 * std::exp(-(1.0 - cosInc) / 0.02);
}

// The transducer's vertical beam, tilted down about 17 degrees and some 50 degrees wide: weaker
// towards nadir, so that the first return stands out from a slightly darker near range.
inline double VerticalBeam(double sinDepression) {
    const double x = (std::asin(std::min(sinDepression, 1.0)) - 0.3) / 0.45;
    return 0.5 + 0.5 * std::exp(-x * x);
}

inline double Incidence(double y, double drop, double slant, double slope) {
    return std::clamp((drop + y * slope) / (slant * std::sqrt(1 + slope * slope)), 0.02, 1.0);
}

inline double Smooth01(double x) {
    const double t = std::clamp(x, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

SeabedKind Blend(const SeabedKind& a, const SeabedKind& b, double t) {
    auto mix = [t](double p, double q) { return p + (q - p) * t; };
    SeabedKind k;
    k.rock = mix(a.rock, b.rock);
    k.mud = mix(a.mud, b.mud);
    k.gravel = mix(a.gravel, b.gravel);
    k.rippleHeight = mix(a.rippleHeight, b.rippleHeight);
    k.rippleWander = mix(a.rippleWander, b.rippleWander);
    k.sandWaveHeight = mix(a.sandWaveHeight, b.sandWaveHeight);
    // A turn either way is the same phase: the shorter way round, across a fork's jump too.
    k.sandWaveWander =
        a.sandWaveWander + std::remainder(b.sandWaveWander - a.sandWaveWander, 2 * std::numbers::pi) * t;
    k.tone = mix(a.tone, b.tone);
    return k;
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
    s.absorption = 0.0015;
    s.beamWidth = 0.0035;
    s.detail = 0.07;
    s.pulses = PulsesFor(2);
    return s;
}

SideScanSpec LowFrequencySpec() {
    SideScanSpec s;
    s.device = 1;
    s.sonar = 20;
    s.defaultRange = 150;
    s.absorption = 0.0005;
    s.beamWidth = 0.009;
    s.detail = 0.14;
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

void CSideScanModel::BuildProfile(const VehicleState& v, double un, double ue, double maxGround) {
    // The seabed's slow fields along the ping line; the fine grid interpolates them.
    const std::size_t points = 161;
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
            sum += CSeafloor::MeanReflectivity(kind) * Angular(h / r) * VerticalBeam(h / r) *
                   RangeResponse(r, maxSlant, spec_.absorption);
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

void CSideScanModel::BuildGround(const VehicleState& v, double un, double ue, double maxGround,
                                 double maxSlant) {
    const double g = spec_.detail;
    const std::size_t count = static_cast<std::size_t>(maxGround / g) + 2;
    ground_.resize(count);
    const double last = static_cast<double>(profile_.size() - 2);
    double prevSlant = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const double y = static_cast<double>(j) * g;
        const double fj = std::min(y / profileStep_, last);
        const auto k = static_cast<std::size_t>(fj);
        const double fr = fj - static_cast<double>(k);
        const ProfilePoint& a = profile_[k];
        const ProfilePoint& b = profile_[k + 1];
        SeabedKind kind = Blend(a.kind, b.kind, fr);
        // Ripples blur out where the beam's footprint along track grows past their wavelength.
        const double footprint = spec_.beamWidth * y / 0.6;
        kind.rippleHeight /= 1.0 + footprint * footprint;
        const SeabedPoint sp = seafloor_.Surface(v.north + y * un, v.east + y * ue, kind, marks_);
        GroundPoint& q = ground_[j];
        q.drop = std::max(a.depth + (b.depth - a.depth) * fr - v.depth, 0.3);
        q.height = sp.height;
        q.reflect = sp.reflectivity;
        // Slant ranges only grow outward, so every sample maps to one stretch of ground.
        q.slant = std::max(std::sqrt(y * y + q.drop * q.drop), prevSlant + 1e-9);
        prevSlant = q.slant;
    }

    // One sweep outward along the line of sight: incidence from the relief's slope, and the
    // shadow of whatever stood higher before.
    const double slant0 = ground_[0].slant;
    const double rise = 2.5 * std::max(pulses_[pulse_].resolution, interval_ * kMetresPerNs) + 0.012 * slant0;
    // The first return does not come at once: the footprint below the vehicle is rough and
    // tilted, so the echo builds up over a tenth to a quarter of the altitude or so (a few
    // percent of the ping), more over rock, gravel and ripples, and it varies from ping to ping
    // with the ground underneath.
    const SeabedKind& below = profile_[0].kind;
    const double roughness = std::min(1.0, 0.6 * below.rock + 0.4 * below.gravel + 6.0 * below.rippleHeight +
                                               0.5 * below.sandWaveHeight);
    const double wander = ValueNoise(seed_ + 0xF1257, track_.DistanceAt(v.time) / 3.0, 0.5);
    const double buildUp = slant0 * (0.06 + 0.1 * roughness + 0.12 * wander);
    double minTan = 1e300;
    for (std::size_t j = 0; j < count; ++j) {
        GroundPoint& q = ground_[j];
        const GroundPoint& p = ground_[j == 0 ? 0 : j - 1];
        const double y = static_cast<double>(j) * g;
        const double slope = ((q.height - p.height) - (q.drop - p.drop)) / g;
        const double drop = q.drop - q.height;
        const double cosInc = Incidence(y, drop, q.slant, slope);
        q.minTan = minTan;
        double shade = 0;
        if (j > 0) {
            const double tanDepression = drop / y;
            shade = Smooth01((tanDepression / minTan - 1.0) / kShadowSoftness);
            minTan = std::min(minTan, tanDepression);
        }
        // The first return: its leading edge over the pulse, then a build-up over the footprint,
        // bright while the seabed answers at near-normal incidence.
        const double u = (q.slant - slant0) / buildUp;
        q.factor = Smooth01((q.slant - slant0) / rise) * (0.4 + 0.6 * Smooth01(u)) *
                   (1.0 + Specular(cosInc) + kFirstReturn * std::exp(-0.5 * u * u)) *
                   VerticalBeam(q.drop / q.slant) * RangeResponse(q.slant, maxSlant, spec_.absorption);
        q.level = q.reflect * Angular(cosInc) * (1.0 - shade * (1.0 - kShadowLeak)) * q.factor;
    }
}

void CSideScanModel::CastObjects(const VehicleState& v, double un, double ue, std::uint64_t sideSeed) {
    if (objects_.empty()) {
        return;
    }
    const double g = spec_.detail;
    const std::size_t count = ground_.size();
    const double an = std::cos(v.heading * kDeg);
    const double ae = std::sin(v.heading * kDeg);
    nearObject_.assign(count, 0);
    std::size_t first = count;
    double tallest = 0;
    for (const auto& o : objects_) {
        const double dn = o.north - v.north;
        const double de = o.east - v.east;
        const double t = dn * un + de * ue;
        const double reach = o.radius + 0.5 * spec_.beamWidth * std::max(t, 0.0) + g;
        if (std::abs(dn * an + de * ae) > reach || t + reach < 0) {
            continue;
        }
        const auto j0 = static_cast<std::size_t>(std::max(0.0, (t - reach) / g));
        const auto j1 = std::min(count, static_cast<std::size_t>(std::max(0.0, (t + reach) / g)) + 2);
        for (std::size_t j = j0; j < j1; ++j) {
            nearObject_[j] = 1;
        }
        first = std::min(first, j0);
        tallest = std::max(tallest, 1.3 * o.height); // a wreck's mast stands above its height
    }
    if (first >= count) {
        return;
    }
    // An object's echo comes back from its surface, nearer in slant range than the seabed below
    // it by up to its height: start early enough to take the nearest.
    first -= std::min(first, static_cast<std::size_t>(tallest / g) + 1);
    // Each sub-beam looks a little ahead or behind, by a share of the beam width: a target is
    // seen, and shades the seabed, over the whole footprint.
    beamLevel_.assign(count - first, 0.0);
    subBeam_.resize(count - first);
    for (int b = 0; b < kSubBeams; ++b) {
        const double offset = kSubBeamOffset[b] * spec_.beamWidth;
        double minTan = ground_[first].minTan;
        bool objectCasts = false; // whether an object's top sets the line of sight
        double prevTop = first > 0 ? ground_[first - 1].height : ground_[first].height;
        double prevDrop = first > 0 ? ground_[first - 1].drop : ground_[first].drop;
        std::fill(subBeam_.begin(), subBeam_.end(), 0.0);
        double prevSlant = ground_[first].slant;
        double prevEcho = 0;
        std::size_t bin = first;
        for (std::size_t j = first; j < count; ++j) {
            const GroundPoint& q = ground_[j];
            const double y = static_cast<double>(j) * g;
            double objectHeight = 0;
            SeabedObject::Kind kind = SeabedObject::Boulder;
            double pn = 0;
            double pe = 0;
            if (nearObject_[j]) {
                pn = v.north + y * un + offset * y * an;
                pe = v.east + y * ue + offset * y * ae;
                objectHeight = CSeafloor::ObjectHeight(objects_, pn, pe, &kind);
            }
            const double top = q.height + objectHeight;
            const double slope = ((top - prevTop) - (q.drop - prevDrop)) / g;
            prevTop = top;
            prevDrop = q.drop;
            const double drop = q.drop - top;
            const double cosInc = Incidence(y, drop, q.slant, slope);
            double echo = 0;
            if (objectHeight > 0.02) {
                // The echo of a target is uneven: stone by its facets; a wreck's rusted,
                // overgrown plating dull, with a few strong glints from edges and fittings.
                const double grain = ValueNoise(sideSeed + 0x0B7, pn / 0.7, pe / 0.7);
                echo = kind == SeabedObject::Wreck ? ObjectEcho(0.2 + 1.2 * grain * grain * grain, cosInc)
                                                   : ObjectEcho(0.5 + 0.9 * grain, cosInc);
            } else {
                echo = q.reflect * Angular(cosInc);
            }
            double shade = 0;
            if (y > 0) {
                const double tanDepression = drop / y;
                // The relief's shadows are soft; an object's edge is sharp and casts a crisp one.
                const double softness = objectCasts ? kObjectShadowSoftness : kShadowSoftness;
                shade = Smooth01((tanDepression / minTan - 1.0) / softness);
                if (tanDepression < minTan) {
                    minTan = tanDepression;
                    objectCasts = objectHeight > 0.02;
                }
            }
            echo *= 1.0 - shade * (1.0 - kShadowLeak);
            // The surface answers at its own slant range, nearer than the seabed below it (an
            // object's face lays over the seabed before it). The echo of the stretch from the
            // last point to this one is spread over the samples of the slant ranges it spans:
            // a face turned to the sonar crowds into few and is bright, one turned away thins
            // out, and where two stretches overlap their echoes add.
            const double bare = q.drop - q.height;
            const double slant = q.slant - (std::sqrt(y * y + bare * bare) - std::sqrt(y * y + drop * drop));
            if (j > first) {
                const double lo = std::min(prevSlant, slant);
                const double hi = std::max(prevSlant, slant);
                const double energy = prevEcho * (q.slant - ground_[j - 1].slant);
                while (bin > first && ground_[bin].slant > lo) {
                    --bin;
                }
                while (bin + 2 < count && ground_[bin + 1].slant <= lo) {
                    ++bin;
                }
                for (std::size_t m = bin; m + 1 < count && ground_[m].slant < hi; ++m) {
                    const double width = ground_[m + 1].slant - ground_[m].slant;
                    const double overlap =
                        hi > lo ? (std::min(hi, ground_[m + 1].slant) - std::max(lo, ground_[m].slant)) /
                                      (hi - lo)
                                : 1.0;
                    subBeam_[m - first] += energy * std::max(overlap, 0.0) / width;
                    if (hi <= lo) {
                        break;
                    }
                }
            }
            prevSlant = slant;
            prevEcho = echo;
        }
        subBeam_[count - 1 - first] += prevEcho;
        for (std::size_t m = first; m < count; ++m) {
            beamLevel_[m - first] += kSubBeamWeight[b] * subBeam_[m - first];
        }
    }
    for (std::size_t j = first; j < count; ++j) {
        ground_[j].level = beamLevel_[j - first] * ground_[j].factor;
    }
}

void CSideScanModel::FillSide(std::uint64_t ping, const VehicleState& v, int side, std::uint8_t* samples) {
    const SpeckleTables& table = Speckle();
    const double dr = interval_ * kMetresPerNs;
    const double maxSlant = samples_ * dr;
    const double dir = (v.heading + (side == 0 ? -90.0 : 90.0)) * kDeg;
    const double un = std::cos(dir);
    const double ue = std::sin(dir);
    const double h0 = std::max(v.altitude, 0.5);
    const double maxGround = std::sqrt(std::max(0.0, maxSlant * maxSlant - h0 * h0)) + 2.0;
    const double farEnd[2] = {v.north + maxGround * un, v.east + maxGround * ue};
    const std::uint64_t sideSeed = Hash(seed_, static_cast<std::uint64_t>(side));

    BuildProfile(v, un, ue, maxGround);
    seafloor_.TrawlMarksNear(v.north, v.east, farEnd[0], farEnd[1], 2.0, marks_);
    BuildGround(v, un, ue, maxGround, maxSlant);
    seafloor_.ObjectsNear(v.north, v.east, farEnd[0], farEnd[1], 0.5 * spec_.beamWidth * maxGround + 1.0,
                          objects_);
    CastObjects(v, un, ue, sideSeed);

    const PulseFile& pulse = pulses_[pulse_];
    const double res = std::max(pulse.resolution, dr);
    const double amplitude = kSideScanSource * PowerFactor(power_) * std::pow(10.0, pulse.gainDb / 20.0) *
                             LevelDrift(v.time, seed_) * (1.0 + 0.012 * v.roll * (side == 0 ? -1.0 : 1.0));
    const double scale = std::exp2(gain_);
    const double along = track_.DistanceAt(v.time);
    const double g = spec_.detail;

    // The transmit pulse rings down over its own length and a little more; the transmitter's
    // output and ring-down vary a little from ping to ping.
    const std::uint64_t pingHash = Hash(seed_, ping, 0x7A);
    const double transmit = (0.1 + 3.0 * res) * (0.8 + 0.45 * ToUnit(pingHash));
    const double transmitLevel = kTransmitLevel * (0.7 + 0.6 * ToUnit(pingHash >> 21 | pingHash << 43));
    const double secondAt = 2 * ground_[0].slant;
    const double ringEnd = ground_[0].slant + 4 * kRingDecay;
    // The sea surface, seen through the beam's upper side lobes: a faint, ragged line at the
    // vehicle's depth that the swell moves and the waves break up.
    const double surface = v.depth + 0.2 * std::sin(2 * kPi * v.time / 7.3);
    const double seaState = 0.3 + 0.7 * ValueNoise(sideSeed + 0x5EA, v.time / 1.7, 0.5);
    const double surfaceLevel = 0.35 * seaState * std::exp(-v.depth / 150.0);

    // Speckle tied to the seabed: complex cells of the pulse's length in range and of the beam's
    // footprint along track, interpolated between; the footprint widens with range in steps.
    int band = -1;
    double nextBand = -1;
    double weightA = 1;
    double weightB = 0;
    double normAlong = 1;
    std::uint64_t seedA = 0;
    std::uint64_t seedB = 0;
    std::int64_t cell = std::numeric_limits<std::int64_t>::min();
    float za[2][2] = {}; // [range cell k, k + 1][real, imaginary], at this along-track cell
    float zb[2][2] = {}; // the same at the next along-track cell
    const auto complexCell = [&table](std::uint64_t s, std::int64_t k, float z[2]) {
        const std::uint64_t h = Hash(s, static_cast<std::uint64_t>(k));
        const float magnitude = table.rayleigh[h & 4095];
        z[0] = magnitude * table.cosine[(h >> 12) & 255];
        z[1] = magnitude * table.sine[(h >> 12) & 255];
    };

    const std::size_t points = ground_.size();
    const double slant0 = ground_[0].slant;
    std::size_t j = 0;
    for (std::uint32_t i = 0; i < samples_; ++i) {
        const double r = (i + 0.5) * dr;
        const std::uint64_t hash = Hash(sideSeed, ping, i);
        const double q = r / maxSlant;
        // Receiver noise, raised with range by the time-varied gain.
        double value = kSideScanNoise * (0.15 + 0.85 * q * std::sqrt(q)) * table.rayleigh[hash & 4095];
        if (r < 3 * transmit) {
            value += amplitude * transmitLevel * std::exp(-r / transmit) *
                     (0.75 + 0.5 * ToUnit(hash >> 7 | hash << 57));
        }
        if (r < slant0) {
            // The water column: faint reverberation, now and then a fish or a cloud of particles.
            value += amplitude * kVolumeLevel * table.rayleigh[(hash >> 20) & 4095];
            if (((hash >> 40) & 0x3FF) == 0) {
                value += amplitude * (0.05 + 0.2 * ToUnit(Hash(sideSeed, i, ping)));
            }
        } else {
            while (j + 2 < points && ground_[j + 1].slant <= r) {
                ++j;
            }
            const GroundPoint& a = ground_[j];
            const GroundPoint& b = ground_[j + 1];
            const double t = std::clamp((r - a.slant) / (b.slant - a.slant), 0.0, 1.0);
            const double level = a.level + (b.level - a.level) * t;
            const double y = (static_cast<double>(j) + t) * g;
            if (y >= nextBand) {
                // The next step of the along-track footprint.
                const double footprint = std::max(spec_.beamWidth * y, kMinSpeckleCell);
                band = std::max(band + 1, static_cast<int>(std::log(footprint / kMinSpeckleCell) /
                                                           std::log(kSpeckleBandStep)));
                const double length = kMinSpeckleCell * std::pow(kSpeckleBandStep, band);
                nextBand = length * kSpeckleBandStep / spec_.beamWidth;
                const double fa = along / length;
                const double ia = std::floor(fa);
                weightB = fa - ia;
                weightA = 1 - weightB;
                normAlong = 1.0 / std::sqrt(weightA * weightA + weightB * weightB);
                const auto cellAlong = static_cast<std::uint64_t>(static_cast<std::int64_t>(ia));
                seedA = Hash(sideSeed, static_cast<std::uint64_t>(band), cellAlong);
                seedB = Hash(sideSeed, static_cast<std::uint64_t>(band), cellAlong + 1);
                cell = std::numeric_limits<std::int64_t>::min();
            }
            const double fk = r / res;
            const auto k = static_cast<std::int64_t>(fk);
            const double tk = fk - static_cast<double>(k);
            if (k != cell) {
                if (k == cell + 1) {
                    std::copy_n(za[1], 2, za[0]);
                    std::copy_n(zb[1], 2, zb[0]);
                } else {
                    complexCell(seedA, k, za[0]);
                    complexCell(seedB, k, zb[0]);
                }
                complexCell(seedA, k + 1, za[1]);
                complexCell(seedB, k + 1, zb[1]);
                cell = k;
            }
            const double re = weightA * (za[0][0] + (za[1][0] - za[0][0]) * tk) +
                              weightB * (zb[0][0] + (zb[1][0] - zb[0][0]) * tk);
            const double im = weightA * (za[0][1] + (za[1][1] - za[0][1]) * tk) +
                              weightB * (zb[0][1] + (zb[1][1] - zb[0][1]) * tk);
            const double tied = std::sqrt((re * re + im * im) / ((1 - tk) * (1 - tk) + tk * tk)) * normAlong;
            const double fresh = table.rayleigh[(hash >> 20) & 4095];
            double ring = 1.0;
            if (r < ringEnd) {
                const double x = r - slant0;
                ring += kRinging * std::cos(2 * kPi * x / kRingPeriod) * std::exp(-x / kRingDecay);
            }
            value += amplitude * level * ring * (kTiedSpeckle * tied + (1 - kTiedSpeckle) * fresh);
        }
        if (const double x = r - secondAt; x > -0.2 && x < 3.0) {
            const double shape = Smooth01((x + 0.2) / 0.2) * std::exp(-std::max(x, 0.0) / 0.7);
            value += amplitude * kSecondReturn * shape * table.rayleigh[(hash >> 44) & 4095];
        }
        const double x = r - surface;
        if (x > -4 * res && x < 3.0) {
            const double onset = std::exp(-(x / (1.5 * res)) * (x / (1.5 * res)));
            const double shape = x < 0 ? onset : 0.4 * onset + 0.6 * std::exp(-x / 0.6);
            value += amplitude * surfaceLevel * shape * table.rayleigh[(hash >> 32) & 4095];
        }
        PutSample(samples, i, value * scale);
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
    const double sand = std::max(0.0, 1.0 - kind.rock - kind.mud - kind.gravel);
    // Hard ground reflects more and lets less through.
    double reflection = 0.7 * sand + 0.45 * kind.mud + 0.85 * kind.gravel + 1.0 * kind.rock;
    double attenuation = 0.12 * sand + 0.05 * kind.mud + 0.3 * kind.gravel + 0.9 * kind.rock;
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
