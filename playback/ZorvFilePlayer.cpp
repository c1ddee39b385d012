#include "playback/ZorvFilePlayer.h"

#include "platform/WindowMessage.h"
#include "resources/WindowMessages.h"

void CZorvFilePlayer::Setup(void* context, RecordCallback callback) {
    if (buffer_ == nullptr)
        buffer_ = std::make_unique<std::uint8_t[]>(kRecordCapacity);
    capacity_ = kRecordCapacity;
    context_ = context;
    callback_ = callback;
}

bool CZorvFilePlayer::Open(const std::string& path) {
    if (open_)
        Close();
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

void CZorvFilePlayer::Step() {
    if (stepObserver_)
        stepObserver_();
    std::uint32_t length = 0;
    if (buffer_ != nullptr && open_ && file_.Read(buffer_.get(), &length, capacity_, false)) {
        length_ = length;
        if (callback_ != nullptr)
            callback_(context_, buffer_.get(), length_);
        return;
    }
    // A record too large for the buffer is refused with its size and stepped over: that tick is
    // lost, but it is not the end of the data.
    if (length > 0)
        return;
    if (++failedReads_ >= kFailuresToEnd) {
        PostMessage(noticeWindow_, WM_PLAYBACK_DONE);
        StopTimer();
    }
}
