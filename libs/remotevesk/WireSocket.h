// POSIX TCP plumbing shared by the remote client and the PLC side: an owning socket handle,
// a listener, a bounded connect and a whole-buffer send.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace wire {

// Owns one file descriptor; closes it on destruction.
class CSocket {
public:
    CSocket() = default;
    explicit CSocket(int fd) : fd_(fd) {}
    CSocket(CSocket&& other) noexcept : fd_(other.Release()) {}
    CSocket& operator=(CSocket&& other) noexcept;
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;
    ~CSocket() { Close(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release();
    void Close();
    // Ends both directions without giving up the descriptor, so a thread blocked on it wakes
    // while the number cannot be reused under it.
    void ShutdownBoth();

private:
    int fd_ = -1;
};

// Listens on one IPv4 address; port 0 lets the system choose (see Port).
class CListener {
public:
    bool Listen(const char* address, unsigned port, int backlog = 8);
    unsigned Port() const { return port_; }
    int Get() const { return socket_.Get(); }
    // Waits up to timeoutMs (negative: for ever) for one connection; invalid on timeout or error.
    CSocket Accept(int timeoutMs);
    void Close() { socket_.Close(); }

private:
    CSocket socket_;
    unsigned port_ = 0;
};

// Parses dotted IPv4 text ("127.0.0.1"); false for anything else.
bool ParseIpv4(const char* text, uint32_t& addressNetworkOrder);

// Connects within timeoutMs. On failure returns an invalid socket and, when error is given,
// says why. The socket is left blocking, with TCP_NODELAY on. When cancel is given, the wait ends
// within a few milliseconds of it turning true, as a failure.
CSocket ConnectTcp(const char* address, unsigned port, int timeoutMs, std::string* error = nullptr,
                   const std::atomic<bool>* cancel = nullptr);

// Bounds every blocking send on fd to timeoutMs so a peer that stops reading cannot hold a
// writer for ever.
void SetSendTimeout(int fd, int timeoutMs);

// Sends all bytes (retrying short writes, never raising SIGPIPE); false on error or send timeout.
bool SendAll(int fd, const uint8_t* bytes, size_t length);

// Sends what the socket takes at once without waiting; true when all of it went.
bool SendWithoutWaiting(int fd, const uint8_t* bytes, size_t length);

// How long the waits that a cancel flag can end are cut into.
inline constexpr int kCancelSliceMs = 10;

} // namespace wire
