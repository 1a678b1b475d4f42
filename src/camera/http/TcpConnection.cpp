/*
 * Wraps one POSIX stream socket whose descriptor sits in an atomic shared with Interrupt, which
 * may run on another thread. Connect resolves the host and tries each address with a non-blocking
 * connect that ConnectTo polls in 50 ms slices, so an interruption or the deadline is noticed
 * quickly. Once connected, the socket is made blocking again for SendAll and Receive. Interrupt
 * sets a flag and shuts the socket down to wake a blocked recv, while Close swaps the descriptor
 * to -1 under the same mutex, so the two never act on a descriptor that is being closed.
 */
#include "camera/http/TcpConnection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <memory>

namespace lumigrab {
namespace {

// How often a waiting connect looks for an interruption.
constexpr std::chrono::milliseconds kPollSlice{50};

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

}  // namespace

TcpConnection::~TcpConnection() {
    Close();
}

bool TcpConnection::Connect(const std::string& host, int port, std::chrono::milliseconds timeout) {
    // Closing first lets Connect be called again on the same object without leaking the earlier
    // socket.
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        error_ = EHOSTUNREACH;
        return false;
    }
    const std::unique_ptr<addrinfo, AddressListDeleter> addresses(found);
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            error_ = errno;
            continue;
        }
        {
            // Published under the mutex so that any Interrupt from here on can shut this socket
            // down.
            std::lock_guard lock(descriptorMutex_);
            socket_ = fd;
        }
        // Checked after publishing: an Interrupt that came before socket_ was set found no
        // descriptor to shut down, so the flag is the only sign of it.
        if (interrupted_) {
            Close();
            error_ = ECANCELED;
            break;
        }
        if (ConnectTo(address->ai_addr, address->ai_addrlen, timeout)) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return true;
        }
        Close();
        if (interrupted_)
            break;
    }
    return false;
}

bool TcpConnection::ConnectTo(const void* address, unsigned length,
                              std::chrono::milliseconds timeout) {
    const int fd = socket_;
    if (::connect(fd, static_cast<const sockaddr*>(address), length) == 0)
        return true;
    if (errno != EINPROGRESS) {
        error_ = errno;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!interrupted_) {
        pollfd waiting{fd, POLLOUT, 0};
        // Each poll waits at most 50 ms, so interrupted_ and the deadline are rechecked often; a
        // 5000 ms timeout gives about 100 rounds.
        const int ready = ::poll(&waiting, 1, static_cast<int>(kPollSlice.count()));
        if (ready > 0) {
            int result = 0;
            socklen_t size = sizeof result;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size);
            error_ = result;
            return result == 0;
        }
        if (ready < 0 && errno != EINTR) {
            error_ = errno;
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = ETIMEDOUT;
            return false;
        }
    }
    error_ = ECANCELED;
    return false;
}

bool TcpConnection::SendAll(const void* data, std::size_t length) {
    const int fd = socket_;
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t sent = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            // A send that returns 0 is reported as EPIPE so the loop cannot spin without progress.
            error_ = sent < 0 ? errno : EPIPE;
            return false;
        }
        bytes += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

long TcpConnection::Receive(void* data, std::size_t capacity) {
    while (true) {
        if (interrupted_) {
            error_ = ECANCELED;
            return -1;
        }
        const ssize_t received = ::recv(socket_, data, capacity, 0);
        if (received >= 0)
            return interrupted_ ? (error_ = ECANCELED, -1) : received;
        if (errno == EINTR)
            continue;
        // Once SO_RCVTIMEO is set, an expired wait fails with EAGAIN or EWOULDBLOCK, reported as
        // ETIMEDOUT.
        error_ = (errno == EAGAIN || errno == EWOULDBLOCK) ? ETIMEDOUT : errno;
        return -1;
    }
}

void TcpConnection::SetReceiveTimeout(std::chrono::milliseconds timeout) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    // Example: 5000 ms gives 5 s and 0 µs; 1250 ms gives 1 s and 250000 µs.
    value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
}

void TcpConnection::Interrupt() {
    std::lock_guard lock(descriptorMutex_);
    interrupted_ = true;
    // Wakes a blocked recv at once; the descriptor itself stays open until Close.
    const int fd = socket_;
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

bool TcpConnection::Close() {
    std::lock_guard lock(descriptorMutex_);
    // exchange makes a second Close a no-op that returns true.
    const int fd = socket_.exchange(-1);
    if (fd < 0)
        return true;
    return ::close(fd) == 0;
}

}  // namespace lumigrab
