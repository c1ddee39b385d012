#pragma once
// The three EdgeTech sonars: their settings and the payloads of their pings, drawn from the
// simulated seafloor as seen from the vehicle's position at the ping's time.

#include "sim/Seafloor.h"
#include "sim/SurveyTrack.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesksim {

// A transmit pulse the PLC offers. Longer, swept pulses resolve finer and carry more energy.
struct PulseFile {
    std::string name;
    double resolution = 0.05; // metres of range one echo is smeared over
    double gainDb = 0;        // echo level relative to the sonar's first pulse
};

// The pulse files the PLC lists for a device: its .spf files plus, as on a real PLC's disk, a
// file that is not a pulse file.
std::vector<std::string> PulseFolderListing(int device);

struct SideScanSpec {
    int device = 2;
    std::uint16_t sonar = 21;
    double defaultRange = 100;  // metres
    double absorption = 0.0025; // 1/m of amplitude left after the sonar's own compensation
    double beamWidth = 0.005;   // radians along track
    double detail = 0.08;       // metres of seabed between evaluations of its texture and relief
    std::vector<PulseFile> pulses;
};
SideScanSpec HighFrequencySpec();
SideScanSpec LowFrequencySpec();

// Sample count per side for a range when the count is not fixed: about 80 samples a metre,
// 2,000 to 16,000.
std::uint32_t SamplesForRange(double metres);
// The sample interval that makes interval x samples x 750 / 1e9 cover the range (rounded up).
std::uint32_t IntervalForRange(double metres, std::uint32_t samples);

class CSideScanModel {
public:
    static constexpr double kMinRange = 5;
    static constexpr double kMaxRange = 1000;

    // fixedSamples 0: the count follows the range.
    CSideScanModel(const CSeafloor& seafloor, const CSurveyTrack& track, std::uint64_t seed,
                   SideScanSpec spec, std::uint32_t fixedSamples);

    bool SetRange(double metres);
    bool SetPower(double percent);
    bool SetPulse(std::string_view name);

    double Range() const { return range_; }
    double Power() const { return power_; }
    const std::string& Pulse() const { return pulses_[pulse_].name; }
    std::uint32_t Samples() const { return samples_; }
    std::uint32_t IntervalNs() const { return interval_; }
    std::int16_t GainExponent() const { return gain_; }
    std::size_t PayloadSize() const;
    const SideScanSpec& Spec() const { return spec_; }

    // One ping. The gain ranging always moves on (it follows the echo level from ping to ping,
    // as the sonar's does); the payload, PayloadSize() bytes, is written only when asked for.
    void Ping(std::uint64_t ping, const VehicleState& vehicle, std::uint8_t* payload);

    // Mean echo level the gain ranging expects for this ping, before the exponent.
    double ExpectedLevel(const VehicleState& vehicle) const;

private:
    // The seabed's slow fields along one side's ping line, every metre or so.
    struct ProfilePoint {
        double depth;
        SeabedKind kind;
    };
    // The seabed along one side's ping line at its fine spacing: where each point lies in slant
    // range, and the mean echo level the sonar receives from it.
    struct GroundPoint {
        double slant;
        double level;
        double factor;  // of the level: the first return's rise and brightness, the range fade
        double height;  // relief above the smooth seabed
        double drop;    // transducer height above the smooth seabed there
        double reflect; // bare seabed reflectivity
        double minTan;  // flattest depression angle (tangent) before this point: the shadow line
    };

    void FillSide(std::uint64_t ping, const VehicleState& v, int side, std::uint8_t* samples);
    void BuildProfile(const VehicleState& v, double un, double ue, double maxGround);
    void BuildGround(const VehicleState& v, double un, double ue, double maxGround, double maxSlant);
    void CastObjects(const VehicleState& v, double un, double ue, std::uint64_t sideSeed);

    const CSeafloor& seafloor_;
    const CSurveyTrack& track_;
    std::uint64_t seed_;
    SideScanSpec spec_;
    std::vector<PulseFile> pulses_;
    std::uint32_t fixedSamples_;
    double range_ = 100;
    double power_ = 100;
    std::size_t pulse_ = 0;
    std::uint32_t samples_ = 0;
    std::uint32_t interval_ = 0;
    std::int16_t gain_ = 0;
    bool gainSet_ = false;

    // Scratch of one ping, kept so that steady pinging allocates nothing.
    std::vector<ProfilePoint> profile_;
    double profileStep_ = 1;
    std::vector<GroundPoint> ground_;
    std::vector<double> beamLevel_;
    std::vector<double> subBeam_;
    std::vector<std::uint8_t> nearObject_;
    std::vector<SeabedObject> objects_;
    std::vector<TrawlMark> marks_;
};

class CSubBottomModel {
public:
    static constexpr double kMinRange = 5;
    static constexpr double kMaxRange = 300;
    static constexpr int kMaxGain = 32768;

    CSubBottomModel(const CSeafloor& seafloor, const CSurveyTrack& track, std::uint64_t seed,
                    std::uint32_t fixedSamples);

    bool SetRange(double metres);
    bool SetPower(double percent);
    bool SetGain(int gain);
    bool SetPulse(std::string_view name);

    double Range() const { return range_; }
    double Power() const { return power_; }
    int Gain() const { return rxGain_; }
    const std::string& Pulse() const { return pulses_[pulse_].name; }
    std::uint32_t Samples() const { return samples_; }
    std::uint32_t IntervalNs() const { return interval_; }
    // The receiver's gain as a power of two, as the record carries it.
    std::int16_t GainExponent() const;
    std::size_t PayloadSize() const;

    void Ping(std::uint64_t ping, const VehicleState& vehicle, std::uint8_t* payload);

private:
    const CSeafloor& seafloor_;
    const CSurveyTrack& track_;
    std::uint64_t seed_;
    std::vector<PulseFile> pulses_;
    std::uint32_t fixedSamples_;
    double range_ = 40;
    double power_ = 100;
    int rxGain_ = 16;
    std::size_t pulse_ = 0;
    std::uint32_t samples_ = 0;
    std::uint32_t interval_ = 0;
    std::vector<SeabedObject> objects_;
    std::vector<BuriedObject> buried_;
};

// The navigation payload of one vehicle state; time is the record's time stamp.
void FillNavigation(const VehicleState& vehicle, const std::uint8_t time[10], std::uint8_t* payload);

} // namespace vesksim
