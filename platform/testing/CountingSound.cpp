#include "platform/testing/CountingSound.h"

bool CCountingSound::PlayAsync(const QByteArray& wav) {
    ++plays_;
    lastWave_ = wav;
    return ParseWave(wav).has_value();
}

void CCountingSound::Reset() {
    plays_ = 0;
    lastWave_.clear();
}
