// The PLC's end of one client link: handshake, request frames in, acknowledgements, data
// records, status messages and heartbeats out.
#pragma once

#include "WireProtocol.h"
#include "WireSocket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

struct PlcSessionOptions {
    std::string plcName = "Vesk PLC";
    int handshakeTimeoutMs = kHandshakeTimeoutMs;
    int heartbeatIntervalMs = kHeartbeatIntervalMs;
    int silenceTimeoutMs = kSilenceTimeoutMs;
    int sendTimeoutMs = kAckTimeoutMs;
    // Asked once a hello of our version has arrived, before it is answered: an empty answer
    // admits the client, any other text refuses it (HelloRefused with that reason).
    std::function<std::string()> admit;
};

// Receive, Handshake and ClientName belong to one thread (the session's reader); the Send
// calls, Close, IsOpen and CloseReason may come from any thread. Receive must be called at
// least once per heartbeat interval while the link is up: it sends the PLC's heartbeats and
// notices a silent client.
class CPlcSession {
public:
    enum class Event { Request, Timeout, Closed };

    explicit CPlcSession(CSocket socket, PlcSessionOptions options = PlcSessionOptions());
    ~CPlcSession() = default;
    CPlcSession(const CPlcSession&) = delete;
    CPlcSession& operator=(const CPlcSession&) = delete;

    // Waits for the client's hello. Answers ServerHello and returns true when its version is
    // ours; otherwise answers HelloRefused with the reason, closes and returns false. Anything
    // else, or nothing within the handshake timeout, closes and returns false.
    bool Handshake();
    const std::string& ClientName() const { return clientName_; }

    // Next request within timeoutMs. Closed when the client said goodbye, closed the socket,
    // fell silent, sent a malformed or unexpected frame, or the session was closed.
    Event Receive(Request& request, int timeoutMs);

    bool SendAck(uint32_t requestId, bool accepted, std::string_view reason = {});
    bool SendRecord(const uint8_t* bytes, size_t length);
    bool SendStatus(const uint8_t* bytes, size_t length);
    // Says goodbye and closes.
    bool SendGoodbye(std::string_view reason);

    void Close() { CloseWith("closed by the PLC"); }
    bool IsOpen() const { return open_.load(); }
    std::string CloseReason() const;

private:
    using Clock = std::chrono::steady_clock;

    // The ...Locked members run with writeMutex_ held.
    bool SendLocked(); // sends writeBuffer_
    void FailLocked(std::string_view reason);
    bool SendPushed(FrameType type, const uint8_t* bytes, size_t length);
    bool ReadSome(int timeoutMs, bool& received, std::string& why);
    void CloseWith(std::string_view reason);

    CSocket socket_; // the descriptor stays ours until destruction; Close only shuts it down
    PlcSessionOptions options_;
    CFrameParser parser_;
    std::string clientName_;
    Clock::time_point lastReceived_;

    mutable std::mutex writeMutex_;
    std::vector<uint8_t> writeBuffer_;
    Clock::time_point lastSent_;
    std::string closeReason_;
    std::atomic<bool> open_{true};
};

} // namespace wire
