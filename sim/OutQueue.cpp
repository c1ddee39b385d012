#include "sim/OutQueue.h"

#include <utility>

namespace vesksim {

COutQueue::COutQueue(std::size_t recordSlots, std::size_t statusSlots) {
    records_.slots.resize(recordSlots == 0 ? 1 : recordSlots);
    statuses_.slots.resize(statusSlots == 0 ? 1 : statusSlots);
}

bool COutQueue::PushLocked(Ring& ring, const std::uint8_t* bytes, std::size_t length, int stream) {
    if (ring.count == ring.slots.size()) {
        return false;
    }
    Slot& slot = ring.At(ring.count);
    slot.bytes.assign(bytes, bytes + length);
    slot.stream = stream;
    ++ring.count;
    return true;
}

bool COutQueue::PushRecord(const std::uint8_t* bytes, std::size_t length, int stream) {
    {
        std::lock_guard lock(mutex_);
        if (closed_ || draining_ || !PushLocked(records_, bytes, length, stream)) {
            return false;
        }
    }
    cv_.notify_all();
    return true;
}

bool COutQueue::PushStatus(const std::uint8_t* bytes, std::size_t length) {
    {
        std::lock_guard lock(mutex_);
        if (closed_ || draining_ || !PushLocked(statuses_, bytes, length, -1)) {
            return false;
        }
    }
    cv_.notify_all();
    return true;
}

void COutQueue::Purge(int stream) {
    std::lock_guard lock(mutex_);
    // Compact the ring in place, keeping the order; swapping keeps every buffer's capacity.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records_.count; ++i) {
        Slot& s = records_.At(i);
        if (stream >= 0 && s.stream != stream) {
            if (kept != i) {
                std::swap(records_.At(kept), s);
            }
            ++kept;
        }
    }
    records_.count = kept;
}

bool COutQueue::Pop(std::vector<std::uint8_t>& out, bool& isStatus) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return closed_ || statuses_.count > 0 || records_.count > 0 || draining_; });
    if (closed_) {
        return false;
    }
    Ring* ring = statuses_.count > 0 ? &statuses_ : records_.count > 0 ? &records_ : nullptr;
    if (ring == nullptr) {
        return false; // drained
    }
    isStatus = ring == &statuses_;
    std::swap(out, ring->At(0).bytes);
    ring->head = (ring->head + 1) % ring->slots.size();
    --ring->count;
    busy_ = true;
    return true;
}

void COutQueue::Done() {
    {
        std::lock_guard lock(mutex_);
        busy_ = false;
    }
    cv_.notify_all();
}

bool COutQueue::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout,
                        [&] { return closed_ || (!busy_ && statuses_.count == 0 && records_.count == 0); });
}

void COutQueue::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    cv_.notify_all();
}

void COutQueue::CloseAfterDrain() {
    {
        std::lock_guard lock(mutex_);
        draining_ = true;
    }
    cv_.notify_all();
}

std::size_t COutQueue::Records() const {
    std::lock_guard lock(mutex_);
    return records_.count;
}

} // namespace vesksim
