/*
 * Serves the camera feeds over HTTP. Start binds and listens, and an accept thread waits on the
 * listener in 100 ms steps. It gives each connection its own thread running Serve, which reads one
 * request and answers with an MJPEG stream, a JSON reply or 404, then closes. Finished connections
 * are joined by ReapFinished on the accept thread. Stop sets stopping_, joins the acceptor, shuts
 * down the open sockets to wake threads blocked in recv or send, then joins them.
 */
#include "camserver/CamServer.h"

#include "camera/MjpgEncoder.h"
#include "camera/frame/JpegDecoder.h"
#include "camera/http/Base64.h"
#include "camera/http/CameraServerJson.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <opencv2/core.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace lumigrab {
namespace {

// The head is checked before each read, so it can grow up to this plus one 4096-byte read before
// the request is refused.
constexpr std::size_t kHeadLimit = 16384;
constexpr std::size_t kBodyLimit = 65536;
// A client that neither sends its request nor takes our bytes for this long is dropped.
constexpr int kSocketTimeoutSeconds = 10;
// How often waiting threads look whether the server stops.
constexpr std::chrono::milliseconds kWakeInterval{100};
// A camera that has not delivered its first frame yet may take this long.
constexpr std::chrono::seconds kFirstFrameWait{5};

// Sent once per stream: the response head and the first boundary line. Each part then ends with
// kPartEnd, which also opens the next part.
constexpr std::string_view kStreamHead =
    "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=boundarydonotcross\r\n"
    "Cache-Control: no-cache\r\nConnection: close\r\n\r\n--boundarydonotcross\r\n";
constexpr std::string_view kPartEnd = "\r\n--boundarydonotcross\r\n";
constexpr std::string_view kNotFound =
    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

struct Request {
    std::string method;
    std::string path;
    std::string body;
};

bool SendAll(int socket, std::string_view text) {
    while (!text.empty()) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
        const ssize_t sent = ::send(socket, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        // A send interrupted by a signal is retried; any other failure or a zero return ends the
        // reply.
        if (sent <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Sends the pieces in order with as few system calls as the socket allows.
bool SendPieces(int socket, std::initializer_list<std::string_view> pieces) {
    // Room for four pieces; Stream passes three.
    iovec vectors[4];
    int count = 0;
    for (const std::string_view piece : pieces)
        vectors[count++] = {const_cast<char*>(piece.data()), piece.size()};
    iovec* next = vectors;
    while (count > 0) {
        msghdr message{};
        message.msg_iov = next;
        message.msg_iovlen = static_cast<std::size_t>(count);
        ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        // Skips the pieces that were sent in full and moves into the first partly sent one.
        // Example: pieces of 40, 1000 and 24 bytes with 500 sent skip the first, leave 460 sent
        // inside the second, and continue from byte 460 with 540 bytes left.
        while (count > 0 && static_cast<std::size_t>(sent) >= next->iov_len) {
            sent -= static_cast<ssize_t>(next->iov_len);
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + sent;
            next->iov_len -= static_cast<std::size_t>(sent);
        }
    }
    return true;
}

// The request line's method and path, and the body its Content-Length announces; nullopt for
// a request that is cut short, too large or malformed.
std::optional<Request> ReadRequest(int socket) {
    std::string data;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    // The head ends at the first blank line; bytes read past it already belong to the body.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kHeadLimit)
            return std::nullopt;
        const ssize_t received = ::recv(socket, buffer, sizeof buffer, 0);
        if (received <= 0)
            return std::nullopt;
        data.append(buffer, static_cast<std::size_t>(received));
    }
    const std::string_view head(data.data(), headEnd);
    const std::size_t firstSpace = head.find(' ');
    const std::size_t secondSpace = head.find(' ', firstSpace + 1);
    if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos)
        return std::nullopt;
    Request request{std::string(head.substr(0, firstSpace)),
                    std::string(head.substr(firstSpace + 1, secondSpace - firstSpace - 1)),
                    data.substr(headEnd + 4)};
    std::size_t length = 0;
    // The header name is matched with this exact spelling. A value that does not parse leaves the
    // length at 0, which means no body.
    if (const std::size_t at = head.find("Content-Length:"); at != std::string_view::npos) {
        std::string_view digits = head.substr(at + 15);
        while (!digits.empty() && digits.front() == ' ')
            digits.remove_prefix(1);
        std::from_chars(digits.data(), digits.data() + digits.size(), length);
    }
    if (length > kBodyLimit)
        return std::nullopt;
    while (request.body.size() < length) {
        const ssize_t received = ::recv(socket, buffer, sizeof buffer, 0);
        if (received <= 0)
            return std::nullopt;
        request.body.append(buffer, static_cast<std::size_t>(received));
    }
    // Drops any bytes read beyond the announced length.
    request.body.resize(length);
    return request;
}

std::string JsonReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The camera index of a stream path "/video=stream&camidx=N"; nullopt for other paths.
std::optional<int> StreamCameraIndex(std::string_view path) {
    constexpr std::string_view kPrefix = "/video=stream&camidx=";
    if (!path.starts_with(kPrefix))
        return std::nullopt;
    path.remove_prefix(kPrefix.size());
    int index = 0;
    const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), index);
    // Rejects trailing text such as "camidx=2x". A negative number parses here and is refused by
    // Camera.
    if (error != std::errc() || end != path.data() + path.size())
        return std::nullopt;
    return index;
}

// The frame turned clockwise by a multiple of 90 degrees and compressed again; the frame as
// the camera sent it when there is nothing to turn.
std::shared_ptr<const std::vector<unsigned char>> TurnedPicture(
    std::shared_ptr<const std::vector<unsigned char>> jpeg, int rotation, int quality) {
    // Brings any angle into 0..359: -90 becomes 270 and 450 becomes 90. Angles that are not
    // quarter turns send the original bytes without decoding them.
    const int turn = ((rotation % 360) + 360) % 360;
    if (turn != 90 && turn != 180 && turn != 270)
        return jpeg;
    cv::Mat picture = DecodeJpegFrame(jpeg->data(), jpeg->size());
    // A picture that cannot be decoded returns null, and Answer replies with a refusal.
    if (picture.empty())
        return nullptr;
    cv::rotate(picture, picture,
               turn == 90    ? cv::ROTATE_90_CLOCKWISE
               : turn == 180 ? cv::ROTATE_180
                             : cv::ROTATE_90_COUNTERCLOCKWISE);
    return EncodeMjpgFrame(picture, quality);
}

void SetTimeouts(int socket) {
    // Applies to both receive and send, so a client that stalls on either side makes the call fail
    // after 10 s.
    const timeval timeout{kSocketTimeoutSeconds, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // TCP_NODELAY sends the short part headers at once instead of holding them back for more data.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

CamServer::CamServer(std::vector<ICameraFeed*> cameras, CamServerOptions options)
    : cameras_(std::move(cameras)), options_(std::move(options)) {}

CamServer::~CamServer() {
    Stop();
}

bool CamServer::IsLoopback(const std::string& address) {
    in_addr v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, address.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return address == "localhost";
}

bool CamServer::Start(std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_PASSIVE lets an empty address mean every local address; only the first result is used.
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(options_.port);
    if (const int status =
            ::getaddrinfo(options_.listenAddress.c_str(), service.c_str(), &hints, &found);
        status != 0) {
        error = "cannot listen on " + options_.listenAddress + ": " + ::gai_strerror(status);
        return false;
    }
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const bool listening =
        fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 16) == 0;
    // Saved before freeaddrinfo, which may change errno, so the error text names the step that
    // failed.
    const int failure = errno;
    ::freeaddrinfo(found);
    if (!listening) {
        if (fd >= 0)
            ::close(fd);
        error = "cannot listen on " + options_.listenAddress + " port " + service + ": " +
                std::strerror(failure);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    // Read back from the socket, so a configured port of 0 reports the port the system chose.
    port_ =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                          : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    listener_ = fd;
    stopping_ = false;
    acceptor_ = std::thread([this] { Accept(); });
    return true;
}

void CamServer::Stop() {
    if (!acceptor_.joinable())
        return;
    // The acceptor is joined before the sockets are shut down, so no connection can be added
    // during the shutdown.
    stopping_ = true;
    acceptor_.join();
    {
        std::lock_guard lock(connectionsMutex_);
        for (Connection& connection : connections_)
            ::shutdown(connection.socket, SHUT_RDWR);
    }
    // Joined outside the lock, because Serve takes connectionsMutex_ to close its socket and would
    // otherwise wait forever.
    for (Connection& connection : connections_)
        connection.thread.join();
    connections_.clear();
    ::close(listener_);
    listener_ = -1;
}

void CamServer::Accept() {
    while (!stopping_) {
        // Joins finished connections at each wake-up, at least every 100 ms.
        ReapFinished();
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(kWakeInterval.count())) <= 0)
            continue;
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        SetTimeouts(socket);
        std::lock_guard lock(connectionsMutex_);
        Connection& connection = connections_.emplace_back();
        connection.socket = socket;
        // The thread gets a reference to the entry, which stays in connections_ until ReapFinished
        // or Stop joins the thread.
        connection.thread = std::thread([this, &connection] { Serve(connection); });
    }
}

void CamServer::ReapFinished() {
    std::lock_guard lock(connectionsMutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (it->done) {
            it->thread.join();
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void CamServer::Serve(Connection& connection) {
    const int socket = connection.socket;
    if (const std::optional<Request> request = ReadRequest(socket)) {
        const std::optional<int> streamed = StreamCameraIndex(request->path);
        ICameraFeed* camera = streamed ? Camera(*streamed) : nullptr;
        // Only a GET on a valid stream path for an existing camera streams. Every POST gets a JSON
        // reply; anything else gets 404.
        if (request->method == "GET" && camera != nullptr)
            Stream(socket, *camera);
        else if (request->method == "POST")
            SendAll(socket, JsonReply(Answer(request->path, request->body)));
        else
            SendAll(socket, kNotFound);  // the signature stream included: no signature pad
    }
    {
        // Closed under the lock, so Stop never shuts down a number reused by a new socket.
        std::lock_guard lock(connectionsMutex_);
        ::close(socket);
        connection.socket = -1;
    }
    // Set last, after the socket is closed, so ReapFinished joins a thread that has nothing left
    // to do.
    connection.done = true;
}

ICameraFeed* CamServer::Camera(int index) const {
    if (index < 0 || index >= static_cast<int>(cameras_.size()))
        return nullptr;
    return cameras_[static_cast<std::size_t>(index)];
}

std::string CamServer::Answer(const std::string& path, const std::string& body) {
    constexpr int kRefused = 1;
    // A body without a camera index becomes -1, which Camera rejects.
    ICameraFeed* camera = Camera(RequestCameraIndex(body).value_or(-1));
    if (camera == nullptr)
        return CodeReply(kRefused);
    if (path == "/param=get") {
        const std::vector<cv::Size> sizes = camera->Resolutions();
        return sizes.empty() ? CodeReply(kRefused) : ResolutionReply(sizes);
    }
    if (path == "/param=set") {
        const std::optional<cv::Size> size = RequestResolution(body);
        return CodeReply(size && camera->SetResolution(*size) ? 0 : kRefused);
    }
    if (path == "/video=grabimage") {
        // Waits up to 5 s for any frame after sequence 0, so a camera that has not delivered its
        // first frame yet gets time to do so.
        const FeedFrame frame = camera->WaitForFrame(0, kFirstFrameWait);
        if (!frame.jpeg)
            return CodeReply(kRefused);
        const auto picture = TurnedPicture(frame.jpeg, RequestRotation(body), options_.jpegQuality);
        if (!picture)
            return CodeReply(kRefused);
        return GrabImageReply(EncodeBase64(picture->data(), picture->size()));
    }
    return CodeReply(kRefused);
}

void CamServer::Stream(int socket, ICameraFeed& camera) {
    if (!SendAll(socket, kStreamHead))
        return;
    std::uint64_t sent = 0;
    while (!stopping_) {
        // Passes the last sequence sent and waits at most 100 ms, so stopping_ is checked often.
        // An empty result loops back to check it again.
        const FeedFrame frame = camera.WaitForFrame(sent, kWakeInterval);
        if (!frame.jpeg)
            continue;
        sent = frame.sequence;
        const std::string header =
            "Content-Type: image/jpeg\r\nContent-Length: " + std::to_string(frame.jpeg->size()) +
            "\r\n\r\n";
        const std::string_view body(reinterpret_cast<const char*>(frame.jpeg->data()),
                                    frame.jpeg->size());
        // Each part is its header, the JPEG bytes and the closing boundary. A failed send ends the
        // stream and Serve closes the socket.
        if (!SendPieces(socket, {header, body, kPartEnd}))
            return;
    }
}

}  // namespace lumigrab
