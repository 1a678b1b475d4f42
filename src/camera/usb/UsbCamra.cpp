/*
 * Drives one USB video node as a camera source. SetupVideo finds the node by ids, card name or
 * path, opens it and lists its formats. It then picks a size (the nearest area to a requested
 * size, else a stored ordinal) and sets the format and frame rate; later size, format or rate
 * changes rerun it through RepeatSetup. Run starts the capture stream and the snapshot button
 * reader, and Stop ends both. Frames arrive on the capture thread in OnFrame, which shares slot_,
 * the settling count and the still fields with the owner's thread under frameMutex_. Queries made
 * before set-up open the device lazily through EnsureBound or DeviceFormats.
 */
#include "camera/usb/UsbCamra.h"

#include "camera/frame/FrameSlot.h"
#include "camera/frame/FrameTurn.h"
#include "camera/frame/JpegDecoder.h"
#include "camera/frame/Yuy2Conversion.h"
#include "camera/usb/UsbStatus.h"
#include "camera/usb/UsbTrace.h"

#include <linux/videodev2.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <limits>

namespace lumigrab {
namespace {

std::uint32_t ModeFourcc(int compressedMode) {
    return compressedMode != 0 ? V4L2_PIX_FMT_MJPEG : V4L2_PIX_FMT_YUYV;
}

std::uint32_t OtherFourcc(std::uint32_t fourcc) {
    return fourcc == V4L2_PIX_FMT_MJPEG ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_MJPEG;
}

// Computed in long long so that large sizes multiply without int overflow.
long long Area(int width, int height) {
    return static_cast<long long>(width) * height;
}

}  // namespace

CUSBCamra::CUSBCamra(std::shared_ptr<IVideoSystem> system)
    : system_(std::move(system)), button_(std::make_unique<SnapshotButton>(*system_)) {
    StartUsbTrace();
}

CUSBCamra::~CUSBCamra() {
    LUMIGRAB_USB_TRACE("In");
    ReleaseResource();
    LUMIGRAB_USB_TRACE("Out");
}

// The button reader and the stream go before the descriptor they use is closed; the stream's
// destructor stops its thread and unmaps. Requested size, ordinal, mode and frame rate are not
// reset, so they carry over to the next SetupVideo.
void CUSBCamra::ReleaseResource() {
    LUMIGRAB_USB_TRACE("In ReleaseResource");
    button_->Stop();
    stream_.reset();
    if (fd_ >= 0)
        system_->Close(fd_);
    fd_ = -1;
    formats_.clear();
    format_ = {};
    node_ = {};
    state_ = kSourceNotSetUp;
    vid_.clear();
    pid_.clear();
    deviceName_.clear();
    index_ = 0;
    LUMIGRAB_USB_TRACE("Out ReleaseResource");
}

// --- Devices ---

int CUSBCamra::ListDeviceIds(std::vector<std::string>& ids) {
    // Builds ids of the form vid:pid:ordinal, where the ordinal counts ids already pushed for the
    // same vid and pid. Two identical cameras give ":0" and then ":1" in listing order. Nodes
    // without a USB vid get no id.
    ids.clear();
    const std::vector<UsbVideoNode> nodes = ListCaptureNodes(*system_);
    for (const UsbVideoNode& node : nodes) {
        if (node.vid.empty())
            continue;
        int ordinal = 0;
        for (const std::string& id : ids)
            ordinal += id.starts_with(node.vid + ":" + node.pid + ":") ? 1 : 0;
        ids.push_back(node.vid + ":" + node.pid + ":" + std::to_string(ordinal));
    }
    return static_cast<int>(ids.size());
}

int CUSBCamra::ListDeviceNames(std::vector<std::string>& names) {
    names.clear();
    for (const UsbVideoNode& node : ListCaptureNodes(*system_))
        names.push_back(node.card);
    return static_cast<int>(names.size());
}

int CUSBCamra::CountDevices(const std::string& vid, const std::string& pid,
                            const std::string& instance) {
    // Returns -1 when any text is empty, otherwise the number of nodes matching that instance.
    if (vid.empty() || pid.empty() || instance.empty())
        return -1;
    const std::vector<UsbVideoNode> nodes = ListCaptureNodes(*system_);
    return static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [&](const auto& node) {
        return MatchesInstance(node, vid, pid, instance);
    }));
}

int CUSBCamra::CountDevices(const std::string& vid, const std::string& pid) {
    if (vid.empty() || pid.empty())
        return -1;
    const std::vector<UsbVideoNode> nodes = ListCaptureNodes(*system_);
    return static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [&](const auto& node) {
        return node.vid == UpperHex(vid) && node.pid == UpperHex(pid);
    }));
}

int CUSBCamra::CountDevicesByName(const std::string& deviceName) {
    if (deviceName.empty())
        return -1;
    const std::vector<UsbVideoNode> nodes = ListCaptureNodes(*system_);
    return static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [&](const auto& node) {
        // A name matches either the card text or the device path.
        return node.card == deviceName || node.path == deviceName;
    }));
}

bool CUSBCamra::GetDeviceName(const std::string& vid, const std::string& pid, int index,
                              std::string& deviceName) {
    deviceName.clear();
    const std::vector<UsbVideoNode> nodes = ListCaptureNodes(*system_);
    const UsbVideoNode* node = FindByIds(nodes, vid, pid, index);
    if (node == nullptr)
        return false;
    deviceName = node->card;
    return true;
}

// --- Set-up ---

std::vector<FrameFormat> CUSBCamra::ModeSizes(const std::vector<FrameFormat>& formats) const {
    // Returns the sizes in the mode's fourcc, or in the other fourcc when the camera has none in
    // it. For example, MJPEG mode on a YUYV-only camera lists YUYV sizes.
    const std::uint32_t wanted = ModeFourcc(compressedMode_);
    std::vector<FrameFormat> sizes = SizesOf(formats, wanted);
    return sizes.empty() ? SizesOf(formats, OtherFourcc(wanted)) : sizes;
}

int CUSBCamra::ApplyFormat(const FrameFormat& wanted) {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = static_cast<unsigned>(wanted.width);
    format.fmt.pix.height = static_cast<unsigned>(wanted.height);
    format.fmt.pix.pixelformat = wanted.fourcc;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (const int result = system_->Ioctl(fd_, VIDIOC_S_FMT, &format); result < 0)
        return result;
    // The driver's answer is what streams, whatever was asked.
    format_ = {format.fmt.pix.pixelformat, static_cast<int>(format.fmt.pix.width),
               static_cast<int>(format.fmt.pix.height)};
    // format_ is already overwritten here, so after -EINVAL it holds the fourcc the driver chose
    // instead of MJPEG or YUYV.
    if (format_.fourcc != V4L2_PIX_FMT_MJPEG && format_.fourcc != V4L2_PIX_FMT_YUYV)
        return -EINVAL;
    return 0;
}

int CUSBCamra::ApplyFrameRate(int framesPerSecond) {
    // A rate of 0 or below leaves the driver's rate as it is; otherwise a rate of 30 becomes a
    // time per frame of 1/30 s.
    if (framesPerSecond <= 0)
        return 0;
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parameters.parm.capture.timeperframe.numerator = 1;
    parameters.parm.capture.timeperframe.denominator = static_cast<unsigned>(framesPerSecond);
    return system_->Ioctl(fd_, VIDIOC_S_PARM, &parameters);
}

HRESULT CUSBCamra::SetupVideo(const std::string& vid, const std::string& pid,
                              const std::string& deviceName, const StillCaptureNotify& notify,
                              bool stillCapture, int index) {
    LUMIGRAB_USB_TRACE("In SetupVideo");
    // E_POINTER when neither a name nor both ids are given; nothing has been released yet at this
    // point.
    if (deviceName.empty() && (vid.empty() || pid.empty()))
        return E_POINTER;
    // Drops any earlier device, which stops its streaming; even on success, state_ ends at set up,
    // not running.
    ReleaseResource();
    vid_ = vid;
    pid_ = pid;
    deviceName_ = deviceName;
    notify_ = notify;
    stillCapture_ = stillCapture;
    index_ = index;
    bandwidthExhausted_ = false;
    lost_ = false;

    const std::vector<UsbVideoNode> nodes = ListCaptureNodes(*system_);
    const UsbVideoNode* found = nullptr;
    // Ids alone pick the index-th match, a name alone uses FindByName, and ids together with a
    // name match that instance text.
    if (deviceName.empty()) {
        found = FindByIds(nodes, vid, pid, index);
    } else if (vid.empty() || pid.empty()) {
        found = FindByName(nodes, deviceName);
    } else {
        const auto it = std::find_if(nodes.begin(), nodes.end(), [&](const auto& node) {
            return MatchesInstance(node, vid, pid, deviceName);
        });
        found = it != nodes.end() ? &*it : nullptr;
    }
    if (found == nullptr) {
        LUMIGRAB_USB_TRACE("BindFilter Error");
        ReleaseResource();
        return kUsbDeviceNotFound;
    }
    const UsbVideoNode node = *found;
    fd_ = system_->Open(node.path);
    if (fd_ < 0) {
        lastError_ = -fd_;
        LUMIGRAB_USB_TRACE_CODE(("Open Error " + node.path).c_str(), lastError_);
        ReleaseResource();
        // The failed path stays readable after the release.
        node_.path = node.path;
        return ErrnoStatus(lastError_);
    }
    node_ = node;
    vid_ = vid.empty() ? node.vid : vid;
    pid_ = pid.empty() ? node.pid : pid;
    stream_ = std::make_unique<CaptureStream>(*system_, fd_);
    formats_ = ListFrameFormats(*system_, fd_);

    const std::vector<FrameFormat> sizes = ModeSizes(formats_);
    if (sizes.empty()) {
        LUMIGRAB_USB_TRACE("No MJPG or YUYV frame size");
        ReleaseResource();
        return E_FAIL;
    }
    // With no size requested, the stored ordinal is used, or 0 when it is out of range. Otherwise
    // the nearest area wins: for sizes 640x480, 1280x720 and 1920x1080, a request of 1024x768
    // (786432) differs by 479232, 135168 and 1287168, so 1280x720 is chosen. On a tie, the earlier
    // size is kept.
    if (requestedWidth_ < 0 && requestedHeight_ < 0) {
        if (ordinal_ < 0 || ordinal_ >= static_cast<int>(sizes.size()))
            ordinal_ = 0;
    } else {
        const long long wanted = Area(requestedWidth_, requestedHeight_);
        long long best = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const long long difference = std::llabs(Area(sizes[i].width, sizes[i].height) - wanted);
            if (difference < best) {
                best = difference;
                ordinal_ = static_cast<int>(i);
            }
        }
    }
    // The request becomes the listed size, so a later SetResolution with that same size returns at
    // once.
    requestedWidth_ = sizes[ordinal_].width;
    requestedHeight_ = sizes[ordinal_].height;

    // The mode's format at that size; a size offered only in the other format keeps it.
    FrameFormat wanted{ModeFourcc(compressedMode_), requestedWidth_, requestedHeight_};
    // For example, in YUYV mode a 1920x1080 size offered only as MJPEG is set as MJPEG.
    if (std::find(formats_.begin(), formats_.end(), wanted) == formats_.end())
        wanted.fourcc = OtherFourcc(wanted.fourcc);
    LUMIGRAB_USB_TRACE(wanted.fourcc == V4L2_PIX_FMT_MJPEG ? " -->>MJPG" : " -->>YUY2");
    int result = ApplyFormat(wanted);
    if (result == 0)
        result = ApplyFrameRate(frameRate_);
    if (result < 0) {
        lastError_ = -result;
        LUMIGRAB_USB_TRACE_CODE("SetFormat Error", lastError_);
        const std::string path = node_.path;
        ReleaseResource();
        node_.path = path;
        return ErrnoStatus(lastError_);
    }
    {
        std::lock_guard lock(frameMutex_);
        // After an MJPEG start, the first kSettlingFrames frames are dropped. The count is set
        // under frameMutex_ because OnFrame reads it on the capture thread.
        settlingLeft_ = format_.fourcc == V4L2_PIX_FMT_MJPEG ? kSettlingFrames : 0;
    }
    lastError_ = 0;
    state_ = kSourceSetUp;
    LUMIGRAB_USB_TRACE("Out SetupVideo");
    return S_OK;
}

// Does nothing when no device is bound, so the setters only store values for the next SetupVideo.
// The members are copied first because SetupVideo clears them through ReleaseResource while its
// reference arguments would still point at them.
HRESULT CUSBCamra::RepeatSetup() {
    if (fd_ < 0 || state_ == kSourceNotSetUp)
        return S_OK;
    const std::string vid = vid_;
    const std::string pid = pid_;
    // A device chosen by path or card name is found again the same way.
    const std::string name = vid.empty() || pid.empty() ? deviceName_ : std::string();
    const StillCaptureNotify notify = notify_;
    return SetupVideo(name.empty() ? vid : std::string(), name.empty() ? pid : std::string(), name,
                      notify, stillCapture_, index_);
}

HRESULT CUSBCamra::SetResolution(int width, int height) {
    // The same size as the last request, or the size set-up settled on, returns without a
    // re-setup.
    if (width == requestedWidth_ && height == requestedHeight_)
        return S_OK;
    requestedWidth_ = width;
    requestedHeight_ = height;
    return RepeatSetup();
}

void CUSBCamra::GetCurrentResolution(int& width, int& height) {
    // When no size was requested (-1), the result reads as 0.
    width = std::max(0, requestedWidth_);
    height = std::max(0, requestedHeight_);
}

HRESULT CUSBCamra::SelectResolution(int ordinal) {
    // Selecting by ordinal clears the requested size, because SetupVideo prefers a requested size
    // over the ordinal.
    if (ordinal == ordinal_ && requestedWidth_ < 0 && requestedHeight_ < 0)
        return S_OK;
    ordinal_ = ordinal;
    requestedWidth_ = -1;
    requestedHeight_ = -1;
    return RepeatSetup();
}

HRESULT CUSBCamra::SetStreamFormat(const FrameFormat& format, int framesPerSecond) {
    // Mode, rate and size are stored together, so one re-setup applies all three.
    compressedMode_ = format.fourcc == V4L2_PIX_FMT_MJPEG ? 1 : 0;
    frameRate_ = framesPerSecond;
    requestedWidth_ = format.width;
    requestedHeight_ = format.height;
    return RepeatSetup();
}

void CUSBCamra::SetCompressedStreamMode(int mode) {
    // Only stored; it takes effect at the next SetupVideo or re-setup.
    compressedMode_ = mode != 0 ? 1 : 0;
}

void CUSBCamra::SetFrameRate(int framesPerSecond) {
    frameRate_ = framesPerSecond;
}

int CUSBCamra::GetState() {
    return state_;
}

// --- Streaming ---

void CUSBCamra::SetFrameSlot(FrameSlot* slot) {
    std::lock_guard lock(frameMutex_);
    slot_ = slot;
}

// Tries to start the stream. On -ENOSPC it first switches a YUYV stream to MJPEG at the same size,
// if the camera lists that format. If that also gets -ENOSPC, it falls back to the last rate
// ListFrameRates gives. Any other result, including success, is returned at once.
int CUSBCamra::StartStreaming() {
    {
        std::lock_guard lock(frameMutex_);
        settlingLeft_ = format_.fourcc == V4L2_PIX_FMT_MJPEG ? kSettlingFrames : 0;
    }
    const auto start = [this] {
        return stream_->Start(
            [this](const std::uint8_t* data, std::size_t length) { OnFrame(data, length); },
            [this](int error) { OnLoss(error); });
    };
    int result = start();
    if (result != -ENOSPC)
        return result;
    // The USB bus has no bandwidth left for this stream (another camera holds it). The
    // compressed format needs far less; a lower frame rate needs less of either.
    LUMIGRAB_USB_TRACE("No USB bandwidth for the stream, trying a lighter one");
    const FrameFormat compressed{V4L2_PIX_FMT_MJPEG, format_.width, format_.height};
    if (format_.fourcc == V4L2_PIX_FMT_YUYV &&
        std::find(formats_.begin(), formats_.end(), compressed) != formats_.end() &&
        ApplyFormat(compressed) == 0 && ApplyFrameRate(frameRate_) == 0) {
        {
            std::lock_guard lock(frameMutex_);
            settlingLeft_ = kSettlingFrames;
        }
        result = start();
        if (result != -ENOSPC)
            return result;
    }
    const std::vector<int> rates = ListFrameRates(*system_, fd_, format_);
    // With no rates listed or a refused rate, the last -ENOSPC is returned.
    if (!rates.empty() && ApplyFrameRate(rates.back()) == 0)
        result = start();
    return result;
}

bool CUSBCamra::Run() {
    if (state_ == kSourceNotSetUp)
        return false;
    // Already running: returns true without restarting.
    if (state_ == kSourceRunning)
        return true;
    bandwidthExhausted_ = false;
    const int result = StartStreaming();
    if (result < 0) {
        lastError_ = -result;
        bandwidthExhausted_ = result == -ENOSPC;
        LUMIGRAB_USB_TRACE_CODE("Run Error", ErrnoStatus(lastError_));
        return false;
    }
    // A failed button start is ignored, so the camera streams without a button.
    button_->Start(FindSnapshotButtonNode(*system_, node_), [this] { OnButton(); });
    state_ = kSourceRunning;
    LUMIGRAB_USB_TRACE("Run Ok");
    return true;
}

bool CUSBCamra::Stop() {
    // False only before set-up; otherwise the button reader and the stream stop and the source
    // stays set up.
    if (state_ == kSourceNotSetUp)
        return false;
    button_->Stop();
    stream_->Stop();
    state_ = kSourceSetUp;
    return true;
}

// Runs on the capture thread under frameMutex_, so SetFrameSlot and TakeStillFrame never see a
// half-handled frame.
void CUSBCamra::OnFrame(const std::uint8_t* data, std::size_t length) {
    std::lock_guard lock(frameMutex_);
    if (settlingLeft_ > 0) {
        --settlingLeft_;
        return;
    }
    // At two bytes per pixel, a 640x480 YUYV frame must be exactly 614400 bytes.
    const bool yuy2 = format_.fourcc == V4L2_PIX_FMT_YUYV;
    // A YUYV frame of another length than its size says is damaged or from a confused driver.
    if (yuy2 && length != static_cast<std::size_t>(Area(format_.width, format_.height)) * 2)
        return;
    // A waiting still request takes this frame's bytes whether or not the slot accepts the frame.
    if (stillPending_) {
        stillBytes_.assign(data, data + length);
        stillPending_ = false;
        stillTaken_.notify_all();
    }
    // The frame is written only when the slot is writable and its length fits Fill's 32-bit
    // length.
    if (slot_ != nullptr && slot_->IsWritable() &&
        length <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        slot_->Fill(data, static_cast<std::int32_t>(length), format_.width, format_.height,
                    yuy2 ? kSubtypeYUY2 : kSubtypeMJPG);
    }
}

void CUSBCamra::OnLoss(int error) {
    LUMIGRAB_USB_TRACE_CODE("Device lost", ErrnoStatus(error));
    // lost_ is set before the lock is taken; the waiter's predicate reads it once woken.
    lost_ = true;
    std::lock_guard lock(frameMutex_);
    // A still picture waited for will not come.
    stillTaken_.notify_all();
}

void CUSBCamra::OnButton() {
    {
        std::lock_guard lock(frameMutex_);
        // A press while a still picture is being taken is dropped rather than starting another.
        if (stillPending_)
            return;
    }
    LUMIGRAB_USB_TRACE("Snapshot button");
    if (notify_)
        notify_();
}

bool CUSBCamra::PollDeviceEvent(long& event) {
    if (state_ == kSourceNotSetUp)
        return false;
    // Reports 1 once per loss, because the exchange clears the flag.
    event = lost_.exchange(false) ? 1 : 0;
    return true;
}

// --- Still pictures ---

FrameFormat CUSBCamra::StillFormat() const {
    // Without still capture, the result is the streaming format. With it, the result is the
    // largest-area format, and MJPEG wins a tie. Streaming YUYV 640x480 with both YUYV and MJPEG
    // 1920x1080 listed gives MJPEG 1920x1080.
    if (!stillCapture_)
        return format_;
    FrameFormat largest = format_;
    for (const FrameFormat& format : formats_) {
        if (Area(format.width, format.height) > Area(largest.width, largest.height) ||
            (Area(format.width, format.height) == Area(largest.width, largest.height) &&
             format.fourcc == V4L2_PIX_FMT_MJPEG && largest.fourcc != V4L2_PIX_FMT_MJPEG)) {
            largest = format;
        }
    }
    return largest;
}

// Arms stillPending_ for OnFrame and waits up to kStillTimeoutMilliseconds; the result is empty on
// time-out or device loss. stillPending_ is cleared on every path, so later frames are not copied.
std::vector<std::uint8_t> CUSBCamra::TakeStillFrame() {
    std::unique_lock lock(frameMutex_);
    stillBytes_.clear();
    stillPending_ = true;
    const bool taken =
        stillTaken_.wait_for(lock, std::chrono::milliseconds(kStillTimeoutMilliseconds),
                             [this] { return !stillPending_ || lost_; });
    stillPending_ = false;
    if (!taken || lost_) {
        LUMIGRAB_USB_TRACE("Time Out");
        return {};
    }
    return std::move(stillBytes_);
}

// A running stream already in the still format gives its next frame directly. Otherwise the stream
// is stopped and the still format set; a stream then runs just for one frame. Afterwards the
// streaming format is restored and, if the stream was running, restarted.
cv::Mat CUSBCamra::CaptureStill() {
    if (state_ == kSourceNotSetUp || fd_ < 0)
        return {};
    const bool wasRunning = state_ == kSourceRunning;
    const FrameFormat streaming = format_;
    const FrameFormat still = StillFormat();
    const bool switchFormat = !(still == streaming);
    if (wasRunning && switchFormat)
        stream_->Stop();
    // When the still format is refused, the streaming format and the stream are restored and an
    // empty picture is returned.
    if (switchFormat && ApplyFormat(still) < 0) {
        ApplyFormat(streaming);
        if (wasRunning)
            StartStreaming();
        return {};
    }
    const bool streamHere = !wasRunning || switchFormat;
    std::vector<std::uint8_t> bytes;
    if (!streamHere || StartStreaming() == 0)
        bytes = TakeStillFrame();
    // Read before the format is restored, so decoding follows the format the bytes came in.
    const FrameFormat taken = format_;
    if (streamHere)
        stream_->Stop();
    if (switchFormat)
        ApplyFormat(streaming);
    if (wasRunning && streamHere)
        StartStreaming();

    if (bytes.empty())
        return {};
    cv::Mat picture = taken.fourcc == V4L2_PIX_FMT_MJPEG
                          ? DecodeJpegFrame(bytes.data(), bytes.size())
                          : Yuy2ToBgr(bytes.data(), bytes.size(), taken.width, taken.height);
    // A grayscale decode is widened to BGR before the rotation is applied.
    if (picture.channels() == 1)
        cv::cvtColor(picture, picture, cv::COLOR_GRAY2BGR);
    return picture.empty() ? picture : TurnClockwise(picture, rotation());
}

// --- Resolutions and formats ---

bool CUSBCamra::EnsureBound() {
    // Opens the device from the stored ids when nothing is bound, for queries made before set-up;
    // state_ stays as it is.
    if (fd_ >= 0)
        return true;
    if (vid_.empty() || pid_.empty())
        return false;
    const std::vector<UsbVideoNode> nodes = ListCaptureNodes(*system_);
    const UsbVideoNode* node = FindByIds(nodes, vid_, pid_, index_);
    if (node == nullptr)
        return false;
    const int fd = system_->Open(node->path);
    if (fd < 0) {
        lastError_ = -fd;
        return false;
    }
    fd_ = fd;
    node_ = *node;
    stream_ = std::make_unique<CaptureStream>(*system_, fd_);
    formats_ = ListFrameFormats(*system_, fd_);
    return true;
}

bool CUSBCamra::DeviceFormats(const std::string& vid, const std::string& pid, int index,
                              std::vector<FrameFormat>& formats) {
    // The bound device answers from its cached formats without being opened again.
    if (fd_ >= 0 && UpperHex(vid) == node_.vid && UpperHex(pid) == node_.pid && index == index_) {
        formats = formats_;
        return true;
    }
    const std::vector<UsbVideoNode> nodes = ListCaptureNodes(*system_);
    const UsbVideoNode* node = FindByIds(nodes, vid, pid, index);
    if (node == nullptr)
        return false;
    const int fd = system_->Open(node->path);
    if (fd < 0)
        return false;
    formats = ListFrameFormats(*system_, fd);
    // A source with nothing bound yet keeps the device for the property queries that follow.
    if (fd_ < 0 && vid_.empty() && state_ == kSourceNotSetUp) {
        fd_ = fd;
        node_ = *node;
        vid_ = vid;
        pid_ = pid;
        index_ = index;
        formats_ = formats;
        stream_ = std::make_unique<CaptureStream>(*system_, fd_);
        return true;
    }
    system_->Close(fd);
    return true;
}

int CUSBCamra::CountResolutions() {
    if (!EnsureBound())
        return kUsbQueryNoDevice;
    return static_cast<int>(ModeSizes(formats_).size());
}

int CUSBCamra::CountResolutions(const std::string& vid, const std::string& pid, int index) {
    std::vector<FrameFormat> formats;
    if (!DeviceFormats(vid, pid, index, formats))
        return 0;
    return static_cast<int>(ModeSizes(formats).size());
}

namespace {

// Lists the YUYV code before the MJPG code. Always returns true, with an empty list when neither
// format is offered.
bool FormatCodes(const std::vector<FrameFormat>& formats, std::vector<int>& codes) {
    codes.clear();
    const auto has = [&](std::uint32_t fourcc) {
        return std::any_of(formats.begin(), formats.end(),
                           [&](const FrameFormat& format) { return format.fourcc == fourcc; });
    };
    if (has(V4L2_PIX_FMT_YUYV))
        codes.push_back(kStreamYuy2);
    if (has(V4L2_PIX_FMT_MJPEG))
        codes.push_back(kStreamMjpg);
    return true;
}

// Returns -4 when there are no sizes and -5 for an ordinal out of range.
int SizeAt(const std::vector<FrameFormat>& sizes, int ordinal, int& width, int& height) {
    if (sizes.empty())
        return -4;
    if (ordinal < 0 || ordinal >= static_cast<int>(sizes.size()))
        return -5;
    width = sizes[ordinal].width;
    height = sizes[ordinal].height;
    return 0;
}

}  // namespace

bool CUSBCamra::ListStreamFormats(std::vector<int>& formats) {
    if (!EnsureBound())
        return false;
    return FormatCodes(formats_, formats);
}

bool CUSBCamra::ListStreamFormats(const std::string& vid, const std::string& pid, int index,
                                  std::vector<int>& formats) {
    std::vector<FrameFormat> found;
    if (!DeviceFormats(vid, pid, index, found))
        return false;
    return FormatCodes(found, formats);
}

int CUSBCamra::GetResolution(int ordinal, int& width, int& height) {
    if (!EnsureBound())
        return kUsbQueryNoDevice;
    return SizeAt(ModeSizes(formats_), ordinal, width, height);
}

int CUSBCamra::GetResolution(const std::string& vid, const std::string& pid, int index, int ordinal,
                             int& width, int& height) {
    std::vector<FrameFormat> formats;
    if (!DeviceFormats(vid, pid, index, formats))
        return kUsbQueryNoDevice;
    return SizeAt(ModeSizes(formats), ordinal, width, height);
}

std::vector<FrameFormat> CUSBCamra::OfferedFormats() {
    return EnsureBound() ? formats_ : std::vector<FrameFormat>{};
}

std::vector<int> CUSBCamra::OfferedFrameRates(const FrameFormat& format) {
    return EnsureBound() ? ListFrameRates(*system_, fd_, format) : std::vector<int>{};
}

// --- Properties ---

HRESULT CUSBCamra::ReadRange(PropertyFamily family, long property, PropertyRange& range) {
    // E_POINTER when no ids are stored; the no-device code when ids are stored but the device is
    // not found.
    if (!EnsureBound())
        return vid_.empty() ? E_POINTER : kUsbQueryNoDevice;
    const std::optional<ControlBinding> binding = BindingFor(family, property);
    return binding ? ReadPropertyRange(*system_, fd_, *binding, range) : E_FAIL;
}

HRESULT CUSBCamra::ReadValue(PropertyFamily family, long property, long& value, long& flags) {
    if (!EnsureBound())
        return vid_.empty() ? E_POINTER : kUsbQueryNoDevice;
    const std::optional<ControlBinding> binding = BindingFor(family, property);
    return binding ? ReadProperty(*system_, fd_, *binding, value, flags) : E_FAIL;
}

HRESULT CUSBCamra::WriteValue(PropertyFamily family, long property, long& value) {
    if (!EnsureBound())
        return vid_.empty() ? E_POINTER : kUsbQueryNoDevice;
    const std::optional<ControlBinding> binding = BindingFor(family, property);
    return binding ? WritePropertySnapped(*system_, fd_, *binding, value) : E_FAIL;
}

HRESULT CUSBCamra::SetImageProperty(long property, long& value) {
    return WriteValue(PropertyFamily::Image, property, value);
}

HRESULT CUSBCamra::GetImageProperty(long property, long& value, long& flags) {
    return ReadValue(PropertyFamily::Image, property, value, flags);
}

HRESULT CUSBCamra::GetImagePropertyRange(long property, PropertyRange& range) {
    return ReadRange(PropertyFamily::Image, property, range);
}

// value is passed as a copy here, so any change WriteValue makes to it does not reach the caller,
// unlike in SetImageProperty.
HRESULT CUSBCamra::SetCameraProperty(long property, long value) {
    return WriteValue(PropertyFamily::Camera, property, value);
}

HRESULT CUSBCamra::GetCameraProperty(long property, long& value, long& flags) {
    return ReadValue(PropertyFamily::Camera, property, value, flags);
}

HRESULT CUSBCamra::GetCameraPropertyRange(long property, PropertyRange& range) {
    return ReadRange(PropertyFamily::Camera, property, range);
}

}  // namespace lumigrab
