#pragma once
// The most recent raw sonar lines, kept so that a resize can rebuild the picture. One block of
// slots x slotBytes made at set-up; Push copies into it and never allocates.

#include <cstdint>
#include <memory>
#include <vector>

class CLineHistory {
public:
    struct Slot {
        std::uint32_t length = 0;
        std::uint8_t* data = nullptr;
    };

    CLineHistory() = default;
    CLineHistory(const CLineHistory&) = delete;
    CLineHistory& operator=(const CLineHistory&) = delete;

    // Both numbers must be non-zero and the block must fit in memory; false leaves it empty.
    bool SetUp(std::uint32_t slotBytes, std::uint32_t slots);
    void Release();
    bool IsSetUp() const { return block_ != nullptr; }

    // Stores a copy of the line in the next slot and returns that slot; nullptr when there is no
    // block, no data, or the line is longer than a slot (refused, nothing stored).
    const Slot* Push(const std::uint8_t* data, std::uint32_t length);
    // k = 0 is the newest line; nullptr unless k < Count().
    const Slot* GetRecent(std::uint32_t k) const;

    std::uint32_t Count() const { return count_; }
    std::uint32_t Slots() const { return static_cast<std::uint32_t>(slots_.size()); }
    std::uint32_t SlotBytes() const { return slotBytes_; }
    std::uint32_t WriteIndex() const { return writeIndex_; }

private:
    std::vector<Slot> slots_;
    std::unique_ptr<std::uint8_t[]> block_;
    std::uint32_t slotBytes_ = 0;
    std::uint32_t writeIndex_ = 0;
    std::uint32_t count_ = 0;
};
