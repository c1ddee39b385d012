#pragma once
// The simulator's survey as the map gets it: navigation fixes and high-frequency side-scan lines
// with their facts, the samples brought to a steady level and kept to 8 bits as a recording of
// them would be, and the truth of the targets the side scan passes written to a file as the
// simulator's --targets-out writes it. In process, for the map's tests and its screenshots.

#include "geo/SonarGeometry.h"
#include "sim/Payloads.h"
#include "sim/Seafloor.h"
#include "sim/SonarModels.h"
#include "sim/SurveyTrack.h"
#include "sim/TargetTruth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace maptest {

class SimulatedSideScan {
public:
    // Survey time 0 is this many seconds since 1970.
    static constexpr double kEpoch = 1.8e9;

    SimulatedSideScan(std::uint64_t seed, double range) : seed_(seed) {
        vesksim::ChooseSurveyArea(vesksim::CSeafloor(seed), plan_);
        seafloor_ = std::make_unique<vesksim::CSeafloor>(seed, vesksim::MakeLandmarks(plan_));
        track_ = std::make_unique<vesksim::CSurveyTrack>(*seafloor_, plan_);
        truth_ = std::make_unique<vesksim::CTargetTruth>(*seafloor_, *track_);
        hf_ = std::make_unique<vesksim::CSideScanModel>(*seafloor_, *track_, seed,
                                                        vesksim::HighFrequencySpec(), 0);
        hf_->SetRange(range);
        payload_.resize(hf_->PayloadSize());
        line_.resize(2 * std::size_t{hf_->Samples()});
    }

    // Lists the targets into `path` from now on; false, with the reason, when it cannot.
    bool WriteTruth(const std::string& path, std::string* why) { return truth_->Open(path, why); }

    geo::NavFix Fix(double t) const {
        const vesksim::VehicleState v = track_->At(t);
        return {kEpoch + t,
                v.latitude * geo::kDegreesPerRadian,
                v.longitude * geo::kDegreesPerRadian,
                v.heading,
                v.altitude,
                v.depth};
    }

    // Ping number `ping` at survey time t: its facts, and its line (2 x SamplesPerSide bytes,
    // port's far range first) in Line().
    geo::LineFacts Ping(std::uint64_t ping, double t) {
        const vesksim::VehicleState v = track_->At(t);
        hf_->Ping(ping, v, payload_.data());
        truth_->Advance(0, t, hf_->Range());
        const std::uint32_t n = hf_->Samples();
        const std::size_t second = vesksim::sidescan::kSecondBase + std::size_t{2} * n;
        const double scale =
            1600 / (std::max(hf_->ExpectedLevel(v), 1e-9) * std::ldexp(1.0, hf_->GainExponent())) / 16;
        for (std::uint32_t k = 0; k < n; ++k) {
            const double port =
                scale * vesksim::Get<std::uint16_t>(payload_.data(), vesksim::sidescan::kSamples + 2 * k);
            const double starboard =
                scale *
                vesksim::Get<std::uint16_t>(payload_.data(), second + vesksim::sidescan::kSamples + 2 * k);
            line_[geo::LineIndexOfSample(n, geo::Side::Port, k)] =
                static_cast<std::uint8_t>(std::clamp(port, 0.0, 255.0));
            line_[geo::LineIndexOfSample(n, geo::Side::Starboard, k)] =
                static_cast<std::uint8_t>(std::clamp(starboard, 0.0, 255.0));
        }
        geo::LineFacts facts;
        facts.time = kEpoch + t;
        facts.range = hf_->Range();
        facts.samplesPerSide = n;
        facts.nav = Fix(t);
        return facts;
    }
    const std::uint8_t* Line() const { return line_.data(); }

    const vesksim::SurveyPlan& Plan() const { return plan_; }
    const vesksim::CSurveyTrack& Track() const { return *track_; }

private:
    std::uint64_t seed_;
    vesksim::SurveyPlan plan_;
    std::unique_ptr<vesksim::CSeafloor> seafloor_;
    std::unique_ptr<vesksim::CSurveyTrack> track_;
    std::unique_ptr<vesksim::CTargetTruth> truth_;
    std::unique_ptr<vesksim::CSideScanModel> hf_;
    std::vector<std::uint8_t> payload_;
    std::vector<std::uint8_t> line_;
};

} // namespace maptest
