#pragma once
// Where every ping of an XTF file, or every record of a .szorv record file, starts and when it
// was recorded, found on a worker thread so that opening a large file never blocks the console:
// the slider, seeking and stepping use it. Which kind a file is goes by its name, as for playing.
//
//     index.Start(path, [&] { PostMessage(console, WM_PLAYBACK_INDEXED); });  // worker thread
//     ...  // on the console's thread, once the message arrives:
//     index.Adopt();
//     reader.Seek(index.At(n).offset);
//
// The worker keeps its own reader and list and shares only three things with the console's
// thread: a progress count and a stop flag (atomics) and, once done, the finished list under a
// mutex, which Adopt takes over. Only pings and records that check out are listed (a record's two
// CRCs verified): damage is stepped over exactly as playing does.

#include "playback/XtfReader.h"
#include "ruskel/ZorvFormat.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A record's time from its header, UTC milliseconds since 1970.
std::int64_t RecordTimeMs(const tagRECORDHEADERZORV& header);

// One entry per ping or record: its offset, record time and its ping number or record sequence.
class CPlaybackIndex {
public:
    // The largest record the record-file player takes; a larger one is neither played nor listed.
    static constexpr std::uint32_t kRecordCapacity = 2'097'152;

    CPlaybackIndex() = default;
    ~CPlaybackIndex() { Cancel(); }
    CPlaybackIndex(const CPlaybackIndex&) = delete;
    CPlaybackIndex& operator=(const CPlaybackIndex&) = delete;

    // Forgets any index and starts indexing path; done is called on the worker thread when the
    // list is finished (not when cancelled). False when the file cannot be opened.
    bool Start(const std::string& path, std::function<void()> done);
    // Stops a worker under way and waits for it; the index is forgotten.
    void Cancel();
    // On the console's thread after done: takes the finished list. False when none is waiting.
    bool Adopt();

    bool Ready() const { return ready_; }
    bool Running() const { return worker_.joinable() && !ready_; }
    // Bytes of the file looked at so far and its size, for a progress bar.
    std::uint64_t BytesDone() const { return bytesDone_.load(std::memory_order_relaxed); }
    std::uint64_t FileBytes() const { return fileBytes_; }
    std::size_t Count() const { return pings_.size(); }
    const XtfPingInfo& At(std::size_t i) const { return pings_.at(i); }
    // The number of the ping starting at or last before offset (0 when none is before it).
    std::size_t Find(std::uint64_t offset) const;

private:
    void Run(std::string path, std::function<void()> done);
    std::vector<XtfPingInfo> IndexPings(const std::string& path);
    std::vector<XtfPingInfo> IndexRecords(const std::string& path);

    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> bytesDone_{0};
    std::uint64_t fileBytes_ = 0;
    std::mutex mutex_;
    std::vector<XtfPingInfo> finished_; // the worker's list once done, under mutex_
    bool finishedWaiting_ = false;      // under mutex_
    bool ready_ = false;
    std::vector<XtfPingInfo> pings_;
};
