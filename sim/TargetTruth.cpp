#include "sim/TargetTruth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesksim {

namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;
// Survey seconds of track one query covers: short enough that a turn's chord stays within a
// metre of its arc.
constexpr double kStep = 5.0;
constexpr double kChordSlack = 1.0;

} // namespace

const char* TargetKindName(const SeabedObject& object) {
    if (object.kind == SeabedObject::Wreck) {
        return "wreck";
    }
    return object.debris ? "debris" : "boulder";
}

double HighestPoint(const SeabedObject& object) {
    if (object.kind == SeabedObject::Boulder) {
        return object.height; // a dome, highest at its middle
    }
    // Sample the hull on a grid finer than its dents.
    constexpr double kGrid = 0.2;
    double top = 0;
    const double r = object.radius;
    for (double dn = -r; dn <= r; dn += kGrid) {
        for (double de = -r; de <= r; de += kGrid) {
            top = std::max(top, CSeafloor::HeightOf(object, object.north + dn, object.east + de));
        }
    }
    return top;
}

std::string TruthLine(const TruthTarget& t) {
    char line[160];
    std::snprintf(line, sizeof line, "%d,%s,%.9f,%.9f,%.3f,%.3f,%.3f", t.id, t.kind, t.latitude, t.longitude,
                  t.height, t.length, t.width);
    return line;
}

CTargetTruth::CTargetTruth(const CSeafloor& seafloor, const CSurveyTrack& track)
    : seafloor_(seafloor), track_(track) {}

CTargetTruth::~CTargetTruth() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool CTargetTruth::Open(const std::string& path, std::string* why) {
    std::lock_guard lock(mutex_);
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr || std::fprintf(file_, "%s\n", kTruthHeader) < 0 || std::fflush(file_) != 0) {
        if (why != nullptr) {
            *why = "cannot write the targets file " + path;
        }
        return false;
    }
    return true;
}

void CTargetTruth::Advance(int channel, double time, double range) {
    std::lock_guard lock(mutex_);
    if (channel < 0) {
        return;
    }
    if (static_cast<std::size_t>(channel) >= channels_.size()) {
        channels_.resize(static_cast<std::size_t>(channel) + 1);
    }
    Channel& c = channels_[static_cast<std::size_t>(channel)];
    if (range > c.range || time > c.coveredUntil) {
        // A wider range, or a ping past what was covered (the first, or after a pause): the
        // track from this ping on at this range.
        c.coveredUntil = time;
    }
    c.range = range;
    const std::size_t before = targets_.size();
    if (c.coveredUntil < time + kLookahead) {
        CoverLocked(c.coveredUntil, time + 2 * kLookahead, range);
        c.coveredUntil = time + 2 * kLookahead;
    }
    if (file_ != nullptr && targets_.size() > before) {
        for (std::size_t k = before; k < targets_.size(); ++k) {
            std::fprintf(file_, "%s\n", TruthLine(targets_[k]).c_str());
        }
        std::fflush(file_);
    }
}

void CTargetTruth::CoverLocked(double from, double to, double range) {
    const SurveyPlan& plan = track_.Plan();
    for (double t0 = from; t0 < to; t0 += kStep) {
        const double t1 = std::min(to, t0 + kStep);
        const VehicleState a = track_.At(t0);
        const VehicleState b = track_.At(t1);
        seafloor_.ObjectsNear(a.north, a.east, b.north, b.east, range + kChordSlack, near_);
        for (const SeabedObject& o : near_) {
            if (!listed_.insert(o.texture).second) {
                continue;
            }
            TruthTarget t;
            t.id = static_cast<int>(targets_.size()) + 1;
            t.kind = TargetKindName(o);
            LocalToGeographic(plan, o.north, o.east, t.latitude, t.longitude);
            t.latitude *= kDeg;
            t.longitude *= kDeg;
            t.height = HighestPoint(o);
            t.length = o.length;
            t.width = o.width;
            targets_.push_back(t);
        }
    }
}

std::vector<TruthTarget> CTargetTruth::Targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

} // namespace vesksim
