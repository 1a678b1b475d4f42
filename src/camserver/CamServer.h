// lumigrab-camserver's network side: serves up to three cameras to remote camera clients over
// the camera-server protocol (see the README): a multipart JPEG stream per connection, and the
// JSON requests for resolutions, resolution changes and full pictures.
//
// The protocol has no authentication: whoever reaches the port sees the cameras. The server
// therefore listens on 127.0.0.1 unless told otherwise.
//
// Threads: Start and Stop on the owner's thread; every connection runs on a thread of its own.
#pragma once

#include "camserver/CameraFeed.h"

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumigrab {

struct CamServerOptions {
    std::string listenAddress = "127.0.0.1";
    int port = 38088;      // 0: a free port the system chooses
    int jpegQuality = 92;  // of full pictures (grab image)
};

class CamServer {
public:
    // cameras[i] is camera index i; they must outlive the server.
    CamServer(std::vector<ICameraFeed*> cameras, CamServerOptions options);
    ~CamServer();
    CamServer(const CamServer&) = delete;
    CamServer& operator=(const CamServer&) = delete;

    // Binds and starts accepting; false with the reason in error.
    bool Start(std::string& error);
    // The port listened on (the chosen one for port 0).
    int Port() const { return port_; }
    // Ends every connection and the accepting thread.
    void Stop();

    // True for addresses that only this machine reaches.
    static bool IsLoopback(const std::string& address);

private:
    struct Connection {
        int socket = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void Accept();
    void Serve(Connection& connection);
    void Stream(int socket, ICameraFeed& camera);
    std::string Answer(const std::string& path, const std::string& body);
    ICameraFeed* Camera(int index) const;
    // Joins connections that have ended (accepting thread only).
    void ReapFinished();

    std::vector<ICameraFeed*> cameras_;
    CamServerOptions options_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex connectionsMutex_;
    std::list<Connection> connections_;
};

}  // namespace lumigrab
