// A camera server on a loopback port that plays a script: each connection's request is read
// and recorded, then the test's handler answers on the socket however it likes (well, badly,
// slowly or not at all). The port is chosen by the system, so tests can run side by side.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumigrab::test {

struct ScriptedRequest {
    std::string head;  // request line and header lines
    std::string body;
};

class ScriptedServer {
public:
    // Answers one connection. Returns when done with it; the socket is closed afterwards.
    // `stopping` turns true when the server is being destroyed.
    using Handler = std::function<void(int socket, const ScriptedRequest& request,
                                       const std::atomic<bool>& stopping)>;

    // port 0: one the system chooses.
    explicit ScriptedServer(Handler handler, int port = 0) : handler_(std::move(handler)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }

    ~ScriptedServer() {
        stopping_ = true;
        acceptor_.join();
        for (std::thread& connection : connections_)
            connection.join();
        ::close(listener_);
    }

    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    std::vector<ScriptedRequest> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Writes all of text; false when the peer went away.
    static bool Send(int socket, const std::string& text) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // A whole HTTP reply with this body.
    static std::string Reply(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void Accept() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0)
                continue;
            connections_.emplace_back([this, socket] {
                const ScriptedRequest request = ReadRequest(socket);
                {
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request);
                }
                handler_(socket, request, stopping_);
                ::close(socket);
            });
        }
    }

    ScriptedRequest ReadRequest(int socket) {
        std::string data;
        char buffer[4096];
        std::size_t headEnd = std::string::npos;
        while (headEnd == std::string::npos) {
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                return {data, {}};
            data.append(buffer, static_cast<std::size_t>(n));
            headEnd = data.find("\r\n\r\n");
        }
        ScriptedRequest request{data.substr(0, headEnd), data.substr(headEnd + 4)};
        const std::size_t length = request.head.find("Content-Length: ");
        if (length != std::string::npos) {
            const std::size_t wanted = std::stoul(request.head.substr(length + 16));
            while (request.body.size() < wanted) {
                const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.body.append(buffer, static_cast<std::size_t>(n));
            }
            request.body.resize(std::min(request.body.size(), wanted));
        }
        return request;
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // acceptor thread only, joined at the end
    mutable std::mutex mutex_;
    std::vector<ScriptedRequest> requests_;
};

}  // namespace lumigrab::test
