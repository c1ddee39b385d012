#include "geo/NavHistory.h"

#include "geo/Geodesy.h"

#include <algorithm>
#include <cmath>

namespace geo {
namespace {

// The short way from a to b, in (-180, 180].
double AngleStep(double a, double b) {
    double d = std::fmod(b - a, 360.0);
    if (d > 180.0) {
        d -= 360.0;
    } else if (d <= -180.0) {
        d += 360.0;
    }
    return d;
}

} // namespace

NavHistory::NavHistory(std::size_t capacity) : ring_(std::max<std::size_t>(capacity, 2)) {}

bool NavHistory::Add(const NavFix& fix) {
    if (!std::isfinite(fix.time) || !IsUsablePosition(fix.latitude, fix.longitude) ||
        !std::isfinite(fix.heading) || !std::isfinite(fix.altitude)) {
        return false;
    }
    if (count_ > 0) {
        NavFix& newest = ring_[(first_ + count_ - 1) % ring_.size()];
        if (fix.time == newest.time) {
            newest = fix;
            return true;
        }
        if (fix.time < newest.time) {
            Clear();
        }
    }
    if (count_ == ring_.size()) {
        ring_[first_] = fix;
        first_ = (first_ + 1) % ring_.size();
    } else {
        ring_[(first_ + count_) % ring_.size()] = fix;
        ++count_;
    }
    return true;
}

void NavHistory::Clear() {
    first_ = 0;
    count_ = 0;
}

std::optional<NavFix> NavHistory::At(double time) const {
    if (count_ == 0 || !std::isfinite(time)) {
        return std::nullopt;
    }
    // The first fix later than `time`.
    std::size_t lo = 0;
    std::size_t hi = count_;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (Get(mid).time <= time) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    const NavFix* before = lo > 0 ? &Get(lo - 1) : nullptr;
    const NavFix* after = lo < count_ ? &Get(lo) : nullptr;
    if (before && before->time == time) {
        return *before;
    }
    if (before && after && after->time - before->time <= kMaxBracket) {
        return Interpolate(*before, *after, (time - before->time) / (after->time - before->time));
    }
    const NavFix* nearest = nullptr;
    if (before && (!after || time - before->time <= after->time - time)) {
        nearest = before;
    } else {
        nearest = after;
    }
    if (std::fabs(nearest->time - time) <= kMaxNearest) {
        return *nearest;
    }
    return std::nullopt;
}

NavFix Interpolate(const NavFix& a, const NavFix& b, double t) {
    NavFix f;
    f.time = a.time + (b.time - a.time) * t;
    f.latitude = a.latitude + (b.latitude - a.latitude) * t;
    f.longitude = a.longitude + AngleStep(a.longitude, b.longitude) * t;
    if (f.longitude >= 180.0) {
        f.longitude -= 360.0;
    } else if (f.longitude < -180.0) {
        f.longitude += 360.0;
    }
    f.heading = NormalizeAzimuth(a.heading + AngleStep(a.heading, b.heading) * t);
    f.altitude = a.altitude + (b.altitude - a.altitude) * t;
    f.depth = a.depth + (b.depth - a.depth) * t;
    return f;
}

} // namespace geo
