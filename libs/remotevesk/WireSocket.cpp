#include "WireSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wire {

CSocket& CSocket::operator=(CSocket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

int CSocket::Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void CSocket::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void CSocket::ShutdownBoth() {
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

bool ParseIpv4(const char* text, uint32_t& addressNetworkOrder) {
    in_addr a{};
    if (text == nullptr || ::inet_pton(AF_INET, text, &a) != 1)
        return false;
    addressNetworkOrder = a.s_addr;
    return true;
}

bool CListener::Listen(const char* address, unsigned port, int backlog) {
    socket_.Close();
    port_ = 0;
    uint32_t ip = 0;
    if (!ParseIpv4(address, ip) || port > 65535)
        return false;
    CSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.Valid())
        return false;
    int one = 1;
    ::setsockopt(s.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = ip;
    if (::bind(s.Get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(s.Get(), backlog) != 0)
        return false;
    socklen_t len = sizeof sa;
    if (::getsockname(s.Get(), reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return false;
    port_ = ntohs(sa.sin_port);
    socket_ = std::move(s);
    return true;
}

CSocket CListener::Accept(int timeoutMs) {
    if (!socket_.Valid())
        return {};
    pollfd p{socket_.Get(), POLLIN, 0};
    int r;
    do
        r = ::poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    if (r <= 0)
        return {};
    CSocket s(::accept4(socket_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (s.Valid()) {
        int one = 1;
        ::setsockopt(s.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return s;
}

CSocket ConnectTcp(const char* address, unsigned port, int timeoutMs, std::string* error,
                   const std::atomic<bool>* cancel) {
    auto failed = [&](const char* why) {
        if (error)
            *error = why;
        return CSocket{};
    };
    uint32_t ip = 0;
    if (!ParseIpv4(address, ip))
        return failed("address is not dotted IPv4 text");
    if (port == 0 || port > 65535)
        return failed("port out of range");
    CSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s.Valid())
        return failed(std::strerror(errno));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = ip;
    if (::connect(s.Get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (errno != EINPROGRESS)
            return failed(std::strerror(errno));
        pollfd p{s.Get(), POLLOUT, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int r;
        for (;;) {
            if (cancel != nullptr && cancel->load())
                return failed("connect cancelled");
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                r = 0;
                break;
            }
            const int slice = cancel != nullptr
                                  ? std::min<int>(kCancelSliceMs, static_cast<int>(left.count()))
                                  : static_cast<int>(left.count());
            r = ::poll(&p, 1, slice);
            if (r > 0 || (r < 0 && errno != EINTR))
                break;
        }
        if (r == 0)
            return failed("connect timed out");
        if (r < 0)
            return failed(std::strerror(errno));
        int soError = 0;
        socklen_t len = sizeof soError;
        if (::getsockopt(s.Get(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0)
            return failed(std::strerror(soError != 0 ? soError : errno));
    }
    int flags = ::fcntl(s.Get(), F_GETFL);
    ::fcntl(s.Get(), F_SETFL, flags & ~O_NONBLOCK);
    int one = 1;
    ::setsockopt(s.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

void SetSendTimeout(int fd, int timeoutMs) {
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool SendAll(int fd, const uint8_t* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false; // includes EAGAIN: the send timeout ran out
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool SendWithoutWaiting(int fd, const uint8_t* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace wire
