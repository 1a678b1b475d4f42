/*
 * Builds one POST request in a fixed 2048-byte buffer, sends it on a fresh TcpConnection, and
 * collects the reply until the server closes, the body is complete, or the reply would pass
 * replyCapacity. The three helpers read the same head: BodyLength finds the blank line that ends
 * it, ReplyContentLength sums the digits of its Content-Length line, and ReplyComplete compares
 * the received size with head plus body. Any failure is traced with the function name and line and
 * yields nullopt; success returns the body bytes only.
 */
#include "camera/http/PostRequest.h"

#include "camera/http/HttpTrace.h"
#include "camera/http/TcpConnection.h"

#include <cstdio>
#include <vector>

namespace lumigrab {
namespace {

constexpr std::size_t kRequestCapacity = 2048;
constexpr std::size_t kReceivePiece = 2048;
constexpr const char* kName = "CTcpRemoteData::PostRequest";

// The Content-Length of a reply head: every digit up to the line's end; 0 without one.
std::size_t ReplyContentLength(std::string_view head, std::size_t limit) {
    constexpr std::string_view kName = "Content-Length";
    const std::size_t name = head.find(kName);
    if (name == std::string_view::npos)
        return 0;
    std::size_t value = 0;
    for (std::size_t i = name + kName.size(); i < head.size() && head[i] != '\r'; ++i) {
        if (head[i] >= '0' && head[i] <= '9')
            value = value * 10 + static_cast<std::size_t>(head[i] - '0');
        // Checked after every character, so a long digit run stops at limit + 1 instead of
        // overflowing, and the caller sees a length that no reply within limit can hold.
        if (value > limit)
            return limit + 1;
    }
    return value;
}

// The Content-Length of a whole reply; 0 while its head has not ended.
std::size_t BodyLength(std::string_view reply, std::size_t limit) {
    const std::size_t headEnd = reply.find("\r\n\r\n");
    if (headEnd == std::string_view::npos)
        return 0;
    return ReplyContentLength(reply.substr(0, headEnd), limit);
}

bool ReplyComplete(std::string_view reply, std::size_t limit) {
    const std::size_t length = BodyLength(reply, limit);
    // Example: a head ending at offset 100 with Content-Length 20 needs at least 124 bytes (100 +
    // 4 + 20). A reply without Content-Length, or with 0, never counts as complete, so reading
    // goes on until the server closes.
    return length > 0 && reply.size() >= reply.find("\r\n\r\n") + 4 + length;
}

}  // namespace

std::optional<std::string> PostRequest(std::string_view path, std::string_view body,
                                       const PostTarget& target, std::size_t replyCapacity) {
    char request[kRequestCapacity];
    const int requestLength = std::snprintf(
        request, sizeof request,
        "POST %.*s HTTP/1.1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nUser-Agent: Tamsel's "
        "Browser <0.1>\r\nContent-Length: %zu\r\nConnection: Keep-Alive\r\n\r\n%.*s\r\n",
        static_cast<int>(path.size()), path.data(), body.size(), static_cast<int>(body.size()),
        body.data());
    // snprintf returns the length the text would have had, so a value at or above the buffer size
    // means the request was cut off.
    if (requestLength < 0 || static_cast<std::size_t>(requestLength) >= sizeof request) {
        HttpTrace("%s (%d), ERROR : request too long", kName, __LINE__);
        return std::nullopt;
    }

    TcpConnection connection;
    if (!connection.Connect(target.host, target.port, target.timeout)) {
        HttpTrace("%s (%d), ERROR : SOCKET_ERROR (%d)", kName, __LINE__, connection.error());
        return std::nullopt;
    }
    connection.SetReceiveTimeout(target.timeout);
    if (!connection.SendAll(request, static_cast<std::size_t>(requestLength))) {
        HttpTrace("%s (%d), ERROR : send", kName, __LINE__);
        return std::nullopt;
    }

    HttpTrace("%s (%d), Reading data ... ...", kName, __LINE__);
    std::string reply;
    std::vector<char> piece(kReceivePiece);
    while (true) {
        const long received = connection.Receive(piece.data(), piece.size());
        if (received == 0)
            break;
        if (received < 0) {
            HttpTrace("%s (%d), ERROR : recv, code (%d) ", kName, __LINE__, connection.error());
            return std::nullopt;
        }
        // Checked before appending, so reply never holds more than replyCapacity bytes.
        if (reply.size() + static_cast<std::size_t>(received) > replyCapacity) {
            HttpTrace("%s (%d), 数据缓存空间太小 ", kName, __LINE__);
            return std::nullopt;
        }
        reply.append(piece.data(), static_cast<std::size_t>(received));
        // A server that keeps the connection open is done once the body is complete.
        if (ReplyComplete(reply, replyCapacity))
            break;
    }

    const std::size_t headEnd = reply.find("\r\n\r\n");
    const std::size_t length = BodyLength(reply, replyCapacity);
    // Checked again after the loop because the peer closing also ends it, possibly before the head
    // or the body is whole.
    if (length == 0 || headEnd == std::string::npos || reply.size() - (headEnd + 4) < length) {
        HttpTrace("%s (%d), 收到的数据帧不完整 ", kName, __LINE__);
        return std::nullopt;
    }
    return reply.substr(headEnd + 4, length);
}

}  // namespace lumigrab
