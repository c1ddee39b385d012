#pragma once
// The vehicle's recent navigation fixes, so that a sonar line can be given the vehicle's place at
// its own ping time. Fixes arrive in time order; a fix older than the newest one starts the
// history again (a recording played anew, a restarted PLC). The ring is made once and never grows.
//
// A line's fix is interpolated between the two fixes that bracket its time when they lie no more
// than kMaxBracket apart (latitude, longitude, altitude and depth linearly, heading the short way
// round), else it is the nearest fix when that lies within kMaxNearest of it, else there is none.

#include "geo/GeoPoint.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace geo {

class NavHistory {
public:
    static constexpr double kMaxBracket = 10.0; // s
    static constexpr double kMaxNearest = 2.0;  // s
    static constexpr std::size_t kDefaultCapacity = 16384;

    explicit NavHistory(std::size_t capacity = kDefaultCapacity);

    // Keeps the fix; false (nothing kept) when its time, position, heading or altitude is not
    // usable. A fix at the newest fix's time replaces it.
    bool Add(const NavFix& fix);
    void Clear();

    std::optional<NavFix> At(double time) const;

    std::size_t Count() const { return count_; }
    std::size_t Capacity() const { return ring_.size(); }
    // k = 0 is the oldest kept fix; k < Count().
    const NavFix& Get(std::size_t k) const { return ring_[(first_ + k) % ring_.size()]; }
    const NavFix* Newest() const { return count_ ? &Get(count_ - 1) : nullptr; }

private:
    std::vector<NavFix> ring_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// The fix between a and b at the share t (0 at a, 1 at b) of the way; heading the short way round.
NavFix Interpolate(const NavFix& a, const NavFix& b, double t);

} // namespace geo
