#pragma once
// Leaves out positions that cannot be the vehicle's: not finite or out of range, or farther from
// the last one kept than the vehicle could have gone (kMaxSpeed over the time between them, plus
// kSlack for noise; a position 100 km away within a second is far beyond it). When the navigation
// really moved on (a new recording played, a fix after a long outage), kAgreeing positions in a row
// that agree with each other but not with the last one kept start the track again there.

#include "geo/GeoPoint.h"

#include <cstddef>
#include <optional>

class CJumpFilter {
public:
    static constexpr double kMaxSpeed = 100.0; // m/s
    static constexpr double kSlack = 500.0;    // m
    static constexpr int kAgreeing = 5;

    enum class Verdict { Kept, KeptAfterBreak, LeftOut };

    Verdict Offer(double time, const geo::GeoPoint& p);
    void Clear();

    std::size_t LeftOut() const { return leftOut_; }

private:
    struct Seen {
        double time;
        geo::GeoPoint p;
    };
    static bool Reachable(const Seen& from, double time, const geo::GeoPoint& p);

    std::optional<Seen> last_;
    std::optional<Seen> candidate_;
    int agreeing_ = 0;
    std::size_t leftOut_ = 0;
};
