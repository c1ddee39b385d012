#include "platform/AlarmSound.h"

#include <QFile>
#include <alsa/asoundlib.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

class CSilentSound : public IAlarmSound {
public:
    bool PlayAsync(const QByteArray&) override { return false; }
};

std::unique_ptr<IAlarmSound>& Installed() {
    static std::unique_ptr<IAlarmSound> sound;
    return sound;
}

// ALSA reports an unknown or busy device on stderr; for us that is just silence.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};

} // namespace

std::optional<WaveFormat> ParseWave(const char* data, std::size_t size) {
    if (data == nullptr || size < 12)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // Bytes after the RIFF chunk are not ours to read; a RIFF size past the buffer is truncation.
    const std::uint64_t riffEnd = std::uint64_t{Le32(bytes + 4)} + 8;
    if (riffEnd < 12 || riffEnd > size)
        return std::nullopt;
    const auto end = static_cast<std::size_t>(riffEnd);

    std::optional<WaveFormat> format;
    std::optional<std::size_t> dataOffset;
    std::size_t dataBytes = 0;
    std::size_t pos = 12;
    while (pos < end) {
        if (end - pos < 8)
            return std::nullopt; // a cut-off chunk header
        const unsigned char* header = bytes + pos;
        const std::size_t body = pos + 8;
        const std::uint32_t chunkSize = Le32(header + 4);
        if (chunkSize > end - body)
            return std::nullopt;
        if (std::memcmp(header, "fmt ", 4) == 0 && !format) {
            if (chunkSize < 16 || Le16(bytes + body) != 1) // 1: uncompressed PCM
                return std::nullopt;
            WaveFormat f;
            f.channels = Le16(bytes + body + 2);
            f.sampleRate = Le32(bytes + body + 4);
            const std::uint16_t blockAlign = Le16(bytes + body + 12);
            f.bitsPerSample = Le16(bytes + body + 14);
            if ((f.channels != 1 && f.channels != 2) || (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
                f.sampleRate == 0 || f.sampleRate > 768000 || blockAlign != f.FrameBytes())
                return std::nullopt;
            format = f;
        } else if (std::memcmp(header, "data", 4) == 0 && !dataOffset) {
            dataOffset = body;
            dataBytes = chunkSize;
        }
        // Chunks are padded to an even length; the pad of the last chunk is often left out.
        pos = body + chunkSize + (chunkSize & 1u);
    }
    if (!format || !dataOffset)
        return std::nullopt;
    format->dataOffset = *dataOffset;
    format->dataBytes = dataBytes - dataBytes % format->FrameBytes();
    if (format->dataBytes == 0)
        return std::nullopt;
    return format;
}

bool IAlarmSound::PlayResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return PlayAsync(file.readAll());
}

namespace platform {

IAlarmSound& AlarmSound() {
    static CSilentSound silent;
    auto& installed = Installed();
    return installed ? *installed : silent;
}

std::unique_ptr<IAlarmSound> InstallAlarmSound(std::unique_ptr<IAlarmSound> sound) {
    return std::exchange(Installed(), std::move(sound));
}

} // namespace platform

// The worker's state is shared, not owned by the player, so a worker the destructor had to leave
// behind (a driver stuck inside open) never touches freed memory.
struct CAlsaSound::Shared {
    explicit Shared(std::string name) : device(std::move(name)) {}

    struct Job {
        QByteArray wav; // implicitly shared, read-only on both threads
        WaveFormat format;
    };

    const std::string device;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Job> job;
    bool busy = false; // from PlayAsync taking a job until the worker is done with it
    bool exited = false;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> frames{0};
    std::atomic<unsigned> failures{0};
};

namespace {
using Clock = std::chrono::steady_clock;
} // namespace

bool CAlsaSound::PlayOnDevice(Shared& shared, const QByteArray& wav, const WaveFormat& f) {
    snd_pcm_t* raw = nullptr;
    if (snd_pcm_open(&raw, shared.device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    const std::unique_ptr<snd_pcm_t, PcmCloser> pcm(raw);

    const snd_pcm_format_t sampleFormat = f.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_set_params(pcm.get(), sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, f.channels, f.sampleRate,
                           1, 200000) < 0)
        return false;

    // The wave's own length and a margin: a device that stops taking data cannot hold us longer.
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(f.Frames() * 1000 / f.sampleRate) + std::chrono::seconds(2);
    const char* samples = wav.constData() + f.dataOffset;
    const std::size_t total = f.Frames();
    std::size_t done = 0;
    while (done < total) {
        if (shared.stop)
            return true;
        if (Clock::now() > deadline)
            return false;
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm.get(), samples + done * f.FrameBytes(), total - done);
        if (n == -EAGAIN) {
            const int waited = snd_pcm_wait(pcm.get(), 50);
            if (waited < 0 && snd_pcm_recover(pcm.get(), waited, 1) < 0)
                return false;
            continue;
        }
        if (n < 0) {
            if (snd_pcm_recover(pcm.get(), static_cast<int>(n), 1) < 0)
                return false;
            continue;
        }
        done += static_cast<std::size_t>(n);
        shared.frames += static_cast<std::uint64_t>(n);
    }
    // A wave shorter than the start threshold would otherwise never start.
    if (snd_pcm_state(pcm.get()) == SND_PCM_STATE_PREPARED)
        snd_pcm_start(pcm.get());
    // Closing drops what is still queued, so let the tail play out first.
    std::unique_lock lock(shared.mutex);
    while (!shared.stop && Clock::now() < deadline) {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm.get(), &delay) < 0 || delay <= 0)
            break;
        shared.changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return shared.stop.load(); });
    }
    return true;
}

CAlsaSound::CAlsaSound(std::string device) : shared_(std::make_shared<Shared>(std::move(device))) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(&QuietAlsa); });
    worker_ = std::thread(&CAlsaSound::Run, shared_);
}

CAlsaSound::~CAlsaSound() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->changed.notify_all();
    bool exited = false;
    {
        std::unique_lock lock(shared_->mutex);
        exited = shared_->changed.wait_for(lock, std::chrono::seconds(2), [&] { return shared_->exited; });
    }
    if (exited)
        worker_.join();
    else
        worker_.detach();
}

bool CAlsaSound::PlayAsync(const QByteArray& wav) {
    const auto format = ParseWave(wav);
    if (!format)
        return false;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->busy || shared_->stop)
            return false;
        shared_->job = Shared::Job{wav, *format};
        shared_->busy = true;
    }
    shared_->changed.notify_all();
    return true;
}

bool CAlsaSound::WaitIdle(int timeoutMs) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [&] { return !shared_->busy; });
}

std::uint64_t CAlsaSound::FramesWritten() const {
    return shared_->frames;
}

unsigned CAlsaSound::DeviceFailures() const {
    return shared_->failures;
}

void CAlsaSound::Run(std::shared_ptr<Shared> shared) {
    for (;;) {
        Shared::Job job;
        {
            std::unique_lock lock(shared->mutex);
            shared->changed.wait(lock, [&] { return shared->stop || shared->job.has_value(); });
            if (shared->stop)
                break;
            job = std::move(*shared->job);
            shared->job.reset();
        }
        if (!PlayOnDevice(*shared, job.wav, job.format))
            ++shared->failures;
        {
            std::lock_guard lock(shared->mutex);
            shared->busy = false;
        }
        shared->changed.notify_all();
    }
    {
        std::lock_guard lock(shared->mutex);
        shared->busy = false;
        shared->exited = true;
    }
    shared->changed.notify_all();
}
