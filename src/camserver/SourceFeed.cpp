/*
 * Turns one program frame source into an ICameraFeed that keeps the latest frame as JPEG. Open
 * parses the source text, builds the source, sets it up, wraps it in a feed and runs it. The
 * constructor hands the source the feed's slot and starts the pump thread. Pump copies or
 * compresses each frame and passes it to Keep, which publishes it under frameMutex_ and wakes
 * WaitForFrame callers. Source operations from Resolutions, SetResolution and the destructor are
 * serialised by sourceMutex_.
 */
#include "camserver/SourceFeed.h"

#include "camera/CameraSource.h"
#include "camera/MjpgEncoder.h"
#include "camera/frame/JpegDecoder.h"
#include "camera/frame/Yuy2Conversion.h"

#include <opencv2/core.hpp>

namespace lumigrab {
namespace {

// Quality of frames the server compresses itself (sources that deliver raw pictures).
constexpr int kStreamQuality = 85;
// A camera that lists no sizes reports its first frame's; it may take this long to come.
constexpr std::chrono::seconds kFirstFrameWait{5};

// The slot's frame as a picture, for formats the server must compress.
cv::Mat SlotPicture(const FrameSlot& slot) {
    // YUY2 goes straight to the converter with its byte count. Every other format must hold at
    // least width×height×3 bytes; 640×480 needs 921600. A shorter frame gives an empty picture,
    // which Pump drops.
    const MediaSubtype& subtype = slot.Subtype();
    const std::size_t size = static_cast<std::size_t>(slot.Size());
    if (subtype == kSubtypeYUY2)
        return Yuy2ToBgr(slot.Data(), size, slot.Width(), slot.Height());
    if (size < static_cast<std::size_t>(slot.Width()) * slot.Height() * 3)
        return {};
    // This header wraps the slot's bytes without copying. The clone and the flip below make
    // pictures of their own, which matters because Pump releases the slot right after this
    // returns.
    const cv::Mat rows(slot.Height(), slot.Width(), CV_8UC3, const_cast<uint8_t*>(slot.Data()));
    if (subtype == kSubtypeDecodedBGR)
        return rows.clone();
    if (subtype == kSubtypeRGB24) {
        cv::Mat upright;
        // Only the row order is reversed here; the channels are left as they are.
        cv::flip(rows, upright, 0);
        return upright;
    }
    return {};
}

}  // namespace

std::unique_ptr<SourceFeed> SourceFeed::Open(std::string_view sourceText, std::string& error,
                                             const FrameSourceFactory& factory) {
    const std::optional<CameraSource> parsed = ParseCameraSource(sourceText);
    if (!parsed) {
        error = "not a camera source: " + std::string(sourceText);
        return nullptr;
    }
    std::unique_ptr<CVideoBaseClass> source = factory(parsed->kind);
    if (!source) {
        error = "this kind of camera is not supported: " + std::string(sourceText);
        return nullptr;
    }
    // Compressed frames pass through the server untouched.
    source->SetCompressedStreamMode(1);
    const HRESULT status =
        source->SetupVideo(parsed->vid, parsed->pid, parsed->deviceName, {}, false, parsed->index);
    if (status != S_OK) {
        error = "the camera could not be opened (status " + std::to_string(status) +
                "): " + std::string(sourceText);
        return nullptr;
    }
    // If Run fails, the returned nullptr destroys the feed, and its destructor stops the source
    // and joins the pump thread that the constructor already started.
    std::unique_ptr<SourceFeed> feed(new SourceFeed(std::move(source)));
    if (!feed->source_->Run()) {
        error = "the camera does not start: " + std::string(sourceText);
        return nullptr;
    }
    return feed;
}

SourceFeed::SourceFeed(std::unique_ptr<CVideoBaseClass> source) : source_(std::move(source)) {
    slot_.SetWakeup(&wakeup_);
    source_->SetFrameSlot(&slot_);
    pump_ = std::jthread([this](std::stop_token stop) { Pump(stop); });
}

SourceFeed::~SourceFeed() {
    {
        // The source is stopped and detached from the slot under sourceMutex_, so this cannot
        // overlap a Resolutions or SetResolution call.
        std::lock_guard lock(sourceMutex_);
        source_->Stop();
        source_->SetFrameSlot(nullptr);
    }
    pump_.request_stop();
    // The notify wakes a pump blocked in Wait, so it sees the stop request and returns before
    // join.
    wakeup_.Notify();
    pump_.join();
}

void SourceFeed::Pump(std::stop_token stop) {
    while (true) {
        wakeup_.Wait();
        // The stop request is checked before the slot on each wakeup. A wakeup with an empty slot
        // is ignored.
        if (stop.stop_requested())
            return;
        if (!slot_.IsFull())
            continue;
        const cv::Size size(slot_.Width(), slot_.Height());
        if (slot_.Subtype() == kSubtypeMJPG) {
            // The MJPG bytes are copied into a buffer of their own before Release so the slot can
            // be refilled. For other formats the slot is released before encoding, so the
            // compression time never holds the slot.
            Keep(std::make_shared<const std::vector<unsigned char>>(slot_.Data(),
                                                                    slot_.Data() + slot_.Size()),
                 size);
            slot_.Release();
        } else {
            const cv::Mat picture = SlotPicture(slot_);
            slot_.Release();
            if (!picture.empty())
                Keep(EncodeMjpgFrame(picture, kStreamQuality), size);
        }
    }
}

void SourceFeed::Keep(std::shared_ptr<const std::vector<unsigned char>> jpeg, cv::Size size) {
    // A null or empty result does not advance the sequence, so no waiter is woken for it.
    if (!jpeg || jpeg->empty())
        return;
    {
        std::lock_guard lock(frameMutex_);
        latest_.jpeg = std::move(jpeg);
        ++latest_.sequence;
        latestSize_ = size;
    }
    frameArrived_.notify_all();
}

FeedFrame SourceFeed::WaitForFrame(std::uint64_t after, std::chrono::milliseconds bound) {
    std::unique_lock lock(frameMutex_);
    // Only the newest frame is returned. With after = 4 and frames 5 and 6 both in, the caller
    // gets 6 and never sees 5. A timeout gives a null jpeg with sequence 0.
    if (!frameArrived_.wait_for(lock, bound, [&] { return latest_.sequence > after; }))
        return {};
    return latest_;
}

std::vector<cv::Size> SourceFeed::Resolutions() {
    std::vector<cv::Size> sizes;
    {
        std::lock_guard lock(sourceMutex_);
        const int count = source_->CountResolutions();
        for (int ordinal = 0; ordinal < count; ++ordinal) {
            int width = 0;
            int height = 0;
            // Sizes the source reports with a non-zero status or a non-positive dimension are
            // skipped.
            if (source_->GetResolution(ordinal, width, height) == 0 && width > 0 && height > 0)
                sizes.emplace_back(width, height);
        }
    }
    // Sequences start at 1, so after = 0 takes any frame. The wait of up to five seconds happens
    // outside sourceMutex_. If no frame comes, the list stays empty.
    if (sizes.empty() && WaitForFrame(0, kFirstFrameWait).jpeg) {
        std::lock_guard lock(frameMutex_);
        sizes.push_back(latestSize_);
    }
    return sizes;
}

bool SourceFeed::SetResolution(cv::Size size) {
    std::lock_guard lock(sourceMutex_);
    if (!Succeeded(source_->SetResolution(size.width, size.height)))
        return false;
    // A source that opens itself again for the new size keeps serving.
    return source_->GetState() == kSourceRunning || source_->Run();
}

}  // namespace lumigrab
