// The remote camera source: a camera served over HTTP by a camera server (our own
// lumigrab-camserver, or any peer that speaks the protocol described in the README).
//
// A device is named by two texts in place of vendor and product ids: the server address
// ("HOST:PORT"; a host name or a dotted address) and the camera index ("0", "1", "2", or "10"
// for the signature stream). Run opens one connection that streams multipart JPEG; each part
// is decoded and handed to the attached slot as decoded BGR. Resolutions and full pictures are
// asked for with small JSON POSTs on connections of their own.
//
// While the source runs and the server cannot be reached (it was never there, or it went
// away), the source keeps trying every kReconnectInterval and shows a frame saying so in the
// preview; the stream returns on its own when the server does. Stop interrupts whatever the
// stream is waiting for and returns at once.
//
// Threads: the operations are thread-bound to the facade owner's thread, except
// IsServerUnreachable, which any thread may call. Frames are produced on the receive thread.
#pragma once

#include "camera/VideoBaseClass.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core/types.hpp>

namespace lumigrab {

class TcpConnection;

class CTcpRemoteData : public CVideoBaseClass {
public:
    CTcpRemoteData();
    ~CTcpRemoteData() override;

    // vid: the address text (empty: 127.0.0.1:38088); pid: the camera index text. Asks the
    // server for the camera's resolutions (not for the signature stream); E_FAIL when the
    // texts are not valid or the server gives no resolution.
    HRESULT SetupVideo(const std::string& vid, const std::string& pid,
                       const std::string& deviceName, const StillCaptureNotify& notify,
                       bool stillCapture, int index) override;
    void SetFrameSlot(FrameSlot* slot) override;
    bool Run() override;
    // Always true; the receive thread has ended when it returns.
    bool Stop() override;

    int CountResolutions() override;
    int CountResolutions(const std::string& vid, const std::string& pid, int index) override;
    int GetResolution(int ordinal, int& width, int& height) override;
    int GetResolution(const std::string& vid, const std::string& pid, int index, int ordinal,
                      int& width, int& height) override;
    // 1 when the server lists at least one resolution for address vid and camera pid.
    int CountDevices(const std::string& vid, const std::string& pid) override;

    // A full picture asked of the server, turned by the rotation; empty on any failure.
    cv::Mat GrabServerImage() override;
    // Sent to the server at once when set up; otherwise kept (and 1 returned) for the next
    // SetupVideo.
    HRESULT SetResolution(int width, int height) override;
    // The server does not say: width and height are left as they are.
    void GetCurrentResolution(int& width, int& height) override;
    int GetState() override;

    // True while the source runs without a stream from the server.
    bool IsServerUnreachable() const { return unreachable_; }

    static constexpr std::chrono::milliseconds kReconnectInterval{1000};
    static constexpr std::chrono::milliseconds kConnectTimeout{3000};

private:
    // The resolutions of a camera, asked of the server unless the cache already holds them.
    bool QueryResolutions(const std::string& address, const std::string& cameraText);
    std::string StoredAddress() const;

    void ReceiveLoop();
    // One connection: connect, request the stream, hand over its parts until it ends or the
    // source stops. True when the stream was opened.
    bool StreamOnce();
    void HandOver(const uint8_t* jpeg, std::size_t length);
    void ShowUnreachable();
    // Sleeps for the interval, or less when Stop comes; false when stopping.
    bool WaitBeforeRetry();

    std::string host_ = "127.0.0.1";
    int port_ = 38088;
    int cameraIndex_ = -1;

    struct ResolutionCache {
        std::string address;
        int cameraIndex = -1;
        std::vector<cv::Size> sizes;
    } cache_;

    int pendingWidth_ = -1;
    int pendingHeight_ = -1;
    bool resolutionPending_ = false;

    std::atomic<int> state_{kSourceSetUp};
    std::atomic<bool> unreachable_{false};
    cv::Size lastFrameSize_{1280, 720};  // receive thread only

    std::mutex slotMutex_;  // held while a frame is written into the slot
    FrameSlot* slot_ = nullptr;

    std::mutex stopMutex_;
    std::condition_variable stopRequested_;
    bool stop_ = false;
    TcpConnection* connection_ = nullptr;  // the stream's connection, for Stop to interrupt
    std::thread receiver_;
};

}  // namespace lumigrab
