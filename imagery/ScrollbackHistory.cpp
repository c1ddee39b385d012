#include "imagery/ScrollbackHistory.h"

#include "imagery/WaterfallImage.h"

#include <cstring>
#include <new>

bool CScrollbackHistory::SetUp(std::uint32_t keptSamples, std::uint32_t lines) {
    Release();
    if (keptSamples == 0 || lines == 0)
        return false;
    // Left unwritten: only the pages of lines that arrive are ever touched.
    block_.reset(new (std::nothrow) std::uint8_t[std::size_t{keptSamples} * lines]);
    if (!block_)
        return false;
    try {
        lines_.assign(lines, Line{});
    } catch (const std::bad_alloc&) {
        block_.reset();
        return false;
    }
    for (std::uint32_t i = 0; i < lines; ++i)
        lines_[i].data = block_.get() + std::size_t{i} * keptSamples;
    keptSamples_ = keptSamples;
    return true;
}

void CScrollbackHistory::Release() {
    lines_.clear();
    lines_.shrink_to_fit();
    block_.reset();
    keptSamples_ = 0;
    next_ = 0;
    count_ = 0;
}

std::uint64_t CScrollbackHistory::Push(const std::uint8_t* data, std::uint32_t length,
                                       const geo::LineFacts& facts, int scaling) {
    if (!data || length == 0)
        return 0;
    ++serial_;
    if (!block_)
        return serial_;
    Line& line = lines_[next_];
    std::uint8_t* into = block_.get() + std::size_t{next_} * keptSamples_;
    if (length <= keptSamples_) {
        std::memcpy(into, data, length);
        line.kept = length;
    } else {
        // An unknown rule leaves the kept line dark, as it leaves a row dark.
        std::memset(into, 0, keptSamples_);
        CWaterfallImage::ResampleLine(data, length, into, keptSamples_, scaling);
        line.kept = keptSamples_;
    }
    line.serial = serial_;
    line.facts = facts;
    line.length = length;
    next_ = (next_ + 1) % Capacity();
    if (count_ < Capacity())
        ++count_;
    return serial_;
}

const CScrollbackHistory::Line* CScrollbackHistory::BySerial(std::uint64_t serial) const {
    if (count_ == 0 || serial < OldestSerial() || serial > serial_)
        return nullptr;
    return Recent(static_cast<std::uint32_t>(serial_ - serial));
}

const CScrollbackHistory::Line* CScrollbackHistory::Recent(std::uint32_t k) const {
    if (k >= count_)
        return nullptr;
    const std::uint32_t capacity = Capacity();
    return &lines_[(next_ + capacity - 1 - k) % capacity];
}

std::size_t CScrollbackHistory::MemoryBytes() const {
    return std::size_t{keptSamples_} * lines_.size() + lines_.capacity() * sizeof(Line);
}
