// lumigrab-camserver: shares cameras of this machine with Lumigrab on others over the camera
// server protocol. Exit status: 0 after an interruption, 1 when a camera or the address cannot
// be opened, 2 for a usage error.
#include "camserver/CamServer.h"
#include "camserver/ServerOptions.h"
#include "camserver/SourceFeed.h"

#include <csignal>
#include <iostream>

using namespace lumigrab;

int main(int argc, char** argv) {
    std::string error;
    const std::optional<ServerCommandLine> line =
        ParseServerCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!line) {
        std::cerr << "lumigrab-camserver: " << error << "\n" << kServerUsage;
        return 2;
    }
    if (line->help) {
        std::cout << kServerUsage;
        return 0;
    }

    // Interruptions are taken by sigwait below, not by whichever thread they hit.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::vector<std::unique_ptr<SourceFeed>> feeds;
    std::vector<ICameraFeed*> cameras;
    for (const std::string& source : line->cameras) {
        feeds.push_back(SourceFeed::Open(source, error));
        if (!feeds.back()) {
            std::cerr << "lumigrab-camserver: " << error << "\n";
            return 1;
        }
        cameras.push_back(feeds.back().get());
    }
    CamServer server(cameras, line->server);
    if (!server.Start(error)) {
        std::cerr << "lumigrab-camserver: " << error << "\n";
        return 1;
    }
    if (!CamServer::IsLoopback(line->server.listenAddress)) {
        std::cerr << "lumigrab-camserver: warning: listening on " << line->server.listenAddress
                  << ". The camera protocol has no authentication: anyone who can reach this "
                     "address can watch and grab pictures from the cameras.\n";
    }
    std::cout << "serving on " << line->server.listenAddress << ':' << server.Port() << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
