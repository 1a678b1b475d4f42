// Common ground of the sources that make their own frames (the virtual document camera, the
// image-file camera): a producer thread that hands one MJPG frame per period to the attached
// frame slot, the source states, the frame rate, and a frame counter callers can wait on.
//
// Threads: the operations are thread-bound to the facade owner's thread, except
// WaitForFrame and DeliveredFrames, which any thread may call. ProduceFrame runs on the
// producer thread.
#pragma once

#include "camera/VideoBaseClass.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace lumigrab {

// One compressed frame, shared between a source's cache and the hand-over.
struct EncodedFrame {
    std::shared_ptr<const std::vector<unsigned char>> jpeg;
    int width = 0;
    int height = 0;

    bool empty() const { return !jpeg || jpeg->empty(); }
};

class CPacedMjpegSource : public CVideoBaseClass {
public:
    // The rate SetFrameRate(0) returns to; 0 or less stands for kDefaultFramesPerSecond.
    explicit CPacedMjpegSource(int defaultFramesPerSecond);
    ~CPacedMjpegSource() override;

    HRESULT SetupVideo(const std::string& vid, const std::string& pid,
                       const std::string& deviceName, const StillCaptureNotify& notify,
                       bool stillCapture, int index) override;
    void SetFrameSlot(FrameSlot* slot) override;
    bool Run() override;
    bool Stop() override;
    int GetState() override;
    bool ListStreamFormats(std::vector<int>& formats) override;
    void SetFrameRate(int framesPerSecond) override;

    // Frames produced since the source was created (each one offered to the slot).
    std::uint64_t DeliveredFrames() const;
    // Waits until at least `count` frames were produced, at most `bound`; true when they were.
    bool WaitForFrame(std::uint64_t count, std::chrono::milliseconds bound) const;

    static constexpr int kDefaultFramesPerSecond = 15;
    static constexpr int kMaxFramesPerSecond = 60;

protected:
    // Opens what deviceName names; S_OK or a negative status. Called on the owner's thread
    // while the producer thread is not running.
    virtual HRESULT Open(const std::string& deviceName) = 0;
    // The frame with this sequence number (0, 1, ... since Run); empty to skip this period.
    virtual EncodedFrame ProduceFrame(std::uint64_t sequence) = 0;

    int FramesPerSecond() const;
    // Turns a still picture clockwise by the rotation the facade set.
    void TurnByRotation(cv::Mat& picture) const;
    // Ends the producer thread. Every subclass calls it first in its destructor, so the thread
    // never calls into a half-destroyed object.
    void StopProducer();

private:
    void Produce(std::stop_token stop);
    void HandOver(const EncodedFrame& frame);

    const int defaultFramesPerSecond_;
    int state_ = kSourceNotSetUp;
    std::atomic<int> framesPerSecond_;

    std::mutex slotMutex_;  // held while a frame is written into the slot
    FrameSlot* slot_ = nullptr;

    mutable std::mutex counterMutex_;
    mutable std::condition_variable counterChanged_;
    std::uint64_t delivered_ = 0;

    std::mutex sleepMutex_;
    std::condition_variable_any sleep_;
    std::jthread producer_;
};

}  // namespace lumigrab
