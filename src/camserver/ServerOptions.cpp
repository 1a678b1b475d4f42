/*
 * Checks the camserver command line and fills a ServerCommandLine with the options and camera
 * sources. ParseServerCommandLine walks the arguments in one pass, taking each value-bearing
 * option's next argument as its value, then applies the camera default and the camera-count limit.
 * Port values go through ParseNumber, which accepts only a whole decimal text within a range.
 */
#include "camserver/ServerOptions.h"

#include <charconv>

namespace lumigrab {
namespace {

// Nothing unless the whole text is one decimal integer in [lowest, highest]. "8080x" stops early
// and " 80" fails to parse.
std::optional<int> ParseNumber(const std::string& text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

const char* const kServerUsage =
    "usage: lumigrab-camserver [--camera SRC]... [--listen ADDRESS] [--port N]\n"
    "\n"
    "Serves cameras to Lumigrab on other machines (lumigrab --camera http://HOST:PORT/INDEX).\n"
    "\n"
    "  --camera SRC      a camera to serve, as lumigrab-cli takes it: demo (the virtual\n"
    "                    document camera, the default), file:PATH, /dev/videoN,\n"
    "                    VID:PID[:INDEX]. Up to three; the first is camera index 0.\n"
    "  --listen ADDRESS  the address to listen on (default 127.0.0.1, this machine only).\n"
    "                    The protocol has no authentication: anyone who reaches the address\n"
    "                    sees the cameras.\n"
    "  --port N          the port (default 38088; 0 picks a free one)\n"
    "\n"
    "Prints \"serving on ADDRESS:PORT\" once listening; runs until interrupted.\n";

std::optional<ServerCommandLine> ParseServerCommandLine(const std::vector<std::string>& args,
                                                        std::string& error) {
    ServerCommandLine line;
    // Options may come in any order and repeat. --camera appends each time, while --listen and
    // --port keep the last value given.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // --help does not end parsing, so a later bad option still makes the whole line fail.
        if (option == "--help" || option == "-h") {
            line.help = true;
            continue;
        }
        if (option != "--camera" && option != "--listen" && option != "--port") {
            error = "unknown option: " + option;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken as the value even if it looks like an option: "--camera
        // --port" serves a camera named "--port".
        const std::string& value = args[++i];
        if (option == "--camera") {
            line.cameras.push_back(value);
        } else if (option == "--listen") {
            if (value.empty()) {
                error = "--listen needs an address";
                return std::nullopt;
            }
            line.server.listenAddress = value;
        } else {
            const std::optional<int> port = ParseNumber(value, 0, 65535);
            if (!port) {
                error = "--port must be a number from 0 to 65535";
                return std::nullopt;
            }
            line.server.port = *port;
        }
    }
    // The default applies only when no --camera was given, so it never counts against the limit.
    if (line.cameras.empty())
        line.cameras.push_back("demo");
    if (line.cameras.size() > kMaxServedCameras) {
        error = "at most three cameras";
        return std::nullopt;
    }
    return line;
}

}  // namespace lumigrab
