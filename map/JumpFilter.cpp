#include "map/JumpFilter.h"

#include "geo/Geodesy.h"

#include <cmath>

bool CJumpFilter::Reachable(const Seen& from, double time, const geo::GeoPoint& p) {
    const double dt = std::isfinite(time) && std::isfinite(from.time) ? std::fabs(time - from.time) : 0.0;
    return geo::Distance(from.p, p) <= kSlack + kMaxSpeed * dt;
}

CJumpFilter::Verdict CJumpFilter::Offer(double time, const geo::GeoPoint& p) {
    if (!geo::IsUsablePosition(p.latitude, p.longitude)) {
        ++leftOut_;
        return Verdict::LeftOut;
    }
    if (!last_ || Reachable(*last_, time, p)) {
        const bool first = !last_;
        last_ = Seen{time, p};
        candidate_.reset();
        agreeing_ = 0;
        return first ? Verdict::KeptAfterBreak : Verdict::Kept;
    }
    if (candidate_ && Reachable(*candidate_, time, p)) {
        ++agreeing_;
    } else {
        agreeing_ = 1;
    }
    candidate_ = Seen{time, p};
    if (agreeing_ >= kAgreeing) {
        last_ = candidate_;
        candidate_.reset();
        agreeing_ = 0;
        return Verdict::KeptAfterBreak;
    }
    ++leftOut_;
    return Verdict::LeftOut;
}

void CJumpFilter::Clear() {
    last_.reset();
    candidate_.reset();
    agreeing_ = 0;
    leftOut_ = 0;
}
