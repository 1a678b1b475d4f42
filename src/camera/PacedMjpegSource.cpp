/*
 * Runs the producer loop shared by the self-made sources. Run starts a stoppable thread that asks
 * the subclass for one encoded frame per period, offers it to the attached slot under a mutex,
 * counts it and wakes WaitForFrame callers. The state goes from not set up to set up through
 * SetupVideo, and between set up and running through Run and Stop. The rate is atomic because the
 * thread reads it every period.
 */
#include "camera/PacedMjpegSource.h"

#include "camera/frame/FrameSlot.h"

#include <opencv2/core.hpp>

#include <algorithm>

namespace lumigrab {

// The default is clamped to 1..60, so the period computed in Produce never divides by zero; for
// example, 0 gives 15 and 90 gives 60.
CPacedMjpegSource::CPacedMjpegSource(int defaultFramesPerSecond)
    : defaultFramesPerSecond_(defaultFramesPerSecond <= 0
                                  ? kDefaultFramesPerSecond
                                  : std::min(defaultFramesPerSecond, kMaxFramesPerSecond)),
      framesPerSecond_(defaultFramesPerSecond_) {}

CPacedMjpegSource::~CPacedMjpegSource() {
    StopProducer();
}

HRESULT CPacedMjpegSource::SetupVideo(const std::string&, const std::string&,
                                      const std::string& deviceName, const StillCaptureNotify&,
                                      bool, int) {
    // A running producer is joined before Open, whose contract requires that the thread is not
    // running; a failed open leaves the source not set up, so Run refuses to start.
    StopProducer();
    const HRESULT result = Open(deviceName);
    state_ = Succeeded(result) ? kSourceSetUp : kSourceNotSetUp;
    return result;
}

void CPacedMjpegSource::SetFrameSlot(FrameSlot* slot) {
    std::lock_guard lock(slotMutex_);
    slot_ = slot;
}

bool CPacedMjpegSource::Run() {
    if (state_ == kSourceNotSetUp)
        return false;
    if (state_ == kSourceRunning)
        return true;
    // Each Run starts the sequence again at 0. The jthread being replaced is never joinable here,
    // because Stop and SetupVideo join the thread before the state leaves running.
    producer_ = std::jthread([this](std::stop_token stop) { Produce(stop); });
    state_ = kSourceRunning;
    return true;
}

bool CPacedMjpegSource::Stop() {
    if (state_ == kSourceNotSetUp)
        return false;
    StopProducer();
    state_ = kSourceSetUp;
    return true;
}

int CPacedMjpegSource::GetState() {
    return state_;
}

bool CPacedMjpegSource::ListStreamFormats(std::vector<int>& formats) {
    formats.assign(1, kStreamMjpg);
    return true;
}

void CPacedMjpegSource::SetFrameRate(int framesPerSecond) {
    framesPerSecond_ = framesPerSecond <= 0 ? defaultFramesPerSecond_
                                            : std::min(framesPerSecond, kMaxFramesPerSecond);
}

int CPacedMjpegSource::FramesPerSecond() const {
    return framesPerSecond_;
}

void CPacedMjpegSource::TurnByRotation(cv::Mat& picture) const {
    // Negative angles are normalised too: -90 becomes 270 and turns the picture counterclockwise.
    // Angles that are not a multiple of 90 leave the picture as it is.
    switch (((rotation() % 360) + 360) % 360) {
        case 90:
            cv::rotate(picture, picture, cv::ROTATE_90_CLOCKWISE);
            break;
        case 180:
            cv::rotate(picture, picture, cv::ROTATE_180);
            break;
        case 270:
            cv::rotate(picture, picture, cv::ROTATE_90_COUNTERCLOCKWISE);
            break;
        default:
            break;
    }
}

std::uint64_t CPacedMjpegSource::DeliveredFrames() const {
    std::lock_guard lock(counterMutex_);
    return delivered_;
}

bool CPacedMjpegSource::WaitForFrame(std::uint64_t count, std::chrono::milliseconds bound) const {
    std::unique_lock lock(counterMutex_);
    return counterChanged_.wait_for(lock, bound, [&] { return delivered_ >= count; });
}

void CPacedMjpegSource::Produce(std::stop_token stop) {
    using Clock = std::chrono::steady_clock;
    auto due = Clock::now();
    for (std::uint64_t sequence = 0; !stop.stop_requested(); ++sequence) {
        const EncodedFrame frame = ProduceFrame(sequence);
        if (!frame.empty())
            HandOver(frame);

        // Pace by deadlines, not by sleeping a period after the work, so encoding time does
        // not lower the rate; after a stall, start again from now instead of catching up.
        due += std::chrono::microseconds(1'000'000 / FramesPerSecond());
        const auto now = Clock::now();
        if (due < now)
            due = now;
        std::unique_lock lock(sleepMutex_);
        // The predicate is always false, so the wait ends only at the deadline or when a stop is
        // requested, which wakes it at once.
        sleep_.wait_until(lock, stop, due, [] { return false; });
    }
}

void CPacedMjpegSource::HandOver(const EncodedFrame& frame) {
    {
        std::lock_guard lock(slotMutex_);
        if (slot_ != nullptr) {
            // Filled only when the consumer took the previous frame; otherwise dropped.
            slot_->Fill(frame.jpeg->data(), static_cast<int32_t>(frame.jpeg->size()), frame.width,
                        frame.height, kSubtypeMJPG);
        }
    }
    {
        std::lock_guard lock(counterMutex_);
        // A frame is counted even when there is no slot or the slot dropped it, so waiters observe
        // production, not consumption.
        ++delivered_;
    }
    counterChanged_.notify_all();
}

void CPacedMjpegSource::StopProducer() {
    // Does nothing when no thread exists, so destructors and SetupVideo may call it in any state.
    if (!producer_.joinable())
        return;
    producer_.request_stop();
    producer_.join();
}

}  // namespace lumigrab
