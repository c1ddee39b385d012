#include "PlcSession.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace wire {

namespace {

constexpr size_t kReadChunk = 64 * 1024;

int MsUntil(std::chrono::steady_clock::time_point t) {
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(t - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 60'000));
}

} // namespace

CPlcSession::CPlcSession(CSocket socket, PlcSessionOptions options)
    : socket_(std::move(socket)), options_(std::move(options)), lastReceived_(Clock::now()),
      lastSent_(Clock::now()) {
    if (socket_.Valid())
        SetSendTimeout(socket_.Get(), options_.sendTimeoutMs);
    else
        open_ = false;
}

std::string CPlcSession::CloseReason() const {
    std::lock_guard lock(writeMutex_);
    return closeReason_;
}

void CPlcSession::CloseWith(std::string_view reason) {
    std::lock_guard lock(writeMutex_);
    FailLocked(reason);
}

void CPlcSession::FailLocked(std::string_view reason) {
    if (open_.exchange(false)) {
        closeReason_ = reason;
        socket_.ShutdownBoth();
    }
}

bool CPlcSession::SendLocked() {
    if (!open_)
        return false;
    // A frame cut short leaves the stream unreadable, so a failed send ends the link.
    if (!SendAll(socket_.Get(), writeBuffer_.data(), writeBuffer_.size())) {
        FailLocked("send failed");
        return false;
    }
    lastSent_ = Clock::now();
    return true;
}

bool CPlcSession::ReadSome(int timeoutMs, bool& received, std::string& why) {
    received = false;
    pollfd p{socket_.Get(), POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0 && errno != EINTR) {
        why = "poll failed";
        return false;
    }
    if (r <= 0)
        return true;
    std::span<uint8_t> room = parser_.Prepare(kReadChunk);
    ssize_t n = ::recv(socket_.Get(), room.data(), room.size(), MSG_DONTWAIT);
    if (n == 0) {
        why = "client closed the connection";
        return false;
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return true;
        why = "receive failed";
        return false;
    }
    parser_.Commit(static_cast<size_t>(n));
    lastReceived_ = Clock::now();
    received = true;
    return true;
}

bool CPlcSession::Handshake() {
    auto deadline = Clock::now() + std::chrono::milliseconds(options_.handshakeTimeoutMs);
    std::string why;
    FrameView frame;
    for (;;) {
        if (!open_)
            return false;
        CFrameParser::Result r = parser_.Next(frame);
        if (r == CFrameParser::Result::Error) {
            CloseWith(WireErrorText(parser_.Error()));
            return false;
        }
        if (r == CFrameParser::Result::Frame)
            break;
        FrameHeader pending;
        if (parser_.PendingHeader(pending) && pending.type != FrameType::ClientHello) {
            CloseWith("first frame was not a hello"); // judged on its header alone
            return false;
        }
        if (Clock::now() >= deadline) {
            CloseWith("no hello from the client");
            return false;
        }
        bool received;
        if (!ReadSome(MsUntil(deadline), received, why)) {
            CloseWith(why);
            return false;
        }
    }
    std::string_view name;
    if (frame.header.type != FrameType::ClientHello || !DecodeText(frame, name)) {
        CloseWith("first frame was not a hello");
        return false;
    }
    if (frame.header.version != kProtocolVersion) {
        std::string reason = "Protocol version " + std::to_string(frame.header.version) +
                             " is not supported; this PLC speaks version " + std::to_string(kProtocolVersion);
        {
            std::lock_guard lock(writeMutex_);
            writeBuffer_.clear();
            EncodeHelloRefused(writeBuffer_, reason);
            SendLocked();
        }
        CloseWith(reason);
        return false;
    }
    clientName_.assign(name);
    if (options_.admit) {
        if (std::string refusal = options_.admit(); !refusal.empty()) {
            {
                std::lock_guard lock(writeMutex_);
                writeBuffer_.clear();
                EncodeHelloRefused(writeBuffer_, std::string_view(refusal).substr(0, kMaxText));
                SendLocked();
            }
            CloseWith(refusal);
            return false;
        }
    }
    std::lock_guard lock(writeMutex_);
    writeBuffer_.clear();
    if (!EncodeServerHello(writeBuffer_, options_.plcName.substr(0, kMaxText))) {
        FailLocked("PLC name cannot be sent");
        return false;
    }
    return SendLocked();
}

CPlcSession::Event CPlcSession::Receive(Request& request, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    const auto heartbeat = std::chrono::milliseconds(options_.heartbeatIntervalMs);
    const auto silence = std::chrono::milliseconds(options_.silenceTimeoutMs);
    std::string why;
    bool polled = false; // every call looks at the socket at least once
    for (;;) {
        FrameView frame;
        CFrameParser::Result r;
        while ((r = parser_.Next(frame)) == CFrameParser::Result::Frame) {
            FrameType t = frame.header.type;
            if (IsRequest(t)) {
                DecodeRequest(frame, request); // the parser has checked the payload already
                return Event::Request;
            }
            if (t == FrameType::Heartbeat)
                continue;
            if (t == FrameType::Goodbye) {
                CloseWith("client said goodbye");
                return Event::Closed;
            }
            CloseWith(std::string("unexpected ") + FrameTypeName(t) + " frame from the client");
            return Event::Closed;
        }
        if (r == CFrameParser::Result::Error) {
            CloseWith(WireErrorText(parser_.Error()));
            return Event::Closed;
        }
        // A frame the PLC never receives is refused by its header: its payload, up to the
        // largest a frame may carry, is neither waited for nor buffered.
        if (FrameHeader pending; parser_.PendingHeader(pending) && !IsRequest(pending.type) &&
                                 pending.type != FrameType::Heartbeat && pending.type != FrameType::Goodbye) {
            CloseWith(std::string("unexpected ") + FrameTypeName(pending.type) + " frame from the client");
            return Event::Closed;
        }

        auto now = Clock::now();
        Clock::time_point heartbeatDue;
        {
            std::lock_guard lock(writeMutex_);
            if (open_ && now - lastSent_ >= heartbeat) {
                writeBuffer_.clear();
                EncodeHeartbeat(writeBuffer_);
                SendLocked();
            }
            heartbeatDue = lastSent_ + heartbeat;
        }
        if (!open_)
            return Event::Closed;
        if (polled && now >= deadline)
            return Event::Timeout;
        bool received = false;
        if (!ReadSome(MsUntil(std::min({deadline, heartbeatDue, lastReceived_ + silence})), received, why)) {
            CloseWith(why);
            return Event::Closed;
        }
        polled = true;
        // Judged only when nothing is waiting, so a slow caller is not taken for a silent client.
        if (!received && Clock::now() - lastReceived_ >= silence) {
            CloseWith("client fell silent");
            return Event::Closed;
        }
    }
}

bool CPlcSession::SendAck(uint32_t requestId, bool accepted, std::string_view reason) {
    std::lock_guard lock(writeMutex_);
    writeBuffer_.clear();
    return EncodeAck(writeBuffer_, requestId, accepted ? AckResult::Accepted : AckResult::Refused,
                     reason.substr(0, kMaxText)) &&
           SendLocked();
}

bool CPlcSession::SendPushed(FrameType type, const uint8_t* bytes, size_t length) {
    if (length == 0 || length > kMaxPayload || bytes == nullptr)
        return false;
    // Header and payload go out in two sends so a large record is never copied.
    uint8_t header[kHeaderSize];
    WriteHeader(header, FrameHeader{kProtocolVersion, type, 0, static_cast<uint32_t>(length)});
    std::lock_guard lock(writeMutex_);
    if (!open_)
        return false;
    if (!SendAll(socket_.Get(), header, sizeof header) || !SendAll(socket_.Get(), bytes, length)) {
        FailLocked("send failed");
        return false;
    }
    lastSent_ = Clock::now();
    return true;
}

bool CPlcSession::SendRecord(const uint8_t* bytes, size_t length) {
    return SendPushed(FrameType::Record, bytes, length);
}

bool CPlcSession::SendStatus(const uint8_t* bytes, size_t length) {
    return SendPushed(FrameType::Status, bytes, length);
}

bool CPlcSession::SendGoodbye(std::string_view reason) {
    bool sent;
    {
        std::lock_guard lock(writeMutex_);
        writeBuffer_.clear();
        sent = EncodeGoodbye(writeBuffer_, reason.substr(0, kMaxText)) && SendLocked();
    }
    CloseWith("said goodbye");
    return sent;
}

} // namespace wire
