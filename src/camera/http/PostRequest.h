// One JSON request to a camera server: a POST on a connection of its own, the whole reply read
// until the server closes, and the reply's body cut out by its Content-Length.
//
// Reentrant; every failure is traced in the remote source's log.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace lumigrab {

struct PostTarget {
    std::string host;
    int port = 0;
    // A server that stays silent this long fails the request.
    std::chrono::milliseconds timeout{5000};
};

// The reply body, or nullopt when the exchange failed, the reply outgrew replyCapacity bytes,
// or its body is missing or shorter than its Content-Length. The request, body included, must
// fit 2048 bytes.
std::optional<std::string> PostRequest(std::string_view path, std::string_view body,
                                       const PostTarget& target, std::size_t replyCapacity);

}  // namespace lumigrab
