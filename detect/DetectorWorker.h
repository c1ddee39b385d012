#pragma once
// The detector on a thread of its own, so that the user-interface thread only copies each
// side-scan line into a free slot and goes on. Lines beyond the slots (a machine that cannot keep
// up) are dropped and counted rather than queued without end; what the detector proposes waits
// until taken, and the owner is told when there is some.

#include "detect/SideScanDetector.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace detect {

// What was proposed, and on which of the two side scans.
struct Proposal {
    int channel = 0;
    Detection detection;
};

class CDetectorWorker {
public:
    static constexpr int kChannels = 2; // the high- and low-frequency side scans
    static constexpr std::size_t kSlots = 32;

    // proposed is called on the worker's thread whenever proposals wait; it must only post.
    explicit CDetectorWorker(std::function<void()> proposed = {});
    ~CDetectorWorker();
    CDetectorWorker(const CDetectorWorker&) = delete;
    CDetectorWorker& operator=(const CDetectorWorker&) = delete;

    // Copies the line; false (dropped) when every slot is taken.
    bool Submit(int channel, const std::uint8_t* bytes, std::uint32_t count, const geo::LineFacts& facts);
    void SetOptions(const DetectorOptions& options);
    // Proposes what is open and forgets the pictures (a new file, the detector switched off),
    // in order with the lines submitted before.
    void Restart();
    // Waits until every line submitted so far has been looked at (for tests and the end of a file).
    void Drain();

    std::vector<Proposal> Take();
    std::uint64_t Dropped() const;

private:
    struct Slot {
        int channel = 0;
        bool restart = false;
        std::vector<std::uint8_t> bytes;
        geo::LineFacts facts;
    };
    void Main();

    std::function<void()> proposed_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::array<Slot, kSlots> slots_;
    std::size_t head_ = 0; // next slot to look at
    std::size_t count_ = 0;
    bool busy_ = false;
    bool stop_ = false;
    bool optionsChanged_ = false;
    DetectorOptions options_;
    std::uint64_t dropped_ = 0;
    std::vector<Proposal> proposals_;
    std::thread thread_;
};

} // namespace detect
