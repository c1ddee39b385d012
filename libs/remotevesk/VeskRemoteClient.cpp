#include "VeskRemoteClient.h"

#include "ruskel/RecordTime.h"
#include "ruskel/ZorvEncode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kReadChunk = 64 * 1024;
// How long a Disconnect waits for a frame being written before it shuts the socket under it.
constexpr auto kWriterWait = std::chrono::milliseconds(20);
constexpr char kClientName[] = "VeskVedAru";

// Rounded up, so a wait never ends just before its deadline and spins.
int MsUntil(Clock::time_point t) {
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 60'000));
}

// try_lock in short steps, not a timed lock: the sanitiser that checks the threads does not see
// every timed lock of the library.
bool TryLockForAWhile(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds wait) {
    const auto until = Clock::now() + wait;
    while (!lock.try_lock()) {
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The event the console lists as a standing alarm and answers by disconnecting.
void BuildLinkLostStatus(std::vector<uint8_t>& out, const std::string& why) {
    std::string text = "Link to PLC lost";
    if (!why.empty())
        text += ": " + why;
    ruskel::StatusMessage message;
    message.type = EMESSAGE_EVENT;
    message.mode = EMODE_STANDING;
    message.value = kLinkLostCode;
    message.text = text;
    message.time = ruskel::MakeRecordTime(std::chrono::system_clock::now());
    ruskel::EncodeStatus(message, out);
}

wire::Request MakeRequest(wire::FrameType type, int device = 0) {
    wire::Request r;
    r.type = type;
    r.device = device;
    return r;
}

} // namespace

CVeskRemoteClient::CVeskRemoteClient(const VeskLinkTimeouts& timeouts) : timeouts_(timeouts) {}

CVeskRemoteClient::~CVeskRemoteClient() {
    Disconnect();
}

bool CVeskRemoteClient::Connect(StatusCallback statusCb, void* statusContext, RecordCallback recordCb,
                                void* recordContext, const char* address, unsigned port) {
    if (std::this_thread::get_id() == readerId_.load())
        return false;
    std::lock_guard life(lifeMutex_);
    {
        std::lock_guard state(stateMutex_);
        if (state_ == LinkState::Up)
            return false;
    }
    StopReader(); // what a lost link left behind

    std::string why;
    wire::CSocket socket = wire::ConnectTcp(address, port, timeouts_.connectMs, &why, &cancel_);
    if (!socket.Valid())
        return false;
    wire::SetSendTimeout(socket.Get(), timeouts_.ackMs);
    {
        std::lock_guard write(writeMutex_);
        socket_ = std::move(socket);
        writable_ = true;
        writeFailure_.clear();
    }
    parser_.Reset();
    if (!Handshake(why)) {
        std::lock_guard write(writeMutex_);
        writable_ = false;
        socket_.Close();
        return false;
    }

    statusCb_ = statusCb;
    statusContext_ = statusContext;
    recordCb_ = recordCb;
    recordContext_ = recordContext;
    lastReceived_ = Clock::now();
    stopping_ = false;
    {
        std::lock_guard state(stateMutex_);
        state_ = LinkState::Up;
    }
    reader_ = std::thread([this] { ReaderMain(); });
    return true;
}

bool CVeskRemoteClient::Handshake(std::string& why) {
    {
        std::lock_guard write(writeMutex_);
        writeBuffer_.clear();
        wire::EncodeClientHello(writeBuffer_, kClientName);
        if (!WriteFrameLocked()) {
            why = "could not send the hello";
            return false;
        }
    }
    const int fd = socket_.Get();
    auto deadline = Clock::now() + std::chrono::milliseconds(timeouts_.handshakeMs);
    for (;;) {
        wire::FrameView frame;
        wire::CFrameParser::Result r = parser_.Next(frame);
        if (r == wire::CFrameParser::Result::Error) {
            why = wire::WireErrorText(parser_.Error());
            return false;
        }
        if (r == wire::CFrameParser::Result::Frame) {
            // HelloRefused (a PLC of another version) or anything out of turn fails the connect.
            if (frame.header.type == wire::FrameType::ServerHello &&
                frame.header.version == wire::kProtocolVersion)
                return true;
            why = "the PLC did not accept the hello";
            return false;
        }
        int wait = MsUntil(deadline);
        if (wait <= 0) {
            why = "no hello from the PLC";
            return false;
        }
        if (Cancelled()) {
            why = "connect cancelled";
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, std::min(wait, wire::kCancelSliceMs));
        if (ready < 0 && errno != EINTR) {
            why = "poll failed";
            return false;
        }
        if (ready <= 0)
            continue;
        std::span<uint8_t> room = parser_.Prepare(kReadChunk);
        ssize_t n = ::recv(fd, room.data(), room.size(), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            why = "the PLC closed the connection";
            return false;
        }
        if (n > 0)
            parser_.Commit(static_cast<size_t>(n));
    }
}

bool CVeskRemoteClient::Disconnect() {
    if (std::this_thread::get_id() == readerId_.load())
        return false; // joining our own thread would never return
    cancel_ = true;   // a Connect holding lifeMutex_ gives up within a slice
    std::lock_guard life(lifeMutex_);
    cancel_ = false;
    StopReader();
    return true;
}

bool CVeskRemoteClient::LinkUp() const {
    std::lock_guard state(stateMutex_);
    return state_ == LinkState::Up;
}

void CVeskRemoteClient::StopReader() {
    stopping_ = true;
    const bool wasWritable = writable_.exchange(false); // no frame starts from here on
    {
        std::unique_lock write(writeMutex_, std::defer_lock);
        if (TryLockForAWhile(write, kWriterWait) && wasWritable) {
            // Only what the socket takes at once: a PLC that stopped reading gets no goodbye.
            std::vector<uint8_t> goodbye;
            wire::EncodeGoodbye(goodbye, "console disconnected");
            wire::SendWithoutWaiting(socket_.Get(), goodbye.data(), goodbye.size());
        }
        // Wakes the reader's poll and fails a send blocked under another thread's lock; the
        // descriptor stays open until the reader has been joined.
        socket_.ShutdownBoth();
    }
    {
        std::lock_guard state(stateMutex_);
        state_ = LinkState::Down;
    }
    ackCv_.notify_all();
    if (reader_.joinable())
        reader_.join(); // waits for a callback in progress
    readerId_ = std::thread::id();
    {
        std::lock_guard write(writeMutex_);
        socket_.Close();
    }
    parser_.Reset();
    stopping_ = false;
}

bool CVeskRemoteClient::WriteFrameLocked() {
    if (!writable_)
        return false;
    if (!wire::SendAll(socket_.Get(), writeBuffer_.data(), writeBuffer_.size())) {
        FailLinkLocked("sending to the PLC failed");
        return false;
    }
    lastSent_ = Clock::now().time_since_epoch().count();
    return true;
}

void CVeskRemoteClient::FailLinkLocked(const char* why) {
    if (!writable_.exchange(false))
        return;
    // A frame cut short leaves the stream unreadable. Shutting the socket down makes the
    // reader see the end and report the loss; only the reader runs callbacks.
    writeFailure_ = why;
    socket_.ShutdownBoth();
}

bool CVeskRemoteClient::Call(wire::Request request) {
    if (std::this_thread::get_id() == readerId_.load())
        return false; // the acknowledgement could only come through this thread
    std::lock_guard call(callMutex_);
    {
        std::lock_guard state(stateMutex_);
        if (state_ != LinkState::Up)
            return false;
        request.requestId = nextRequestId_++;
        if (nextRequestId_ == 0)
            nextRequestId_ = 1; // 0 marks frames that answer no request
        pendingId_ = request.requestId;
        ackArrived_ = false;
        ackAccepted_ = false;
    }
    bool sent;
    {
        std::lock_guard write(writeMutex_);
        writeBuffer_.clear();
        sent = wire::EncodeRequest(writeBuffer_, request) && WriteFrameLocked();
    }
    std::unique_lock state(stateMutex_);
    if (sent)
        ackCv_.wait_for(state, std::chrono::milliseconds(timeouts_.ackMs),
                        [&] { return ackArrived_ || state_ != LinkState::Up; });
    bool accepted = ackArrived_ && ackAccepted_;
    pendingId_ = 0; // a late answer is dropped
    return accepted;
}

void CVeskRemoteClient::ReaderMain() {
    readerId_ = std::this_thread::get_id();
    const auto heartbeat = std::chrono::milliseconds(timeouts_.heartbeatMs);
    const auto silence = std::chrono::milliseconds(timeouts_.silenceMs);
    const int fd = socket_.Get(); // fixed until StopReader has joined this thread
    std::string why;
    // Hands on every whole frame the parser holds; false when the link must end.
    auto drain = [&] {
        wire::FrameView frame;
        wire::CFrameParser::Result r;
        while ((r = parser_.Next(frame)) == wire::CFrameParser::Result::Frame) {
            if (!Dispatch(frame, why) || stopping_)
                return false;
        }
        if (r == wire::CFrameParser::Result::Error) {
            why = wire::WireErrorText(parser_.Error());
            return false;
        }
        return true;
    };
    // Frames that came in with the server's hello are already buffered.
    if (!drain()) {
        if (!stopping_)
            EndLink(why);
        return;
    }
    for (;;) {
        if (stopping_)
            return;
        auto now = Clock::now();
        auto sentAt = Clock::time_point(Clock::duration(lastSent_.load()));
        if (now - sentAt >= heartbeat) {
            // A frame being written by another thread is traffic enough; waiting for it here
            // would stop the reading too.
            std::unique_lock write(writeMutex_, std::try_to_lock);
            if (write.owns_lock()) {
                writeBuffer_.clear();
                wire::EncodeHeartbeat(writeBuffer_);
                if (!WriteFrameLocked()) {
                    why = "sending to the PLC failed";
                    break;
                }
            }
            sentAt = now;
        }
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, MsUntil(std::min(lastReceived_ + silence, sentAt + heartbeat)));
        if (stopping_)
            return;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            why = "poll failed";
            break;
        }
        if (ready == 0) {
            // Judged only when nothing is waiting, so a slow callback is not taken for silence.
            if (Clock::now() - lastReceived_ >= silence) {
                why = "no word from the PLC for " + std::to_string(timeouts_.silenceMs) + " ms";
                break;
            }
            continue;
        }
        std::span<uint8_t> room = parser_.Prepare(kReadChunk);
        ssize_t n = ::recv(fd, room.data(), room.size(), MSG_DONTWAIT);
        if (n == 0) {
            why = "the PLC closed the connection";
            break;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            why = std::strerror(errno);
            break;
        }
        parser_.Commit(static_cast<size_t>(n));
        lastReceived_ = Clock::now();
        if (!drain())
            break;
    }
    if (!stopping_)
        EndLink(why);
}

bool CVeskRemoteClient::Dispatch(const wire::FrameView& frame, std::string& why) {
    switch (frame.header.type) {
    case wire::FrameType::Record:
        if (recordCb_)
            recordCb_(recordContext_, frame.payload, frame.header.length);
        return true;
    case wire::FrameType::Status:
        if (statusCb_)
            statusCb_(statusContext_, frame.payload, frame.header.length);
        return true;
    case wire::FrameType::Ack: {
        wire::Ack ack;
        wire::DecodeAck(frame, ack); // checked by the parser
        std::lock_guard state(stateMutex_);
        if (pendingId_ != 0 && ack.requestId == pendingId_ && !ackArrived_) {
            ackArrived_ = true;
            ackAccepted_ = ack.result == wire::AckResult::Accepted;
            ackCv_.notify_all();
        }
        return true;
    }
    case wire::FrameType::Heartbeat:
        return true;
    case wire::FrameType::Goodbye: {
        std::string_view reason;
        wire::DecodeText(frame, reason);
        why = "the PLC said goodbye";
        if (!reason.empty())
            why.append(" (").append(reason).append(")");
        return false;
    }
    default:
        why = std::string("unexpected ") + wire::FrameTypeName(frame.header.type) + " frame from the PLC";
        return false;
    }
}

void CVeskRemoteClient::EndLink(const std::string& why) {
    std::string reason = why;
    {
        std::lock_guard write(writeMutex_);
        if (!writeFailure_.empty())
            reason = writeFailure_; // the end we then read was our own shutdown
        writable_ = false;
        socket_.ShutdownBoth();
    }
    {
        std::lock_guard state(stateMutex_);
        if (state_ == LinkState::Up)
            state_ = LinkState::Lost;
    }
    ackCv_.notify_all();
    if (stopping_ || !statusCb_)
        return;
    BuildLinkLostStatus(linkLost_, reason);
    statusCb_(statusContext_, linkLost_.data(), static_cast<uint32_t>(linkLost_.size()));
}

bool CVeskRemoteClient::Subscribe(int device, uint32_t recordType) {
    wire::Request r = MakeRequest(wire::FrameType::Subscribe, device);
    r.recordType = recordType;
    return Call(std::move(r));
}

bool CVeskRemoteClient::Unsubscribe(int device, uint32_t recordType) {
    wire::Request r = MakeRequest(wire::FrameType::Unsubscribe, device);
    r.recordType = recordType;
    return Call(std::move(r));
}

bool CVeskRemoteClient::PingEnable(int device, bool on) {
    wire::Request r = MakeRequest(wire::FrameType::PingEnable, device);
    r.on = on;
    return Call(std::move(r));
}

bool CVeskRemoteClient::SetRange(int device, float metres) {
    wire::Request r = MakeRequest(wire::FrameType::SetRange, device);
    r.value = metres;
    return Call(std::move(r));
}

bool CVeskRemoteClient::TxPower(int device, float percent) {
    wire::Request r = MakeRequest(wire::FrameType::TxPower, device);
    r.value = percent;
    return Call(std::move(r));
}

bool CVeskRemoteClient::RxGain(int device, int gain) {
    wire::Request r = MakeRequest(wire::FrameType::RxGain, device);
    r.gain = gain;
    return Call(std::move(r));
}

bool CVeskRemoteClient::SetDuration(int device, float ms) {
    wire::Request r = MakeRequest(wire::FrameType::SetDuration, device);
    r.value = ms;
    return Call(std::move(r));
}

bool CVeskRemoteClient::SetPulse(int device, const char* file) {
    if (file == nullptr)
        return false;
    wire::Request r = MakeRequest(wire::FrameType::SetPulse, device);
    r.text = file;
    return Call(std::move(r));
}

bool CVeskRemoteClient::GetPulseFiles(int device) {
    return Call(MakeRequest(wire::FrameType::GetPulseFiles, device));
}

bool CVeskRemoteClient::Logging(bool on) {
    wire::Request r = MakeRequest(wire::FrameType::Logging);
    r.on = on;
    return Call(std::move(r));
}

bool CVeskRemoteClient::LoggingSetup(uint32_t maxFileSizeMB, uint32_t overlapRecords) {
    wire::Request r = MakeRequest(wire::FrameType::LoggingSetup);
    r.maxFileSizeMB = maxFileSizeMB;
    r.overlapRecords = overlapRecords;
    return Call(std::move(r));
}

bool CVeskRemoteClient::SetPath(const char* folder) {
    if (folder == nullptr)
        return false;
    wire::Request r = MakeRequest(wire::FrameType::SetPath);
    r.text = folder;
    return Call(std::move(r));
}

bool CVeskRemoteClient::Shutdown(int osToo) {
    wire::Request r = MakeRequest(wire::FrameType::Shutdown);
    r.osToo = osToo;
    return Call(std::move(r));
}

bool CVeskRemoteClient::Alarm(int code, tagEALARMACTION action) {
    wire::Request r = MakeRequest(wire::FrameType::Alarm);
    r.alarmCode = code;
    r.alarmAction = action;
    return Call(std::move(r));
}

bool CVeskRemoteClient::AutoHealthCheck(bool on, uint32_t intervalMs) {
    wire::Request r = MakeRequest(wire::FrameType::AutoHealthCheck);
    r.on = on;
    r.intervalMs = intervalMs;
    return Call(std::move(r));
}

bool CVeskRemoteClient::ReportAlarms() {
    return Call(MakeRequest(wire::FrameType::ReportAlarms));
}
bool CVeskRemoteClient::Report() {
    return Call(MakeRequest(wire::FrameType::Report));
}
bool CVeskRemoteClient::RunList() {
    return Call(MakeRequest(wire::FrameType::RunList));
}
bool CVeskRemoteClient::Modules() {
    return Call(MakeRequest(wire::FrameType::Modules));
}
bool CVeskRemoteClient::Version() {
    return Call(MakeRequest(wire::FrameType::Version));
}
bool CVeskRemoteClient::Health() {
    return Call(MakeRequest(wire::FrameType::Health));
}
