#include "link/RecordQueue.h"

#include <cstring>
#include <new>

bool RecordQueue::Init(std::uint32_t slotSize, std::uint32_t slotCount) {
    pool_.reset();
    slots_.clear();
    slotSize_ = 0;
    write_ = count_ = 0;
    const std::uint64_t total = std::uint64_t{slotSize} * slotCount;
    if (total == 0)
        return false;
    // Default-initialised, not value-initialised: a large block comes straight from mmap and
    // stays untouched until a push writes into it.
    pool_.reset(new (std::nothrow) std::uint8_t[total]);
    if (!pool_)
        return false;
    slots_.resize(slotCount);
    for (std::uint32_t i = 0; i < slotCount; ++i)
        slots_[i].bytes = pool_.get() + std::uint64_t{i} * slotSize;
    slotSize_ = slotSize;
    return true;
}

const RecordQueue::Slot* RecordQueue::Push(const std::uint8_t* bytes, std::uint32_t length) {
    if (slots_.empty() || length > slotSize_)
        return nullptr;
    Slot& slot = slots_[write_];
    // The slot ends up holding the new bytes and zeros where its previous, longer content was.
    std::memcpy(slot.bytes, bytes, length);
    if (slot.length > length)
        std::memset(slot.bytes + length, 0, slot.length - length);
    slot.length = length;
    if (count_ < Capacity())
        ++count_;
    write_ = (write_ + 1) % Capacity();
    return &slot;
}

const RecordQueue::Slot* RecordQueue::Pop() {
    if (count_ == 0)
        return nullptr;
    const std::uint32_t oldest = (write_ + Capacity() - count_) % Capacity();
    --count_;
    return &slots_[oldest];
}
