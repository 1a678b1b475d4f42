// A camera feed from one of the program's frame sources (the virtual document camera, a
// picture file, a video device): the source runs into a slot of the feed's own, and every frame
// is kept as JPEG. MJPG frames pass unchanged; other formats are compressed once each.
//
// Threads: thread-safe (see ICameraFeed). The source's operations are serialised by the feed.
#pragma once

#include "camera/FrameSourceFactory.h"
#include "camera/frame/FrameSlot.h"
#include "camera/frame/FrameWakeup.h"
#include "camserver/CameraFeed.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace lumigrab {

class SourceFeed : public ICameraFeed {
public:
    ~SourceFeed() override;

    // A running feed on the camera the source text names (the forms of lumigrab-cli --camera);
    // nullptr with the reason in error when it cannot be opened.
    static std::unique_ptr<SourceFeed> Open(std::string_view sourceText, std::string& error,
                                            const FrameSourceFactory& factory = CreateFrameSource);

    FeedFrame WaitForFrame(std::uint64_t after, std::chrono::milliseconds bound) override;
    std::vector<cv::Size> Resolutions() override;
    bool SetResolution(cv::Size size) override;

private:
    explicit SourceFeed(std::unique_ptr<CVideoBaseClass> source);
    void Pump(std::stop_token stop);
    void Keep(std::shared_ptr<const std::vector<unsigned char>> jpeg, cv::Size size);

    std::mutex sourceMutex_;  // serialises the source's operations
    std::unique_ptr<CVideoBaseClass> source_;
    FrameSlot slot_;
    FrameWakeup wakeup_;

    std::mutex frameMutex_;
    std::condition_variable frameArrived_;
    FeedFrame latest_;
    cv::Size latestSize_;

    std::jthread pump_;
};

}  // namespace lumigrab
