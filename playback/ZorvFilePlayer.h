#pragma once
// Plays a .szorv record file: one record per tick of its own timer, handed to the record
// callback exactly as the live link hands a record over, so the record queue and the data record
// router treat it like live data. The end of the data (the second failed read since the timer
// started) stops the timer and posts WM_PLAYBACK_DONE to the notice window.
//
// Damage inside the file is stepped over by the reader (CZorvFile): playback goes on with the
// next record that checks out.

#include "platform/ThreadTimer.h"
#include "playback/PlaybackIndex.h"
#include "playback/PlaybackPacer.h"
#include "ruskel/ZorvFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;

class CZorvFilePlayer {
public:
    using RecordCallback = void (*)(void* context, const std::uint8_t* bytes, std::uint32_t length);
    static constexpr std::uint32_t kRecordCapacity = CPlaybackIndex::kRecordCapacity;
    static constexpr int kFailuresToEnd = 2;
    static constexpr int kMostRecordsPerTick = 256;

    CZorvFilePlayer() = default;
    CZorvFilePlayer(const CZorvFilePlayer&) = delete;
    CZorvFilePlayer& operator=(const CZorvFilePlayer&) = delete;

    // The window that gets WM_PLAYBACK_DONE (the console, given once at start-up).
    void SetNoticeWindow(QObject* window) { noticeWindow_ = window; }
    // Makes the record buffer if there is none and keeps the callback and its context.
    void Setup(void* context, RecordCallback callback);
    // Closes a file still open, then opens path; true when it opened.
    bool Open(const std::string& path);
    bool Close();
    // Closes and opens the kept path again: the next record read is the first. False when the
    // file could not be closed.
    bool Reopen();
    // Frees the record buffer and closes the file.
    void Release();

    void StartTimer(unsigned intervalMs);
    // Stops the timer and forgets the failed reads.
    void StopTimer();
    // One tick: read the next record and hand it on, or count a failure. At a real-time rate
    // (SetPacing), every record whose time has come, the next one held until its time.
    void Step();
    // Hands on the next record (the one held, if any) whatever its time, or counts a failed read.
    void StepOne();
    // Goes on at offset, a record's start from the file's index; a held record is dropped.
    bool Seek(std::uint64_t offset);
    // The pacer and the console's clock (UTC ms) for real-time rates; without, one record a tick.
    void SetPacing(CPlaybackPacer* pacer, std::function<std::int64_t()> nowMs) {
        pacer_ = pacer;
        nowMs_ = std::move(nowMs);
    }
    // Where the record handed on last starts, 0 before the first.
    std::uint64_t LastRecordOffset() const { return lastOffset_; }
    // Called at the start of every tick, for measuring the pace (none by default).
    void SetStepObserver(std::function<void()> observer) { stepObserver_ = std::move(observer); }

    bool IsOpen() const { return open_; }
    bool IsTimerRunning() const { return timer_.IsRunning(); }
    unsigned TimerInterval() const { return timer_.Interval(); }
    int FailedReads() const { return failedReads_; }
    std::uint64_t Position() const { return file_.Position(); }
    std::uint64_t SkippedBytes() const { return file_.SkippedBytes(); }
    const std::string& Path() const { return path_; }
    bool HasBuffer() const { return buffer_ != nullptr; }

private:
    CZorvFile file_;
    CThreadTimer timer_;
    std::string path_;
    bool open_ = false;
    void* context_ = nullptr;
    RecordCallback callback_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint32_t capacity_ = 0;
    std::uint32_t length_ = 0;
    QObject* noticeWindow_ = nullptr;
    int failedReads_ = 0;
    std::function<void()> stepObserver_;
    CPlaybackPacer* pacer_ = nullptr;
    std::function<std::int64_t()> nowMs_;
    bool held_ = false; // the buffer holds a record read but not yet handed on
    std::uint64_t heldOffset_ = 0;
    std::uint64_t lastOffset_ = 0;

    bool Fetch();
    void Forget();
};
