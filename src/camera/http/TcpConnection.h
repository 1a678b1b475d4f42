// A TCP client connection to a camera server, over host names or dotted addresses.
//
// Blocking calls end early when another thread calls Interrupt(), so a source's Stop never
// waits on a silent server. Receives give up after the receive time-out.
//
// Threads: one thread uses the connection; Interrupt() may come from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace lumigrab {

class TcpConnection {
public:
    TcpConnection() = default;
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Resolves host and connects, trying each address in turn, within timeout. False on
    // failure or when interrupted; error() then tells why.
    bool Connect(const std::string& host, int port, std::chrono::milliseconds timeout);

    // Sends all bytes in one call; false unless every byte went out.
    bool SendAll(const void* data, std::size_t length);

    // Receives up to capacity bytes: the count, 0 when the peer closed, negative on an error,
    // a time-out or an interruption (error() tells which).
    long Receive(void* data, std::size_t capacity);

    void SetReceiveTimeout(std::chrono::milliseconds timeout);

    // Ends a blocking Connect or Receive on another thread and fails the later ones.
    void Interrupt();

    // Closes the socket; false when closing failed.
    bool Close();

    // errno of the last failure (ETIMEDOUT for a time-out, ECANCELED after Interrupt).
    int error() const { return error_; }

private:
    bool ConnectTo(const void* address, unsigned length, std::chrono::milliseconds timeout);

    std::mutex descriptorMutex_;  // Interrupt never shuts down a descriptor being closed
    std::atomic<int> socket_{-1};
    std::atomic<bool> interrupted_{false};
    int error_ = 0;
};

}  // namespace lumigrab
