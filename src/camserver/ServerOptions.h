// lumigrab-camserver's command line.
#pragma once

#include "camserver/CamServer.h"

#include <optional>
#include <string>
#include <vector>

namespace lumigrab {

struct ServerCommandLine {
    CamServerOptions server;
    std::vector<std::string> cameras;  // camera index i serves cameras[i]
    bool help = false;
};

inline constexpr int kMaxServedCameras = 3;

// nullopt with the reason in error for a command line that cannot be served.
std::optional<ServerCommandLine> ParseServerCommandLine(const std::vector<std::string>& args,
                                                        std::string& error);

extern const char* const kServerUsage;

}  // namespace lumigrab
