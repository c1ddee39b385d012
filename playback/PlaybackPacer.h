#pragma once
// Real-time playback: a recording replayed at its own pace, or 2, 5 or 10 times it. The pacer
// ties a record time to a moment of the console's clock and says when the next record is due:
// at rate r, a record recorded d ms after the anchor record is due d / r ms after the anchor
// moment. A jump in the record times (more than 10 s forward, or backwards: a gap in a survey,
// the next file of a set) is not waited for: the record is due at once and becomes the new
// anchor.
//
//     pacer.SetRate(2);
//     pacer.Restart();                          // after Play, a seek or a step
//     if (pacer.Due(nowMs, ping.timeMs)) Show(ping);

#include <cstdint>

class CPlaybackPacer {
public:
    static constexpr std::int64_t kLongestWaitMs = 10'000;

    // 0 for none (the fixed periods of the speed list); otherwise records per record second.
    void SetRate(double rate) {
        rate_ = rate > 0 ? rate : 0;
        Restart();
    }
    double Rate() const { return rate_; }
    bool RealTime() const { return rate_ > 0; }
    // The next record asked about becomes the anchor.
    void Restart() { anchored_ = false; }
    // Whether a record of recordMs is due at nowMs (always without a rate).
    bool Due(std::int64_t nowMs, std::int64_t recordMs) {
        if (rate_ <= 0)
            return true;
        if (!anchored_ || recordMs < lastRecord_ || recordMs - lastRecord_ > kLongestWaitMs) {
            anchored_ = true;
            anchorRecord_ = lastRecord_ = recordMs;
            anchorNow_ = nowMs;
            return true;
        }
        if (static_cast<double>(nowMs - anchorNow_) * rate_ < static_cast<double>(recordMs - anchorRecord_))
            return false;
        lastRecord_ = recordMs;
        return true;
    }

private:
    double rate_ = 0;
    bool anchored_ = false;
    std::int64_t anchorRecord_ = 0;
    std::int64_t anchorNow_ = 0;
    std::int64_t lastRecord_ = 0;
};
