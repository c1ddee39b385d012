#pragma once
// Where the link's two callbacks leave their bytes for the UI thread: the record queue (30
// slots) and the status queue (50 slots), the copy buffer and the one lock that guards them.
//
// A callback copies the delivered bytes into its queue and posts one message to the console
// window, both inside the lock, so a message can never overtake its entry. The UI thread's
// handler takes one entry per message into the copy buffer under the lock and decodes the copy
// after releasing it.

#include "link/RecordQueue.h"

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

    // Handler step: the oldest entry of the queue copied into the copy buffer. False when the
    // queue had nothing (a message whose entry was overwritten in a full queue).
    bool TakeRecord() { return Take(records_); }
    bool TakeStatus() { return Take(statuses_); }
    const std::uint8_t* CopyBuffer() const { return copy_.get(); }
    // Writable for the data record router, which scales samples in place in the copy.
    std::uint8_t* CopyBuffer() { return copy_.get(); }
    std::uint32_t CopyLength() const { return copyLength_; }

    // For inspection by tests and benchmarks (take the lock around them yourself if the link
    // is running).
    const RecordQueue& Records() const { return records_; }
    const RecordQueue& Statuses() const { return statuses_; }
    std::mutex& Lock() { return lock_; }

private:
    void Deliver(RecordQueue& queue, unsigned message, const std::uint8_t* bytes, std::uint32_t length);
    bool Take(RecordQueue& queue);

    QObject* target_;
    std::mutex lock_;
    RecordQueue records_;
    RecordQueue statuses_;
    std::unique_ptr<std::uint8_t[]> copy_;
    std::uint32_t copyLength_ = 0;
};
