// The two texts that name a camera of a camera server: the address ("HOST:PORT", "HOST" or
// empty) and the camera index ("0", "1", "2", or "10" for the signature stream).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumigrab {

inline constexpr const char* kDefaultServerHost = "127.0.0.1";
inline constexpr int kDefaultServerPort = 38088;
// The camera index that selects the signature stream instead of a camera.
inline constexpr int kSignatureStreamIndex = 10;

struct ServerAddress {
    std::string host;
    int port = kDefaultServerPort;

    bool operator==(const ServerAddress&) const = default;
};

// An empty text names 127.0.0.1:38088. Otherwise the text before the first ':' is the host and
// the decimal number after it the port; without ':' the port is portWithoutColon. nullopt for
// a port that is not a number from 1 to 65535 or an empty host.
std::optional<ServerAddress> ParseServerAddress(std::string_view text, int portWithoutColon);

// 0, 1, 2 or kSignatureStreamIndex for the exact texts "0", "1", "2", "10"; nullopt otherwise.
std::optional<int> ParseCameraIndexText(std::string_view text);

}  // namespace lumigrab
