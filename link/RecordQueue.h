#pragma once
// A bounded ring of fixed-size byte slots cut from one block allocated once. A push into a full
// ring overwrites its oldest entry. Not thread-safe by itself: its owner holds the link lock.

#include <cstdint>
#include <memory>
#include <vector>

class RecordQueue {
public:
    struct Slot {
        std::uint32_t length = 0; // 0 when empty
        std::uint8_t* bytes = nullptr;
    };

    RecordQueue() = default;
    RecordQueue(const RecordQueue&) = delete;
    RecordQueue& operator=(const RecordQueue&) = delete;

    // False, leaving the queue without slots, when slotSize x slotCount is 0 or cannot be had.
    // The pool is reserved but not touched, so pages are only backed once records fill them.
    bool Init(std::uint32_t slotSize, std::uint32_t slotCount);

    // Copies the bytes into the slot at the write position and returns it. A delivery longer
    // than a slot is refused (nullptr) rather than cut, as is any push into a queue without slots.
    const Slot* Push(const std::uint8_t* bytes, std::uint32_t length);

    // The oldest stored entry, or nullptr when none is stored. Its bytes stay valid until a
    // later push reuses the slot.
    const Slot* Pop();

    std::uint32_t SlotSize() const { return slotSize_; }
    std::uint32_t Capacity() const { return static_cast<std::uint32_t>(slots_.size()); }
    std::uint32_t Count() const { return count_; }
    std::uint32_t WritePosition() const { return write_; }
    const Slot& SlotAt(std::uint32_t index) const { return slots_.at(index); }

private:
    std::unique_ptr<std::uint8_t[]> pool_;
    std::vector<Slot> slots_;
    std::uint32_t slotSize_ = 0;
    std::uint32_t write_ = 0;
    std::uint32_t count_ = 0;
};
