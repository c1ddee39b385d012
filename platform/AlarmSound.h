#pragma once
// The alarm sound: a RIFF/WAVE played once and asynchronously each time the console's alarm timer
// ticks. Sound is a courtesy, never a failure: no device, a busy device or a bad wave all mean
// silence, and nothing here throws, blocks the caller or hangs at shutdown. The executable
// installs CAlsaSound, the test main a counting fake; with nothing installed the sound is silent.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// The playable part of a PCM wave: where its samples are and how to read them.
struct WaveFormat {
    std::uint16_t channels = 0;      // 1 or 2
    std::uint32_t sampleRate = 0;    // frames per second
    std::uint16_t bitsPerSample = 0; // 8 (unsigned) or 16 (signed, little-endian)
    std::size_t dataOffset = 0;      // first sample byte in the buffer
    std::size_t dataBytes = 0;       // whole frames only; a trailing partial frame is dropped

    std::size_t FrameBytes() const { return std::size_t{channels} * (bitsPerSample / 8u); }
    std::size_t Frames() const { return FrameBytes() ? dataBytes / FrameBytes() : 0; }
};

// Finds the fmt and data chunks of a RIFF/WAVE buffer. nullopt unless it is uncompressed PCM,
// 8 or 16 bits, mono or stereo, with at least one frame, and every chunk (and the RIFF size) fits
// inside the buffer.
std::optional<WaveFormat> ParseWave(const char* data, std::size_t size);
inline std::optional<WaveFormat> ParseWave(const QByteArray& wav) {
    return ParseWave(wav.constData(), static_cast<std::size_t>(wav.size()));
}

class IAlarmSound {
public:
    virtual ~IAlarmSound() = default;
    // Starts playing and returns at once. True when the wave was taken for playing.
    virtual bool PlayAsync(const QByteArray& wav) = 0;
    // Reads a wave from a file or a Qt resource (":/...") and plays it. False when it cannot be
    // read or PlayAsync refuses it.
    bool PlayResource(const QString& path);
};

namespace platform {

// The installed sound, or a silent one when none is installed.
IAlarmSound& AlarmSound();
// Installs sound (nullptr goes back to silence) and hands back the previous one.
std::unique_ptr<IAlarmSound> InstallAlarmSound(std::unique_ptr<IAlarmSound> sound);

} // namespace platform

// Plays through ALSA on a worker thread of its own. A play while one is still playing is ignored
// (PlayAsync returns false): the alarm repeats every couple of seconds, so a long wave plays out
// and the next tick starts it again, rather than being cut off. The device is opened non-blocking
// for each play and closed after it; every wait on it is bounded.
class CAlsaSound : public IAlarmSound {
public:
    explicit CAlsaSound(std::string device = "default");
    // Stops a play in progress and waits a bounded time for the worker.
    ~CAlsaSound() override;
    CAlsaSound(const CAlsaSound&) = delete;
    CAlsaSound& operator=(const CAlsaSound&) = delete;

    // False for a malformed wave or while a play is in progress.
    bool PlayAsync(const QByteArray& wav) override;

    // For tests and shutdown: true when no play is pending or in progress within timeoutMs.
    bool WaitIdle(int timeoutMs) const;
    // Frames handed to the device since construction.
    std::uint64_t FramesWritten() const;
    // Plays that ended early because the device could not be opened, set up or written.
    unsigned DeviceFailures() const;

private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared);
    // One play; false when the device failed. Returns early, and true, when asked to stop.
    static bool PlayOnDevice(Shared& shared, const QByteArray& wav, const WaveFormat& f);

    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};
