#include "map/FixFeed.h"

std::size_t CFixFeed::Pull(const geo::NavHistory& history,
                           const std::function<void(const geo::NavFix&)>& take) {
    const std::size_t count = history.Count();
    if (count == 0) {
        return 0;
    }
    if (history.Get(count - 1).time < lastTime_) {
        Reset();
    }
    // The first fix after the last one taken, found from the newest end (usually one or two back).
    std::size_t first = count;
    while (first > 0 && history.Get(first - 1).time > lastTime_) {
        --first;
    }
    for (std::size_t k = first; k < count; ++k) {
        take(history.Get(k));
    }
    lastTime_ = history.Get(count - 1).time;
    return count - first;
}
