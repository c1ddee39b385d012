#include "playback/ZorvFilePlayer.h"

#include "platform/WindowMessage.h"
#include "resources/WindowMessages.h"

#include <cstring>

void CZorvFilePlayer::Setup(void* context, RecordCallback callback) {
    if (buffer_ == nullptr)
        buffer_ = std::make_unique<std::uint8_t[]>(kRecordCapacity);
    capacity_ = kRecordCapacity;
    context_ = context;
    callback_ = callback;
}

void CZorvFilePlayer::Forget() {
    held_ = false;
    lastOffset_ = 0;
}

bool CZorvFilePlayer::Open(const std::string& path) {
    if (open_)
        Close();
    Forget();
    open_ = file_.Open(path.c_str(), ZORV_FILE_READ);
    if (open_)
        path_ = path;
    return open_;
}

bool CZorvFilePlayer::Close() {
    const bool closed = file_.Close();
    open_ = false;
    return closed;
}

bool CZorvFilePlayer::Reopen() {
    if (!Close())
        return false;
    Forget();
    open_ = file_.Open(path_.c_str(), ZORV_FILE_READ);
    return true;
}

void CZorvFilePlayer::Release() {
    buffer_.reset();
    capacity_ = 0;
    if (open_)
        Close();
}

void CZorvFilePlayer::StartTimer(unsigned intervalMs) {
    timer_.Start(intervalMs, [this] { Step(); });
}

void CZorvFilePlayer::StopTimer() {
    timer_.Stop();
    failedReads_ = 0;
}

bool CZorvFilePlayer::Seek(std::uint64_t offset) {
    held_ = false;
    failedReads_ = 0;
    return open_ && file_.Seek(offset);
}

// Reads the next record into the buffer; false at a failed read, counted toward the end.
bool CZorvFilePlayer::Fetch() {
    std::uint32_t length = 0;
    if (buffer_ != nullptr && open_ && file_.Read(buffer_.get(), &length, capacity_, false)) {
        length_ = length;
        heldOffset_ = file_.Position() - length;
        held_ = true;
        return true;
    }
    // A record too large for the buffer is refused with its size and stepped over: that tick is
    // lost, but it is not the end of the data.
    if (length > 0)
        return false;
    if (++failedReads_ >= kFailuresToEnd) {
        PostMessage(noticeWindow_, WM_PLAYBACK_DONE);
        StopTimer();
    }
    return false;
}

void CZorvFilePlayer::StepOne() {
    if (!held_ && !Fetch())
        return;
    held_ = false;
    lastOffset_ = heldOffset_;
    if (callback_ != nullptr)
        callback_(context_, buffer_.get(), length_);
}

void CZorvFilePlayer::Step() {
    if (stepObserver_)
        stepObserver_();
    if (pacer_ == nullptr || !pacer_->RealTime() || !nowMs_) {
        StepOne();
        return;
    }
    const std::int64_t now = nowMs_();
    for (int n = 0; n < kMostRecordsPerTick; ++n) {
        if (!held_ && !Fetch())
            return;
        tagRECORDHEADERZORV header;
        std::memcpy(&header, buffer_.get(), sizeof header);
        if (!pacer_->Due(now, RecordTimeMs(header)))
            return;
        StepOne();
    }
}
