#include "imagery/LineHistory.h"

#include <cstring>
#include <new>

bool CLineHistory::SetUp(std::uint32_t slotBytes, std::uint32_t slots) {
    Release();
    if (slotBytes == 0 || slots == 0)
        return false;
    const std::uint64_t total = std::uint64_t{slotBytes} * slots;
    if (total > SIZE_MAX)
        return false;
    // Left unwritten on purpose: with the default sizes the block is over a gigabyte, and
    // untouched pages cost nothing. Only the bytes of stored lines are ever read.
    block_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(total)]);
    if (!block_)
        return false;
    try {
        slots_.resize(slots);
    } catch (const std::bad_alloc&) {
        block_.reset();
        return false;
    }
    for (std::uint32_t i = 0; i < slots; ++i)
        slots_[i] = Slot{0, block_.get() + std::size_t{i} * slotBytes};
    slotBytes_ = slotBytes;
    return true;
}

void CLineHistory::Release() {
    slots_.clear();
    slots_.shrink_to_fit();
    block_.reset();
    slotBytes_ = 0;
    writeIndex_ = 0;
    count_ = 0;
}

const CLineHistory::Slot* CLineHistory::Push(const std::uint8_t* data, std::uint32_t length) {
    if (!block_ || !data || length > slotBytes_)
        return nullptr;
    Slot& slot = slots_[writeIndex_];
    // Whatever of the old line the new one does not cover is cleared, so a slot never shows
    // stale bytes past its length.
    if (slot.length > length)
        std::memset(slot.data + length, 0, slot.length - length);
    std::memcpy(slot.data, data, length);
    slot.length = length;
    if (count_ < Slots())
        ++count_;
    writeIndex_ = (writeIndex_ + 1) % Slots();
    return &slot;
}

const CLineHistory::Slot* CLineHistory::GetRecent(std::uint32_t k) const {
    if (k >= count_)
        return nullptr;
    const std::int64_t i = std::int64_t{writeIndex_} - k - 1;
    return &slots_[static_cast<std::size_t>(i >= 0 ? i : count_ + i)];
}
