#include "nav/NavRecordLog.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> gNextStamp{1};
}

void NavRecordLog::Record(const std::uint8_t* nav, const std::uint8_t* time) {
    ++count;
    lastStamp = gNextStamp.fetch_add(1, std::memory_order_relaxed);
    if (nav != nullptr)
        std::memcpy(navBlock.data(), nav, navBlock.size());
    if (time != nullptr)
        std::memcpy(timeBlock.data(), time, timeBlock.size());
}
