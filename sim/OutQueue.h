#pragma once
// What waits to go out to one console: status messages (never dropped while there is room) and
// data records (dropped, newest first, when the console does not keep up). The buffers are made
// once and reused, so steady streaming allocates nothing.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vesksim {

class COutQueue {
public:
    COutQueue(std::size_t recordSlots = 64, std::size_t statusSlots = 256);

    // False when the queue is full (the item is dropped) or closed. stream tags a record so that
    // it can be purged.
    bool PushRecord(const std::uint8_t* bytes, std::size_t length, int stream);
    bool PushStatus(const std::uint8_t* bytes, std::size_t length);
    // Forgets the queued records of one stream (-1: of every stream).
    void Purge(int stream);

    // Waits for the next item, status messages first, and swaps its bytes into out. False once
    // the queue is closed, or drained after CloseAfterDrain.
    bool Pop(std::vector<std::uint8_t>& out, bool& isStatus);
    // The item last popped has been sent.
    void Done();
    // True when nothing is queued or being sent, within the timeout.
    bool WaitIdle(std::chrono::milliseconds timeout);

    void Close();
    // Pop hands out what is queued, then reports the end.
    void CloseAfterDrain();
    std::size_t Records() const;

private:
    struct Slot {
        std::vector<std::uint8_t> bytes;
        int stream = 0;
    };
    struct Ring {
        std::vector<Slot> slots;
        std::size_t head = 0;
        std::size_t count = 0;
        Slot& At(std::size_t i) { return slots[(head + i) % slots.size()]; }
    };
    static bool PushLocked(Ring& ring, const std::uint8_t* bytes, std::size_t length, int stream);

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    Ring records_;
    Ring statuses_;
    bool closed_ = false;
    bool draining_ = false;
    bool busy_ = false;
};

} // namespace vesksim
