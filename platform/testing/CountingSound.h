#pragma once
// An alarm sound for tests: counts the plays and keeps the last wave, and stays silent.

#include "platform/AlarmSound.h"

class CCountingSound : public IAlarmSound {
public:
    // Counts every call; answers as the real player would for a free device (true only for a
    // wave ParseWave accepts), so a test notices a broken alarm resource.
    bool PlayAsync(const QByteArray& wav) override;

    int PlayCount() const { return plays_; }
    const QByteArray& LastWave() const { return lastWave_; }
    void Reset();

private:
    int plays_ = 0;
    QByteArray lastWave_;
};
