#pragma once
// Where the link's two callbacks leave their bytes for the UI thread: the record queue (30
// slots) and the status queue (50 slots), the copy buffer and the one lock that guards them.
//
// A callback copies the delivered bytes into its queue under the lock. It posts the queue's
// message to the console window only when none is on its way, so however fast the PLC sends,
// at most one message per queue waits in the window's event queue: posted events never pile
// up, and timers, input and painting keep their turns. The UI thread's handler runs one Turn
// per message: it takes entries one at a time into the copy buffer (under the lock), routes
// each copy after releasing it, and stops after a bounded number of entries or time; entries
// left over get the message posted again, behind whatever else is waiting. What the UI thread
// cannot keep up with is overwritten in the queue, oldest first.

#include "link/RecordQueue.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

class QObject;

class CLinkInbox {
public:
    static constexpr std::uint32_t kSlotSize = 2'097'388;
    static constexpr std::uint32_t kRecordSlots = 30;
    static constexpr std::uint32_t kStatusSlots = 50;
    static constexpr unsigned WM_LINK_RECORD = 0x8004;
    static constexpr unsigned WM_LINK_STATUS = 0x8005;

    // target: the window that gets WM_LINK_RECORD and WM_LINK_STATUS.
    explicit CLinkInbox(QObject* target);
    CLinkInbox(const CLinkInbox&) = delete;
    CLinkInbox& operator=(const CLinkInbox&) = delete;

    // The callbacks of the remote client and of the playback reader; context is the inbox.
    static void RecordCallback(void* context, const std::uint8_t* bytes, std::uint32_t length);
    static void StatusCallback(void* context, const std::uint8_t* bytes, std::uint32_t length);

    enum class Lane { Records, Statuses };

    // One turn of the handler of a lane's message. route takes one entry (TakeRecord or
    // TakeStatus, then routes the copy) and returns true, or false to end the turn at once
    // (the console shutting down). Routes while entries wait, at most maxEntries and, after
    // the first, only while budget has not passed. Entries still waiting at the end get the
    // message posted again. A nested event loop inside route may run further turns of the same
    // lane; they take the entries in order. Returns the number of entries routed.
    template <typename Route>
    int Turn(Lane lane, int maxEntries, std::chrono::steady_clock::duration budget, Route&& route) {
        const auto until = std::chrono::steady_clock::now() + budget;
        BeginTurn(lane);
        int routed = 0;
        while (routed < maxEntries && Waiting(lane)) {
            if (!route())
                return routed;
            ++routed;
            if (std::chrono::steady_clock::now() >= until)
                break;
        }
        EndTurn(lane);
        return routed;
    }

    // The message of the lane has reached the window: the next delivery posts a new one.
    void BeginTurn(Lane lane);
    // Entries wait in the lane's queue.
    bool Waiting(Lane lane);
    // Posts the lane's message again when entries wait and none is on its way.
    void EndTurn(Lane lane);

    // Handler step: the oldest entry of the queue copied into the copy buffer. False when the
    // queue had nothing.
    bool TakeRecord() { return Take(records_); }
    bool TakeStatus() { return Take(statuses_); }
    const std::uint8_t* CopyBuffer() const { return copy_.get(); }
    // Writable for the data record router, which scales samples in place in the copy.
    std::uint8_t* CopyBuffer() { return copy_.get(); }
    std::uint32_t CopyLength() const { return copyLength_; }

    // For inspection by tests and benchmarks (take the lock around them yourself if the link
    // is running).
    const RecordQueue& Records() const { return records_.entries; }
    const RecordQueue& Statuses() const { return statuses_.entries; }
    std::mutex& Lock() { return lock_; }

    // For tests: whether the lane's message is on its way to the window.
    bool Posted(Lane lane);

private:
    struct Queue {
        explicit Queue(unsigned m) : message(m) {}
        RecordQueue entries;
        unsigned message;
        bool posted = false; // a message for these entries waits in the window's event queue
    };

    Queue& Of(Lane lane) { return lane == Lane::Records ? records_ : statuses_; }
    void Deliver(Queue& queue, const std::uint8_t* bytes, std::uint32_t length);
    bool Take(Queue& queue);
    void PostLocked(Queue& queue);

    QObject* target_;
    std::mutex lock_;
    Queue records_{WM_LINK_RECORD};
    Queue statuses_{WM_LINK_STATUS};
    std::unique_ptr<std::uint8_t[]> copy_;
    std::uint32_t copyLength_ = 0;
};
