#include "detect/DetectorWorker.h"

#include <span>

namespace detect {

CDetectorWorker::CDetectorWorker(std::function<void()> proposed)
    : proposed_(std::move(proposed)), thread_(&CDetectorWorker::Main, this) {}

CDetectorWorker::~CDetectorWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool CDetectorWorker::Submit(int channel, const std::uint8_t* bytes, std::uint32_t count,
                             const geo::LineFacts& facts) {
    if (channel < 0 || channel >= kChannels || bytes == nullptr) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (count_ == kSlots) {
            ++dropped_;
            return false;
        }
        Slot& slot = slots_[(head_ + count_) % kSlots];
        slot.channel = channel;
        slot.restart = false;
        slot.bytes.assign(bytes, bytes + count); // the slot's buffer grows once to the longest line
        slot.facts = facts;
        ++count_;
    }
    wake_.notify_one();
    return true;
}

void CDetectorWorker::SetOptions(const DetectorOptions& options) {
    std::lock_guard lock(mutex_);
    options_ = options;
    optionsChanged_ = true;
}

void CDetectorWorker::Restart() {
    {
        std::unique_lock lock(mutex_);
        // A restart is never dropped: it waits for a slot.
        idle_.wait(lock, [this] { return count_ < kSlots || stop_; });
        Slot& slot = slots_[(head_ + count_) % kSlots];
        slot.restart = true;
        ++count_;
    }
    wake_.notify_one();
}

void CDetectorWorker::Drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (count_ == 0 && !busy_) || stop_; });
}

std::vector<Proposal> CDetectorWorker::Take() {
    std::lock_guard lock(mutex_);
    std::vector<Proposal> out;
    out.swap(proposals_);
    return out;
}

std::uint64_t CDetectorWorker::Dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void CDetectorWorker::Main() {
    std::array<CSideScanDetector, kChannels> detectors;
    std::vector<Detection> found;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return count_ > 0 || stop_; });
        if (stop_) {
            return;
        }
        if (optionsChanged_) {
            for (auto& d : detectors) {
                d.SetOptions(options_);
            }
            optionsChanged_ = false;
        }
        Slot& slot = slots_[head_];
        busy_ = true;
        lock.unlock();
        // The slot is the worker's until it is given back below.
        found.clear();
        std::vector<Proposal> made;
        if (slot.restart) {
            for (int c = 0; c < kChannels; ++c) {
                const std::size_t before = found.size();
                detectors[static_cast<std::size_t>(c)].Flush(found);
                detectors[static_cast<std::size_t>(c)].Reset();
                for (std::size_t k = before; k < found.size(); ++k) {
                    made.push_back({c, found[k]});
                }
            }
        } else {
            detectors[static_cast<std::size_t>(slot.channel)].AddLine(
                slot.facts, std::span<const std::uint8_t>(slot.bytes), found);
            for (const Detection& d : found) {
                made.push_back({slot.channel, d});
            }
        }
        lock.lock();
        proposals_.insert(proposals_.end(), made.begin(), made.end());
        if (!made.empty() && proposed_) {
            // Told before the slot is given back, so that whoever drains knows it was told.
            lock.unlock();
            proposed_();
            lock.lock();
        }
        head_ = (head_ + 1) % kSlots;
        --count_;
        busy_ = false;
        idle_.notify_all();
    }
}

} // namespace detect
