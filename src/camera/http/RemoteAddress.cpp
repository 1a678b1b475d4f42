/*
 * Turns the server address text and the camera index text into typed values, and rejects anything
 * outside the accepted forms rather than guessing.
 */
#include "camera/http/RemoteAddress.h"

#include <charconv>

namespace lumigrab {

std::optional<ServerAddress> ParseServerAddress(std::string_view text, int portWithoutColon) {
    if (text.empty())
        return ServerAddress{kDefaultServerHost, kDefaultServerPort};
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return ServerAddress{std::string(text), portWithoutColon};
    const std::string_view host = text.substr(0, colon);
    const std::string_view digits = text.substr(colon + 1);
    int port = 0;
    // from_chars takes no spaces or plus sign, and the end check rejects trailing text, so
    // "host:80x" gives nullopt. A number too large for int sets an error instead of wrapping.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (host.empty() || digits.empty() || error != std::errc() ||
        end != digits.data() + digits.size() || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return ServerAddress{std::string(host), port};
}

std::optional<int> ParseCameraIndexText(std::string_view text) {
    if (text == "0" || text == "1" || text == "2")
        return text[0] - '0';
    if (text == "10")
        return kSignatureStreamIndex;
    return std::nullopt;
}

}  // namespace lumigrab
