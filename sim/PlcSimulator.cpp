#include "sim/PlcSimulator.h"

#include "sim/AlarmBoard.h"
#include "sim/OutQueue.h"
#include "sim/Payloads.h"
#include "sim/RecordLogger.h"
#include "sim/ReportTexts.h"
#include "sim/SafePath.h"
#include "sim/SonarModels.h"
#include "sim/SurveyTrack.h"
#include "sim/TargetTruth.h"

#include "remotevesk/PlcSession.h"
#include "remotevesk/WireProtocol.h"
#include "remotevesk/WireSocket.h"
#include "ruskel/RecordTime.h"
#include "ruskel/ZorvEncode.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace vesksim {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The four streams, by device number.
enum Stream : int {
    kSubBottom = 0,
    kLowFrequency = 1,
    kHighFrequency = 2,
    kNavigation = 3,
    kStreamCount = 4
};

constexpr std::uint32_t kStreamType[kStreamCount] = {ruskel::kRecordSubBottom, ruskel::kRecordSideScan,
                                                     ruskel::kRecordSideScan, ruskel::kRecordNavigation};
constexpr std::uint16_t kStreamSonar[kStreamCount] = {ruskel::kSonarSubBottom, ruskel::kSonarSideScanLow,
                                                      ruskel::kSonarSideScanHigh, 0};
constexpr const char* kStreamName[kStreamCount] = {"sub-bottom profiler", "low-frequency side scan",
                                                   "high-frequency side scan", "navigation"};

constexpr std::size_t kMaxClients = 16;
// Connections that have not said hello yet are held apart from the consoles, at most this many;
// a new one pushes out the oldest, so sockets that never speak cannot keep a console out.
constexpr std::size_t kMaxHandshakes = 16;
// Room in the system's queue for a burst of connections while the acceptor catches up.
constexpr int kListenBacklog = 64;
constexpr int kPollMs = 200;
// A console whose records have been dropped for this long is told and let go.
constexpr auto kSlowClientLimit = std::chrono::seconds(10);
constexpr auto kSlowClear = std::chrono::seconds(5);
constexpr double kMinPeriodMs = 1;
constexpr double kMaxPeriodMs = 60'000;
// Speed of sound in sea water: a sonar cannot ping again before the echo of its full range is
// back, so its period is held at or above 2 x range / c.
constexpr double kSoundSpeed = 1500;
// A stream that has fallen this far behind its schedule slows its own simulated time instead.
constexpr double kMaxLagS = 1.0;

tagRECORDTIME Now() {
    return ruskel::MakeRecordTime(std::chrono::system_clock::now());
}

bool IsSonar(int device) {
    return device >= kSubBottom && device <= kHighFrequency;
}

SurveyPlan PlanFor(std::uint64_t seed) {
    const CSeafloor bare(seed);
    SurveyPlan plan;
    ChooseSurveyArea(bare, plan);
    return plan;
}

} // namespace

struct CPlcSimulator::Impl {
    struct Client {
        Client(Impl& impl, int id_, wire::CSocket socket, wire::PlcSessionOptions options)
            : id(id_), session(std::move(socket), Admitted(impl, std::move(options))) {}
        wire::PlcSessionOptions Admitted(Impl& impl, wire::PlcSessionOptions options) {
            options.admit = [&impl, this] { return impl.Admit(*this); };
            return options;
        }
        const int id;   // counts up with every connection accepted, never reused
        int index = -1; // the console's slot, 0 to 15, given when its hello is admitted
        Clock::time_point acceptedAt = Clock::now();
        wire::CPlcSession session;
        COutQueue queue;
        std::thread reader;
        std::thread sender;
        // Guarded by Impl::mutex.
        bool ready = false; // its hello was admitted: it counts as a console
        bool finished = false;
        bool evicted = false; // pushed out of the handshake by newer connections
        bool subscribed[kStreamCount] = {};
        bool healthOn = false;
        milliseconds healthInterval{10'000};
        Clock::time_point healthNext{};
        bool slow = false;
        bool dropping = false;
        Clock::time_point slowSince{};
        Clock::time_point lastDrop{};
        std::string slowText;
        bool kicked = false;
    };

    // One stream's schedule, guarded by Impl::mutex. Each stream keeps its own simulated time,
    // so that a sonar that cannot keep up never slows another stream.
    struct StreamState {
        double askedS = 0.1;  // the ping period asked for
        double periodS = 0.1; // the period in force: the asked one, held at 2 x range / c
        double nextTime = 0;  // simulated seconds
        Clock::time_point start{};
        std::uint64_t count = 0;
        std::uint64_t epoch = 0; // counts PingEnable requests: a ping made before one is not sent
        bool on = true;
        double SimNow(Clock::time_point now) const {
            return std::chrono::duration<double>(now - start).count();
        }
    };
    // A sonar's model belongs to its stream's thread while it pings; a request that changes it
    // waits for the ping in hand and goes before the next one.
    struct ModelLock {
        std::mutex mutex;
        std::atomic<int> waiting{0};
    };

    // What one request produced: the acknowledgement and the messages that follow it.
    struct Outcome {
        bool accepted = true;
        std::string reason;
        std::vector<std::vector<std::uint8_t>> statuses;
        bool shutdown = false;
    };

    explicit Impl(SimOptions o)
        : options(std::move(o)), plan(PlanFor(options.seed)), seafloor(options.seed, MakeLandmarks(plan)),
          track(seafloor, plan), hf(seafloor, track, options.seed, HighFrequencySpec(), options.samples),
          lf(seafloor, track, options.seed, LowFrequencySpec(), options.samples),
          sbp(seafloor, track, options.seed, options.sbpSamples), board(options.seed, options.alarmInterval),
          logger(options.dataRoot, options.bytesPerMB), truth(seafloor, track) {
        hf.SetRange(options.hfRange);
        lf.SetRange(options.lfRange);
        sbp.SetRange(options.sbpRange);
        streams[kSubBottom].askedS = 1.0 / options.sbpRate;
        streams[kLowFrequency].askedS = 1.0 / options.pingRate;
        streams[kHighFrequency].askedS = 1.0 / options.pingRate;
        streams[kNavigation].askedS = 1.0 / options.navRate;
        for (int s = 0; s < kStreamCount; ++s) {
            streams[s].periodS = HeldPeriod(s);
        }
    }

    void Log(bool verboseOnly, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // --- threads
    void AcceptMain();
    void ReaderMain(std::shared_ptr<Client> client);
    void SenderMain(std::shared_ptr<Client> client);
    void StreamMain(int stream);
    void ServiceMain();

    std::string Admit(Client& client);
    double Range(int stream) const; // with the stream's model lock held
    double HeldPeriod(int stream) const;
    void LockModel(std::unique_lock<std::mutex>& lock, int stream);

    // --- with mutex held
    void HandleLocked(Client& client, const wire::Request& request, Outcome& out);
    void PerformLocked(Client& client, const wire::Request& request, Outcome& out);
    void DistributeLocked(int stream, std::vector<std::uint8_t>& record, std::size_t payloadSize,
                          const tagRECORDTIME& time);
    void AnnounceLocked(const AlarmChange& change, Client* only = nullptr);
    void BroadcastLocked(const std::vector<std::uint8_t>& status, const Client* except = nullptr);
    void HealthChecksLocked(Clock::time_point now);
    // The alarm tour at the storm option's rate, paced from the start.
    void AlarmStormLocked(Clock::time_point now);
    std::uint64_t stormSent = 0;
    void SlowClientsLocked(Clock::time_point now);
    void LoggingFailedLocked(const std::string& why);
    std::vector<std::uint8_t> StatusLocked(tagEMESSAGETYPE type, int mode, int value, std::string_view text,
                                           std::uint16_t sonar = 0);
    std::vector<std::uint8_t> LoggingReportLocked();
    bool StreamNeededLocked(int stream) const;
    void ShutdownLocked(std::unique_lock<std::mutex>& lock);

    void Finish(bool goodbye);

    SimOptions options;
    SurveyPlan plan;
    CSeafloor seafloor;
    CSurveyTrack track;
    CSideScanModel hf;
    CSideScanModel lf;
    CSubBottomModel sbp;
    CAlarmBoard board;
    CRecordLogger logger;
    CTargetTruth truth;     // listed only with --targets-out
    bool listTruth = false; // set before the streams start

    wire::CListener listener;
    std::thread acceptThread;
    std::thread serviceThread;
    std::thread streamThreads[kStreamCount];
    ModelLock models[kStreamCount];

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable stoppedCv;
    std::vector<std::shared_ptr<Client>> clients;
    int nextClientId = 1;
    bool started = false;
    bool stopping = false;
    bool shutdownRequested = false;
    bool ended = false; // nothing is served any more: the generator and the listener are done
    std::atomic<bool> stopFlag{false};

    StreamState streams[kStreamCount];
    Clock::time_point simStart;
    Clock::time_point lastFlush;
    std::uint32_t sequence = 0; // one counter for every record and status message of the run
    std::vector<AlarmChange> changes;

    std::mutex logMutex;
};

void CPlcSimulator::Impl::Log(bool verboseOnly, const char* format, ...) {
    if (options.quiet || (verboseOnly && !options.verbose)) {
        return;
    }
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    const tagRECORDTIME t = Now();
    std::lock_guard lock(logMutex);
    std::fprintf(stderr, "%02u:%02u:%06.3f vesk-plc-sim: %s\n", t.Hours, t.Minutes,
                 static_cast<double>(t.Seconds), line);
}

std::vector<std::uint8_t> CPlcSimulator::Impl::StatusLocked(tagEMESSAGETYPE type, int mode, int value,
                                                            std::string_view text, std::uint16_t sonar) {
    ruskel::StatusMessage m;
    m.type = type;
    m.mode = static_cast<tagEMODE>(mode);
    m.value = value;
    m.text = text.substr(0, std::min<std::size_t>(text.size(), wire::kMaxText));
    m.sonar = sonar;
    m.sequence = ++sequence;
    m.time = Now();
    std::vector<std::uint8_t> bytes;
    ruskel::EncodeStatus(m, bytes);
    return bytes;
}

void CPlcSimulator::Impl::BroadcastLocked(const std::vector<std::uint8_t>& status, const Client* except) {
    if (status.empty()) {
        return;
    }
    for (const auto& c : clients) {
        if (c->ready && !c->finished && c.get() != except) {
            c->queue.PushStatus(status.data(), status.size());
        }
    }
}

void CPlcSimulator::Impl::AnnounceLocked(const AlarmChange& change, Client* only) {
    if (!board.IsEnabled(change.code)) {
        return; // the operator switched this code off
    }
    Log(false, "alarm %d %s: %s", change.code, change.standing ? "raised" : "cleared", change.text.c_str());
    const auto status = StatusLocked(EMESSAGE_EVENT, change.standing ? EMODE_STANDING : EMODE_CLEARED,
                                     change.code, change.text);
    if (only != nullptr) {
        only->queue.PushStatus(status.data(), status.size());
    } else {
        BroadcastLocked(status);
    }
}

std::vector<std::uint8_t> CPlcSimulator::Impl::LoggingReportLocked() {
    const double mb = static_cast<double>(logger.FileBytes()) / static_cast<double>(options.bytesPerMB);
    return StatusLocked(EMESSAGE_REPORT, 0, kReportLogging,
                        LoggingText(logger.IsLogging(), logger.FileName(), mb));
}

void CPlcSimulator::Impl::LoggingFailedLocked(const std::string& why) {
    Log(false, "logging stopped: %s", why.c_str());
    const std::string text = alarmtext::Sensor(kSensorLogger, "Logging stopped: " + why);
    if (board.Raise(kLoggingFault, kSensorLogger, text)) {
        AnnounceLocked({kLoggingFault, true, text});
    }
    BroadcastLocked(LoggingReportLocked());
}

bool CPlcSimulator::Impl::StreamNeededLocked(int stream) const {
    if (logger.IsLogging()) {
        return true;
    }
    return std::any_of(clients.begin(), clients.end(),
                       [stream](const auto& c) { return c->ready && !c->finished && c->subscribed[stream]; });
}

double CPlcSimulator::Impl::Range(int stream) const {
    switch (stream) {
    case kSubBottom:
        return sbp.Range();
    case kLowFrequency:
        return lf.Range();
    case kHighFrequency:
        return hf.Range();
    default:
        return 0;
    }
}

double CPlcSimulator::Impl::HeldPeriod(int stream) const {
    return std::max(streams[stream].askedS, 2 * Range(stream) / kSoundSpeed);
}

void CPlcSimulator::Impl::LockModel(std::unique_lock<std::mutex>& lock, int stream) {
    // Announced, so that the stream's thread lets the request in before its next ping.
    ++models[stream].waiting;
    lock = std::unique_lock(models[stream].mutex);
    --models[stream].waiting;
}

void CPlcSimulator::Impl::DistributeLocked(int stream, std::vector<std::uint8_t>& record,
                                           std::size_t payloadSize, const tagRECORDTIME& time) {
    ruskel::RecordFields fields;
    fields.recordType = kStreamType[stream];
    fields.sonar = kStreamSonar[stream];
    fields.sequence = ++sequence;
    fields.time = time;
    const std::uint32_t length =
        ruskel::SealRecord(fields, record.data(), static_cast<std::uint32_t>(payloadSize),
                           static_cast<std::uint32_t>(record.size()));
    if (length == 0) {
        return;
    }
    const auto now = Clock::now();
    for (const auto& c : clients) {
        if (!c->ready || c->finished || !c->subscribed[stream]) {
            continue;
        }
        if (c->queue.PushRecord(record.data(), length, stream)) {
            c->dropping = false;
            continue;
        }
        // The console does not keep up: its records go, and it is told once.
        c->lastDrop = now;
        if (!c->dropping) {
            c->dropping = true;
            c->slowSince = now;
        }
        if (!c->slow) {
            c->slow = true;
            c->slowText =
                alarmtext::ClientIndex(kSensorNone, c->index, "Console too slow: data records dropped");
            if (board.Raise(kClientSlow, kSensorNone, c->slowText)) {
                AnnounceLocked({kClientSlow, true, c->slowText});
            }
        }
    }
    if (logger.IsLogging()) {
        std::string why;
        if (!logger.Write(record.data(), length, &why)) {
            LoggingFailedLocked(why);
        }
    }
}

void CPlcSimulator::Impl::StreamMain(int stream) {
    StreamState& s = streams[stream];
    std::vector<std::uint8_t> record; // the record being built, reused
    std::unique_lock lock(mutex);
    while (!stopping) {
        const auto now = Clock::now();
        if (!s.on) {
            wake.wait_for(lock, milliseconds(100));
            continue;
        }
        double simNow = s.SimNow(now);
        if (simNow - s.nextTime > kMaxLagS) {
            // Far behind (a stalled machine, a debugger, more work than the machine can do):
            // slow this stream's simulated time down rather than skip pings, so that every ping
            // number still comes with its own data.
            s.start += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(simNow - s.nextTime));
            simNow = s.nextTime;
        }
        if (s.nextTime > simNow) {
            wake.wait_until(lock, s.start + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(s.nextTime)));
            continue;
        }
        const double t = s.nextTime;
        const std::uint64_t ping = s.count;
        const std::uint64_t epoch = s.epoch;
        s.count += 1;
        s.nextTime += s.periodS;
        const bool needed = StreamNeededLocked(stream);
        if (!needed && stream != kLowFrequency && stream != kHighFrequency) {
            continue; // only the side scans carry state (their gain) from one ping to the next
        }
        lock.unlock();

        // The ping is made without the simulator's lock, so that no console waits for it.
        const tagRECORDTIME time = Now();
        std::size_t payloadSize = navigation::kPayloadSize;
        {
            while (models[stream].waiting.load() > 0) {
                std::this_thread::yield();
            }
            std::lock_guard model(models[stream].mutex);
            const VehicleState v = track.At(t);
            switch (stream) {
            case kSubBottom:
                payloadSize = sbp.PayloadSize();
                break;
            case kLowFrequency:
                payloadSize = lf.PayloadSize();
                break;
            case kHighFrequency:
                payloadSize = hf.PayloadSize();
                break;
            default:
                break;
            }
            record.resize(ruskel::kHeaderSize + payloadSize);
            std::uint8_t* payload = needed ? record.data() + ruskel::kHeaderSize : nullptr;
            switch (stream) {
            case kSubBottom:
                sbp.Ping(ping, v, payload);
                break;
            case kLowFrequency:
                lf.Ping(ping, v, payload); // the gain ranging moves on even when nobody listens
                if (listTruth) {
                    truth.Advance(stream, t, lf.Range());
                }
                break;
            case kHighFrequency:
                hf.Ping(ping, v, payload);
                if (listTruth) {
                    truth.Advance(stream, t, hf.Range());
                }
                break;
            default: {
                std::uint8_t stamp[10];
                std::memcpy(stamp, &time, sizeof stamp);
                FillNavigation(v, stamp, payload);
                // The record's number, ours: payload bytes 0 to 3 are free.
                Put<std::uint32_t>(payload, 0, static_cast<std::uint32_t>(ping));
                break;
            }
            }
        }

        lock.lock();
        // Pinging may have been switched off meanwhile: nothing of it follows that answer.
        if (needed && s.epoch == epoch && !stopping) {
            DistributeLocked(stream, record, payloadSize, time);
        }
    }
}

void CPlcSimulator::Impl::AlarmStormLocked(Clock::time_point now) {
    if (options.alarmStorm <= 0) {
        return;
    }
    const double due = std::chrono::duration<double>(now - simStart).count() * options.alarmStorm;
    // After a stall the storm carries on at its rate rather than catching up in one burst.
    if (due > static_cast<double>(stormSent) + options.alarmStorm) {
        stormSent = static_cast<std::uint64_t>(due - options.alarmStorm);
    }
    while (static_cast<double>(stormSent) < due) {
        const AlarmChange m = AlarmTourMessage(stormSent++);
        if (m.code == kHealthPassed) {
            if (board.IsEnabled(kHealthPassed)) {
                BroadcastLocked(StatusLocked(EMESSAGE_EVENT, EMODE_CLEARED, kHealthPassed, m.text));
            }
        } else if (m.standing ? board.Raise(m.code, kSensorNone, m.text) : board.Clear(m.code, m.text)) {
            AnnounceLocked(m);
        }
    }
}

void CPlcSimulator::Impl::HealthChecksLocked(Clock::time_point now) {
    for (const auto& c : clients) {
        if (!c->ready || c->finished || !c->healthOn || now < c->healthNext) {
            continue;
        }
        c->healthNext = std::max(c->healthNext + c->healthInterval, now);
        // A check passes while no alarm stands; a failed one has nothing new to say.
        if (board.AllHealthy() && board.IsEnabled(kHealthPassed)) {
            const auto status =
                StatusLocked(EMESSAGE_EVENT, EMODE_CLEARED, kHealthPassed, alarmtext::HealthPassed());
            c->queue.PushStatus(status.data(), status.size());
        }
    }
}

void CPlcSimulator::Impl::SlowClientsLocked(Clock::time_point now) {
    for (const auto& c : clients) {
        if (!c->slow || c->finished) {
            continue;
        }
        if (c->dropping && !c->kicked && now - c->slowSince > kSlowClientLimit) {
            // Nothing has gone through for a long time: tell the console, then let it go.
            c->kicked = true;
            Log(false, "console %d too slow for %lld s: closing its link", c->id,
                static_cast<long long>(kSlowClientLimit.count()));
            c->queue.Purge(-1);
            if (board.IsEnabled(kLinkClosed)) {
                const auto status = StatusLocked(EMESSAGE_EVENT, EMODE_STANDING, kLinkClosed,
                                                 "Link closed by the PLC: console too slow");
                c->queue.PushStatus(status.data(), status.size());
            }
            c->queue.CloseAfterDrain();
        } else if (now - c->lastDrop > kSlowClear) {
            c->slow = false;
            c->dropping = false;
            if (board.Clear(kClientSlow, c->slowText)) {
                AnnounceLocked({kClientSlow, false, c->slowText});
            }
        }
    }
}

void CPlcSimulator::Impl::HandleLocked(Client& client, const wire::Request& r, Outcome& out) {
    if (r.requestId == 0) {
        // 0 marks the frames that answer nothing: such a request is answered, not carried out.
        out.accepted = false;
        out.reason = "request id 0 is reserved";
    } else {
        PerformLocked(client, r, out);
    }
    if (!out.accepted) {
        Log(false, "console %d: %s refused: %s", client.id, wire::FrameTypeName(r.type), out.reason.c_str());
        if (board.IsEnabled(kRequestRefused)) {
            out.statuses.push_back(StatusLocked(
                EMESSAGE_EVENT, EMODE_STANDING, kRequestRefused,
                alarmtext::Request(client.index, r.requestId,
                                   std::string(wire::FrameTypeName(r.type)) + " refused: " + out.reason)));
        }
    } else {
        Log(true, "console %d: %s", client.id, wire::FrameTypeName(r.type));
    }
}

void CPlcSimulator::Impl::PerformLocked(Client& client, const wire::Request& r, Outcome& out) {
    using wire::FrameType;
    auto refuse = [&](std::string reason) {
        out.accepted = false;
        out.reason = std::move(reason);
    };
    auto sonarModelOk = [&](int device) {
        if (!IsSonar(device)) {
            refuse("device " + std::to_string(device) + " is not a sonar");
            return false;
        }
        return true;
    };
    auto ownStatus = [&](std::vector<std::uint8_t> s) { out.statuses.push_back(std::move(s)); };

    switch (r.type) {
    case FrameType::Subscribe:
    case FrameType::Unsubscribe: {
        const bool valid = r.device >= 0 && r.device < kStreamCount && kStreamType[r.device] == r.recordType;
        if (!valid) {
            refuse("no record type " + std::to_string(r.recordType) + " from device " +
                   std::to_string(r.device));
            if (r.type == FrameType::Subscribe && board.IsEnabled(kSubscriptionRefused)) {
                const int sensor = r.device >= 0 && r.device < kStreamCount ? r.device : kSensorNone;
                ownStatus(StatusLocked(
                    EMESSAGE_EVENT, EMODE_STANDING, kSubscriptionRefused,
                    alarmtext::ClientId(sensor, client.id, "Subscription refused: " + out.reason)));
            }
            break;
        }
        const bool on = r.type == FrameType::Subscribe;
        client.subscribed[r.device] = on;
        if (!on) {
            // Nothing of the stream may follow the acknowledgement.
            client.queue.Purge(r.device);
        }
        Log(false, "console %d %s %s", client.id, on ? "subscribed to" : "unsubscribed from",
            kStreamName[r.device]);
        break;
    }
    case FrameType::PingEnable:
        if (sonarModelOk(r.device)) {
            StreamState& s = streams[r.device];
            if (r.on && !s.on) {
                s.nextTime = s.SimNow(Clock::now());
            }
            s.on = r.on;
            ++s.epoch;
            if (!r.on) {
                for (const auto& c : clients) {
                    c->queue.Purge(r.device);
                }
            }
            Log(false, "%s pinging %s", kStreamName[r.device], r.on ? "on" : "off");
        }
        break;
    case FrameType::SetRange:
        if (sonarModelOk(r.device)) {
            const bool ok = r.device == kSubBottom ? sbp.SetRange(r.value)
                                                   : (r.device == kLowFrequency ? lf : hf).SetRange(r.value);
            if (!ok) {
                refuse("range out of bounds");
            }
            streams[r.device].periodS = HeldPeriod(r.device);
        }
        break;
    case FrameType::TxPower:
        if (sonarModelOk(r.device)) {
            const bool ok = r.device == kSubBottom ? sbp.SetPower(r.value)
                                                   : (r.device == kLowFrequency ? lf : hf).SetPower(r.value);
            if (!ok) {
                refuse("power must be 0 to 100 percent");
            }
        }
        break;
    case FrameType::RxGain:
        if (r.device != kSubBottom) {
            refuse("only the sub-bottom profiler takes a receive gain; the side scans range their own");
        } else if (!sbp.SetGain(r.gain)) {
            refuse("gain must be 1 to 32768");
        }
        break;
    case FrameType::SetDuration:
        if (sonarModelOk(r.device)) {
            if (!(r.value >= kMinPeriodMs && r.value <= kMaxPeriodMs)) {
                refuse("ping period must be 1 to 60000 ms");
            } else {
                StreamState& s = streams[r.device];
                s.askedS = r.value / 1000.0;
                s.periodS = HeldPeriod(r.device);
                s.nextTime = std::min(s.nextTime, s.SimNow(Clock::now()) + s.periodS);
            }
        }
        break;
    case FrameType::SetPulse:
        if (sonarModelOk(r.device)) {
            const bool ok = r.device == kSubBottom ? sbp.SetPulse(r.text)
                                                   : (r.device == kLowFrequency ? lf : hf).SetPulse(r.text);
            if (!ok) {
                refuse("no pulse file of that name");
            }
        }
        break;
    case FrameType::GetPulseFiles:
        if (sonarModelOk(r.device)) {
            ownStatus(StatusLocked(EMESSAGE_REPORT, 0, kReportPulseFiles,
                                   PulseFileText(PulseFolderListing(r.device)), kStreamSonar[r.device]));
        }
        break;
    case FrameType::Logging: {
        const bool was = logger.IsLogging();
        if (r.on) {
            std::string why;
            if (!logger.Start(&why)) {
                refuse(why);
                LoggingFailedLocked(why);
                break;
            }
            if (!was) {
                Log(false, "logging to %s", logger.FilePath().c_str());
            }
        } else {
            logger.Stop();
            if (was) {
                Log(false, "logging stopped, last file %s", logger.FilePath().c_str());
            }
        }
        if (was != logger.IsLogging()) {
            // Every console learns that the PLC's logging changed.
            BroadcastLocked(LoggingReportLocked(), &client);
            ownStatus(LoggingReportLocked());
        }
        break;
    }
    case FrameType::LoggingSetup:
        if (!logger.Setup(r.maxFileSizeMB, r.overlapRecords)) {
            refuse("maximum file size must be at least 1 MB");
        }
        break;
    case FrameType::SetPath: {
        std::string why;
        if (!logger.SetFolder(r.text, &why)) {
            refuse(why);
        } else {
            Log(false, "record folder now %s/%s", logger.Root().c_str(), logger.Folder().c_str());
        }
        break;
    }
    case FrameType::Shutdown:
        if (r.osToo != 0 && r.osToo != 1) {
            refuse("shutdown argument must be 0 or 1");
            break;
        }
        // Whatever the console asks, the machine itself is never touched: the simulator ends.
        Log(false, "console %d asked for a shutdown%s", client.id,
            r.osToo == 1 ? " of the operating system (ignored: only the simulator stops)" : "");
        out.shutdown = true;
        break;
    case FrameType::Alarm:
        if (r.alarmAction != 0 && r.alarmAction != 1) {
            refuse("alarm action must be 0 or 1");
        } else if (!board.SetEnabled(r.alarmCode, r.alarmAction == 1)) {
            refuse("no alarm code " + std::to_string(r.alarmCode));
        } else {
            Log(false, "alarm code %d %s", r.alarmCode, r.alarmAction == 1 ? "enabled" : "disabled");
        }
        break;
    case FrameType::AutoHealthCheck:
        client.healthOn = r.on;
        if (r.on) {
            // 0 asks for the PLC's own interval; a few checks a second is the most it does.
            const std::uint32_t ms = r.intervalMs == 0 ? 10'000 : std::max<std::uint32_t>(r.intervalMs, 100);
            client.healthInterval = milliseconds(ms);
            client.healthNext = Clock::now() + client.healthInterval;
        }
        break;
    case FrameType::ReportAlarms:
        for (const auto& a : board.Standing()) {
            if (board.IsEnabled(a.code)) {
                ownStatus(StatusLocked(EMESSAGE_EVENT, EMODE_STANDING, a.code, a.text));
            }
        }
        break;
    case FrameType::Report:
        ownStatus(LoggingReportLocked());
        break;
    case FrameType::RunList:
        ownStatus(StatusLocked(EMESSAGE_REPORT, 0, kReportRunList, RunListText()));
        break;
    case FrameType::Modules:
        ownStatus(StatusLocked(EMESSAGE_REPORT, 0, kReportModules, ModuleListText()));
        break;
    case FrameType::Version:
        ownStatus(StatusLocked(EMESSAGE_REPORT, 0, kReportVersion, VersionText()));
        break;
    case FrameType::Health: {
        std::vector<std::pair<int, int>> results;
        for (const auto& s : SensorRunList()) {
            results.emplace_back(s.index, board.Healthy(s.index) ? 1 : 0);
        }
        ownStatus(StatusLocked(EMESSAGE_REPORT, 0, kReportHealth, HealthText(results)));
        break;
    }
    default:
        refuse("not a request");
        break;
    }
}

std::string CPlcSimulator::Impl::Admit(Client& client) {
    std::lock_guard lock(mutex);
    if (stopping) {
        return "PLC shutting down";
    }
    const auto consoles = static_cast<std::size_t>(std::count_if(
        clients.begin(), clients.end(), [](const auto& c) { return c->ready && !c->finished; }));
    if (consoles >= kMaxClients) {
        Log(false, "refusing console %d: already %zu connected", client.id, consoles);
        return "PLC already serves " + std::to_string(kMaxClients) + " consoles";
    }
    // It counts from here, before its hello is answered: whatever happens once the console
    // knows the link is up (an alarm raised, a report broadcast) reaches it.
    int index = 0;
    while (std::any_of(clients.begin(), clients.end(),
                       [index](const auto& c) { return c->ready && !c->finished && c->index == index; })) {
        ++index;
    }
    client.index = index;
    client.ready = true;
    return {};
}

void CPlcSimulator::Impl::ReaderMain(std::shared_ptr<Client> client) {
    const bool up = client->session.Handshake();
    if (up) {
        // Only now: nothing may reach the console before its ServerHello.
        client->sender = std::thread(&Impl::SenderMain, this, client);
        std::lock_guard lock(mutex);
        Log(false, "console %d connected (%s)", client->id,
            ReadableText(client->session.ClientName()).c_str());
    }
    while (up && !stopFlag.load()) {
        wire::Request request;
        const auto event = client->session.Receive(request, kPollMs);
        if (event == wire::CPlcSession::Event::Closed) {
            break;
        }
        if (event != wire::CPlcSession::Event::Request) {
            continue;
        }
        Outcome out;
        {
            // A request that changes a sonar waits for that sonar's ping in hand, without
            // holding up anything else (the model's lock is always taken first).
            std::unique_lock<std::mutex> model;
            const bool sonarSetting =
                request.type == wire::FrameType::SetRange || request.type == wire::FrameType::TxPower ||
                request.type == wire::FrameType::RxGain || request.type == wire::FrameType::SetDuration ||
                request.type == wire::FrameType::SetPulse;
            if (sonarSetting && IsSonar(request.device)) {
                LockModel(model, request.device);
            }
            std::lock_guard lock(mutex);
            HandleLocked(*client, request, out);
        }
        // A changed schedule (ping period, ping on) takes effect now, not at the next tick.
        wake.notify_all();
        client->session.SendAck(request.requestId, out.accepted, out.reason);
        for (const auto& s : out.statuses) {
            client->queue.PushStatus(s.data(), s.size());
        }
        if (out.shutdown) {
            std::lock_guard lock(mutex);
            shutdownRequested = true;
            wake.notify_all();
        }
    }
    {
        std::lock_guard lock(mutex);
        if (up && !stopping) {
            Log(false, "console %d gone: %s", client->id, client->session.CloseReason().c_str());
        }
        client->finished = true;
        std::fill(std::begin(client->subscribed), std::end(client->subscribed), false);
        if (client->slow && board.Clear(kClientSlow, client->slowText)) {
            AnnounceLocked({kClientSlow, false, client->slowText});
        }
    }
    client->queue.Close();
    wake.notify_all();
}

void CPlcSimulator::Impl::SenderMain(std::shared_ptr<Client> client) {
    std::vector<std::uint8_t> bytes;
    bool isStatus = false;
    while (client->queue.Pop(bytes, isStatus)) {
        const bool sent = isStatus ? client->session.SendStatus(bytes.data(), bytes.size())
                                   : client->session.SendRecord(bytes.data(), bytes.size());
        client->queue.Done();
        if (!sent) {
            break;
        }
    }
    bool kicked = false;
    {
        std::lock_guard lock(mutex);
        kicked = client->kicked;
    }
    if (kicked) {
        client->session.SendGoodbye("console too slow");
    }
}

void CPlcSimulator::Impl::AcceptMain() {
    wire::PlcSessionOptions sessionOptions;
    sessionOptions.plcName = options.plcName;
    while (!stopFlag.load()) {
        wire::CSocket socket = listener.Accept(kPollMs);
        if (!socket.Valid()) {
            continue;
        }
        std::lock_guard lock(mutex);
        if (stopping) {
            break;
        }
        // Consoles are counted when their hello comes (and one too many is told why); here
        // only unfinished handshakes are bounded, the oldest giving way to the newest.
        std::vector<Client*> waiting;
        for (const auto& c : clients) {
            if (!c->ready && !c->finished && !c->evicted) {
                waiting.push_back(c.get());
            }
        }
        if (waiting.size() >= kMaxHandshakes) {
            Client* oldest = *std::min_element(waiting.begin(), waiting.end(), [](Client* a, Client* b) {
                return a->acceptedAt < b->acceptedAt;
            });
            Log(false, "connection %d gave no hello: closed to make room", oldest->id);
            oldest->evicted = true;
            oldest->session.Close();
        }
        auto client = std::make_shared<Client>(*this, nextClientId++, std::move(socket), sessionOptions);
        client->reader = std::thread(&Impl::ReaderMain, this, client);
        clients.push_back(std::move(client));
    }
    // Refuse connections from here on, rather than leave them waiting in the backlog.
    listener.Close();
}

void CPlcSimulator::Impl::ShutdownLocked(std::unique_lock<std::mutex>& lock) {
    Log(false, "shutting down on request");
    BroadcastLocked(StatusLocked(EMESSAGE_REPORT, 0, kReportShutdown, "PLC shutting down"));
    std::vector<std::pair<std::shared_ptr<Client>, bool>> everyone;
    for (const auto& c : clients) {
        everyone.emplace_back(c, c->ready);
    }
    lock.unlock();
    // Let the notice reach every console before the goodbye; the links stay served meanwhile.
    for (const auto& [c, ready] : everyone) {
        if (ready) {
            c->queue.WaitIdle(milliseconds(2000));
            c->session.SendGoodbye("PLC shut down");
        } else {
            c->session.Close(); // still in its handshake: it is sent nothing
        }
    }
    lock.lock();
    stopping = true;
    stopFlag = true;
}

void CPlcSimulator::Impl::ServiceMain() {
    std::unique_lock lock(mutex);
    simStart = Clock::now();
    lastFlush = simStart;
    for (int s = 0; s < kStreamCount; ++s) {
        streams[s].start = simStart;
        streamThreads[s] = std::thread(&Impl::StreamMain, this, s);
    }
    while (!stopping) {
        if (shutdownRequested) {
            ShutdownLocked(lock);
            break;
        }
        // Join the threads of consoles that have gone, outside the lock.
        std::vector<std::shared_ptr<Client>> gone;
        for (auto it = clients.begin(); it != clients.end();) {
            if ((*it)->finished) {
                gone.push_back(std::move(*it));
                it = clients.erase(it);
            } else {
                ++it;
            }
        }
        if (!gone.empty()) {
            lock.unlock();
            for (auto& c : gone) {
                c->session.Close();
                c->queue.Close();
                c->reader.join(); // it starts the sender
                if (c->sender.joinable()) {
                    c->sender.join();
                }
            }
            gone.clear();
            lock.lock();
            continue;
        }

        const auto now = Clock::now();
        const long pings[3] = {static_cast<long>(streams[0].count), static_cast<long>(streams[1].count),
                               static_cast<long>(streams[2].count)};
        changes.clear();
        board.Advance(std::chrono::duration<double>(now - simStart).count(), pings, changes);
        for (const auto& c : changes) {
            AnnounceLocked(c);
        }
        AlarmStormLocked(now);
        HealthChecksLocked(now);
        SlowClientsLocked(now);
        if (now - lastFlush > std::chrono::seconds(1)) {
            logger.Flush();
            lastFlush = now;
        }

        auto next = now + milliseconds(options.alarmStorm > 0 ? 5 : 100);
        for (const auto& c : clients) {
            if (c->healthOn) {
                next = std::min(next, c->healthNext);
            }
        }
        wake.wait_until(lock, next);
    }
    stopping = true;
    stopFlag = true;
    lock.unlock();
    wake.notify_all();
    acceptThread.join();
    for (auto& t : streamThreads) {
        t.join();
    }
    lock.lock();
    ended = true;
    stoppedCv.notify_all();
}

void CPlcSimulator::Impl::Finish(bool goodbye) {
    {
        std::lock_guard lock(mutex);
        if (!started) {
            return;
        }
        stopping = true;
        stopFlag = true;
    }
    wake.notify_all();
    if (serviceThread.joinable()) {
        serviceThread.join();
    }
    std::vector<std::shared_ptr<Client>> all;
    std::vector<bool> ready;
    {
        std::lock_guard lock(mutex);
        all.swap(clients);
        for (const auto& c : all) {
            ready.push_back(c->ready); // no hello is admitted any more: stopping is set
        }
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& c = all[i];
        if (goodbye && ready[i] && c->session.IsOpen()) {
            c->session.SendGoodbye("PLC simulator stopped");
        } else {
            c->session.Close();
        }
        c->queue.Close();
        c->reader.join(); // it starts the sender
        if (c->sender.joinable()) {
            c->sender.join();
        }
    }
    std::lock_guard lock(mutex);
    logger.Stop();
    started = false;
    stoppedCv.notify_all();
}

// ---------------------------------------------------------------------------------------------

CPlcSimulator::CPlcSimulator(SimOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

CPlcSimulator::~CPlcSimulator() {
    Stop();
}

bool CPlcSimulator::Start(std::string* error) {
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (m.started) {
        return true;
    }
    std::string why;
    if (!m.logger.OpenRoot(&why)) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    }
    if (!m.options.targetsOut.empty()) {
        if (!m.truth.Open(m.options.targetsOut, &why)) {
            if (error != nullptr) {
                *error = why;
            }
            return false;
        }
        m.listTruth = true;
    }
    if (!m.listener.Listen(m.options.bindAddress.c_str(), m.options.port, kListenBacklog)) {
        if (error != nullptr) {
            *error = "cannot listen on " + m.options.bindAddress + ":" + std::to_string(m.options.port);
        }
        return false;
    }
    m.started = true;
    m.stopping = false;
    m.ended = false;
    m.stopFlag = false;
    // The service thread joins the accept thread and the streams' threads when it ends, so the
    // accept thread starts first, and the streams from the service thread.
    m.acceptThread = std::thread(&Impl::AcceptMain, &m);
    m.serviceThread = std::thread(&Impl::ServiceMain, &m);
    m.Log(false, "listening on %s:%u, data root %s, seed %llu", m.options.bindAddress.c_str(),
          m.listener.Port(), m.logger.Root().c_str(), static_cast<unsigned long long>(m.options.seed));
    return true;
}

unsigned CPlcSimulator::Port() const {
    return impl_->listener.Port();
}

const std::string& CPlcSimulator::DataRoot() const {
    return impl_->logger.Root();
}

void CPlcSimulator::Stop() {
    impl_->Finish(true);
}

void CPlcSimulator::Abort() {
    impl_->Finish(false);
}

bool CPlcSimulator::WaitUntilStopped(int timeoutMs) {
    std::unique_lock lock(impl_->mutex);
    return impl_->stoppedCv.wait_for(lock, milliseconds(timeoutMs), [this] { return impl_->ended; });
}

bool CPlcSimulator::ShutdownRequested() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->shutdownRequested;
}

void CPlcSimulator::RaiseAlarm(int code, int sensor, const std::string& text) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->board.Raise(code, sensor, text)) {
        impl_->AnnounceLocked({code, true, text});
    }
}

void CPlcSimulator::ClearAlarm(int code, const std::string& text) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->board.Clear(code, text)) {
        impl_->AnnounceLocked({code, false, text});
    }
}

std::size_t CPlcSimulator::ClientCount() const {
    std::lock_guard lock(impl_->mutex);
    return static_cast<std::size_t>(std::count_if(impl_->clients.begin(), impl_->clients.end(),
                                                  [](const auto& c) { return c->ready && !c->finished; }));
}

std::string CPlcSimulator::LogFilePath() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->logger.FileName().empty() ? std::string() : impl_->logger.FilePath();
}

} // namespace vesksim
