// RemoteVesk: the console's client of the PLC. One TCP link speaking the Vesk wire protocol
// (docs/wire-protocol.md); inbound data records and status messages reach the caller through
// two callbacks on the client's reader thread.
#pragma once

#include "WireProtocol.h"
#include "WireSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Both callbacks receive one whole status message or data record. The bytes are valid only
// during the call. They run on the client's reader thread, one at a time, in arrival order.
// A callback must not call Connect or Disconnect (both refuse from that thread).
using StatusCallback = void (*)(void* context, const uint8_t* bytes, uint32_t length);
using RecordCallback = void (*)(void* context, const uint8_t* bytes, uint32_t length);

enum tagEALARMACTION { EALARM_DISABLE = 0, EALARM_ENABLE = 1 };

// Status message code of the event the client delivers itself when the link is lost.
inline constexpr int kLinkLostCode = 15;

struct VeskLinkTimeouts {
    int connectMs = wire::kConnectTimeoutMs;
    int handshakeMs = wire::kHandshakeTimeoutMs;
    int ackMs = wire::kAckTimeoutMs;
    int heartbeatMs = wire::kHeartbeatIntervalMs;
    int silenceMs = wire::kSilenceTimeoutMs;
};

class CVeskRemoteClient {
public:
    explicit CVeskRemoteClient(const VeskLinkTimeouts& timeouts = VeskLinkTimeouts());
    ~CVeskRemoteClient(); // disconnects
    CVeskRemoteClient(const CVeskRemoteClient&) = delete;
    CVeskRemoteClient& operator=(const CVeskRemoteClient&) = delete;

    // True once the PLC has accepted the handshake. False when already connected, for an
    // address that is not dotted IPv4 text, a port outside 1 to 65535, no connection within the
    // connect timeout, or no accepting hello within the handshake timeout (a PLC of another
    // protocol version refuses). A link that was lost is cleaned up first, so Connect after
    // link loss works without a Disconnect.
    bool Connect(StatusCallback statusCb, void* statusContext, RecordCallback recordCb, void* recordContext,
                 const char* address, unsigned port);

    // Says goodbye, closes the link and waits for a callback in progress to end; afterwards no
    // callback runs. True also when there is no link (never connected, or already lost);
    // false only when called from inside a callback. Never waits on the PLC: a Connect in
    // progress on another thread gives up, a request waiting for its answer fails at once, and
    // a goodbye that the socket cannot take at once (a PLC that stopped reading) is left out.
    bool Disconnect();

    // The link is up: connected and not lost. A request made now is sent.
    bool LinkUp() const;

    // Each request is sent to the PLC and waits up to the acknowledgement timeout for its
    // answer: true when the PLC accepted it. False at once when there is no link (or it is
    // lost while waiting), when a text argument cannot be sent (null, over 1024 bytes), and on
    // a refusal or no answer in time.
    bool Subscribe(int device, uint32_t recordType);
    bool Unsubscribe(int device, uint32_t recordType);
    bool PingEnable(int device, bool on);
    bool SetRange(int device, float metres);
    bool TxPower(int device, float percent);
    bool RxGain(int device, int gain);
    bool SetDuration(int device, float ms);
    bool SetPulse(int device, const char* file);
    bool GetPulseFiles(int device);
    bool Logging(bool on);
    bool LoggingSetup(uint32_t maxFileSizeMB, uint32_t overlapRecords);
    bool SetPath(const char* folder);
    bool Shutdown(int osToo);
    bool Alarm(int code, tagEALARMACTION action);
    bool AutoHealthCheck(bool on, uint32_t intervalMs);
    bool ReportAlarms();
    bool Report();
    bool RunList();
    bool Modules();
    bool Version();
    bool Health();

private:
    using Clock = std::chrono::steady_clock;
    enum class LinkState { Down, Up, Lost };

    bool Handshake(std::string& why);
    bool Call(wire::Request request);
    bool WriteFrameLocked(); // writeBuffer_ holds the frame; writeMutex_ held
    bool Cancelled() const { return cancel_.load(); }
    void FailLinkLocked(const char* why);
    void StopReader(); // lifeMutex_ held
    void ReaderMain();
    bool Dispatch(const wire::FrameView& frame, std::string& why);
    void EndLink(const std::string& why);

    const VeskLinkTimeouts timeouts_;

    std::mutex lifeMutex_;            // one Connect or Disconnect at a time
    std::atomic<bool> cancel_{false}; // a Disconnect waits for lifeMutex_: a Connect gives up
    std::thread reader_;
    std::atomic<std::thread::id> readerId_{};
    std::atomic<bool> stopping_{false};

    StatusCallback statusCb_ = nullptr;
    void* statusContext_ = nullptr;
    RecordCallback recordCb_ = nullptr;
    void* recordContext_ = nullptr;

    // Owned by the reader thread while it runs (by Connect during the handshake).
    wire::CFrameParser parser_;
    Clock::time_point lastReceived_;
    std::vector<uint8_t> linkLost_;

    // The socket's descriptor stays fixed while the reader runs; closing waits for the join.
    // A Disconnect only tries it for a while (TryLockForAWhile), so that it never waits long for
    // a writer blocked by a PLC that stopped reading: it shuts the socket down under it instead.
    std::mutex writeMutex_;
    wire::CSocket socket_;
    std::atomic<bool> writable_{false};
    std::vector<uint8_t> writeBuffer_;
    std::atomic<Clock::rep> lastSent_{0};
    std::string writeFailure_;

    std::mutex callMutex_; // one request in flight
    mutable std::mutex stateMutex_;
    std::condition_variable ackCv_;
    LinkState state_ = LinkState::Down;
    uint32_t nextRequestId_ = 1;
    uint32_t pendingId_ = 0;
    bool ackArrived_ = false;
    bool ackAccepted_ = false;
};
