#pragma once
// Takes the fixes the console's navigation history has gained since the last call, oldest first,
// so the map's track gets every fix once without a hook in the link. A history that started again
// (its newest fix older than the last one taken) is taken whole.

#include "geo/NavHistory.h"

#include <functional>
#include <limits>

class CFixFeed {
public:
    // Hands each new fix to `take`; returns how many.
    std::size_t Pull(const geo::NavHistory& history, const std::function<void(const geo::NavFix&)>& take);
    void Reset() { lastTime_ = -std::numeric_limits<double>::infinity(); }

private:
    double lastTime_ = -std::numeric_limits<double>::infinity();
};
