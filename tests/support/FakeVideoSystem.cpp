/*
 * Simulates the kernel's video and input devices for tests. A list of cameras and a map from each
 * descriptor to its camera and node kind answer open, ioctl, read, mmap and poll. The same state
 * answers the sysfs folders, attributes and links that describe each camera. Tests drive it with
 * AddCamera, Unplug, Replug, PressSnapshotButton and LimitFrames; state is read and changed under
 * one mutex. Ioctl, Unplug, PressSnapshotButton and LimitFrames wake the condition variable that
 * Poll waits on. A capture descriptor follows the V4L2 order: format and rate, REQBUFS, QUERYBUF,
 * Map, QBUF, STREAMON, then DQBUF. Plug changes reach a monitor opened by OpenDeviceMonitor
 * through a queue and an eventfd.
 */
#include "FakeVideoSystem.h"

#include "camera/MjpgEncoder.h"

#include <opencv2/imgproc.hpp>

#include <linux/input.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <tuple>

namespace lumigrab::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kVideoClass = "/sys/class/video4linux";
constexpr const char* kInputClass = "/sys/class/input";

// Zeroes the whole field, then copies at most size - 1 bytes, so the text ends in a zero byte and
// a longer text is cut.
void CopyText(std::uint8_t* out, std::size_t size, const std::string& text) {
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), std::min(size - 1, text.size()));
}

}  // namespace

// Controls a camera gets when its spec lists none.
std::vector<FakeControl> DefaultControls() {
    return {
        {V4L2_CID_BRIGHTNESS, -64, 64, 1, 0, 0},
        {V4L2_CID_CONTRAST, 0, 64, 1, 32, 32},
        {V4L2_CID_SATURATION, 0, 128, 1, 64, 64},
        {V4L2_CID_HUE, -40, 40, 1, 0, 0},
        {V4L2_CID_SHARPNESS, 0, 6, 1, 3, 3},
        {V4L2_CID_GAMMA, 72, 500, 1, 100, 100},
        {V4L2_CID_AUTO_WHITE_BALANCE, 0, 1, 1, 1, 1},
        {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 2800, 6500, 10, 4600, 4600},
        {V4L2_CID_BACKLIGHT_COMPENSATION, 0, 2, 1, 1, 1},
        {V4L2_CID_GAIN, 0, 100, 1, 0, 0},
        {V4L2_CID_EXPOSURE_AUTO, 0, 3, 1, 3, 3, true},
        {V4L2_CID_EXPOSURE_ABSOLUTE, 3, 2047, 1, 156, 156},
        {V4L2_CID_FOCUS_AUTO, 0, 1, 1, 1, 1},
        {V4L2_CID_FOCUS_ABSOLUTE, 0, 1023, 1, 68, 68},
    };
}

struct FakeVideoSystem::Camera {
    FakeCameraSpec spec;
    int videoNumber = 0;  // capture node; the metadata node is the next number
    int eventNumber = 0;
    bool plugged = true;
    FrameFormat format;
    int frameRate = 30;
    bool streaming = false;
    int streamOwner = -1;  // fd that streams
    // The earliest time DQBUF may hand out the next frame.
    Clock::time_point nextFrame;
    // DQBUF calls left that hand out a buffer with no bytes; set from the spec at each STREAMON.
    int zeroLengthLeft = 0;
    // Memory handed out by Map; emptied by REQBUFS, by closing the owning descriptor and by
    // Replug.
    std::vector<std::vector<std::uint8_t>> buffers;
    // Which frame each buffer holds: a buffer is written only when it holds another, as the
    // camera's own transfer costs the capture thread nothing.
    std::vector<const std::vector<std::uint8_t>*> holds;
    // Buffer indices queued by QBUF, handed out first in, first out by DQBUF.
    std::deque<unsigned> queued;
    // Frame bytes per format, made once.
    std::map<std::tuple<std::uint32_t, int, int>, std::vector<std::uint8_t>> frames;
    // Frames handed out with bytes since the camera was added; zero-length frames are not counted,
    // and nothing resets it.
    int served = 0;
    // A negative limit means no limit; otherwise frames stop once served reaches it.
    int frameLimit = -1;

    bool HasFrameToServe() const { return frameLimit < 0 || served < frameLimit; }
    // Input events queued by PressSnapshotButton until Read takes them.
    std::deque<input_event> buttonEvents;

    // With port "1-2", the USB folder is /sys/devices/usb1/1-2 and the interface folder is
    // /sys/devices/usb1/1-2/1-2:1.0.
    std::string UsbFolder() const { return "/sys/devices/usb1/" + spec.port; }
    std::string InterfaceFolder() const { return UsbFolder() + "/" + spec.port + ":1.0"; }

    // Linear search of the spec's controls; returns nullptr when none has the id.
    FakeControl* Control(std::uint32_t id) {
        for (FakeControl& control : spec.controls) {
            if (control.id == id)
                return &control;
        }
        return nullptr;
    }

    // Builds each format's bytes once and keeps them in frames. Map entries do not move, so the
    // returned reference and the pointers in holds stay valid while the camera lives. MJPEG is
    // encoded at quality 85; any other format is laid out at two bytes a pixel, luma then neutral
    // chroma.
    const std::vector<std::uint8_t>& Frame() {
        const auto key = std::make_tuple(format.fourcc, format.width, format.height);
        auto it = frames.find(key);
        if (it != frames.end())
            return it->second;
        cv::Mat picture = TestPicture(format.width, format.height);
        if (!spec.picture.empty())
            cv::resize(spec.picture, picture, picture.size(), 0, 0, cv::INTER_AREA);
        std::vector<std::uint8_t> bytes;
        if (format.fourcc == V4L2_PIX_FMT_MJPEG) {
            bytes = *EncodeMjpgFrame(picture, 85);
        } else {
            // Grey and white only: Y from the picture, neutral chroma.
            bytes.resize(static_cast<std::size_t>(format.width) * format.height * 2);
            for (int y = 0; y < format.height; ++y) {
                const std::uint8_t* row = picture.ptr<std::uint8_t>(y);
                for (int x = 0; x < format.width; ++x) {
                    // Maps 0 to 255 onto 16 to 235: white 255 gives 16 + 219 = 235, and the grey
                    // 96 gives 16 + 82 = 98. Only the first channel is read; the test picture's
                    // channels are equal.
                    const int luma = 16 + row[3 * x] * 219 / 255;
                    bytes[2 * (static_cast<std::size_t>(y) * format.width + x)] =
                        static_cast<std::uint8_t>(luma);
                    bytes[2 * (static_cast<std::size_t>(y) * format.width + x) + 1] = 128;
                }
            }
        }
        return frames.emplace(key, std::move(bytes)).first->second;
    }
};

// Holds an index into cameras_ and which of that camera's nodes the descriptor opened.
struct FakeVideoSystem::Handle {
    int camera = -1;
    enum class Kind { Capture, Metadata, Button } kind = Kind::Capture;
};

FakeVideoSystem::FakeVideoSystem() = default;

FakeVideoSystem::~FakeVideoSystem() {
    if (monitorFd_ >= 0)
        ::close(monitorFd_);
}

// Grey 96 with the top-left quarter white: at 640x480 the white block covers columns 0 to 319 and
// rows 0 to 239.
cv::Mat FakeVideoSystem::TestPicture(int width, int height) {
    cv::Mat picture(height, width, CV_8UC3, cv::Scalar(96, 96, 96));
    picture(cv::Rect(0, 0, width / 2, height / 2)).setTo(cv::Scalar(255, 255, 255));
    return picture;
}

int FakeVideoSystem::AddCamera(FakeCameraSpec spec) {
    std::lock_guard lock(mutex_);
    auto camera = std::make_unique<Camera>();
    if (spec.controls.empty())
        spec.controls = DefaultControls();
    // Camera n gets capture node 2n, metadata node 2n + 1 and input event n + 3. The second camera
    // added therefore gets video2, video3 and event4.
    camera->videoNumber = static_cast<int>(cameras_.size()) * 2;
    camera->eventNumber = static_cast<int>(cameras_.size()) + 3;
    // A spec without formats or rates starts at a default-constructed format and 30 frames a
    // second.
    camera->format = spec.formats.empty() ? FrameFormat{} : spec.formats.front();
    camera->frameRate = spec.frameRates.empty() ? 30 : spec.frameRates.front();
    camera->spec = std::move(spec);
    cameras_.push_back(std::move(camera));
    const int id = static_cast<int>(cameras_.size()) - 1;
    // The add is reported under the capture node only.
    ReportChange("add", "/dev/video" + std::to_string(cameras_[id]->videoNumber));
    return id;
}

// Ioctl and Read on the camera's open descriptors now fail with ENODEV, Poll reports POLLERR and
// POLLHUP, and Open no longer finds its nodes. Buffers and stream ownership are kept until Replug.
void FakeVideoSystem::Unplug(int camera) {
    std::lock_guard lock(mutex_);
    Camera& c = *cameras_.at(camera);
    c.plugged = false;
    c.streaming = false;
    ReportChange("remove", "/dev/video" + std::to_string(c.videoNumber));
    changed_.notify_all();
}

void FakeVideoSystem::Replug(int camera) {
    std::lock_guard lock(mutex_);
    Camera& c = *cameras_.at(camera);
    c.plugged = true;
    // Buffers, queue and ownership from before the unplug are dropped, so the new attachment
    // starts with no REQBUFS done.
    c.buffers.clear();
    c.queued.clear();
    c.streamOwner = -1;
    // Descriptors of the old attachment stay dead, as the kernel's do.
    for (auto it = handles_.begin(); it != handles_.end();) {
        it = it->second.camera == camera ? handles_.erase(it) : std::next(it);
    }
    ReportChange("add", "/dev/video" + std::to_string(c.videoNumber));
}

void FakeVideoSystem::PressSnapshotButton(int camera) {
    std::lock_guard lock(mutex_);
    Camera& c = *cameras_.at(camera);
    input_event press{};
    press.type = EV_KEY;
    press.code = KEY_CAMERA;
    press.value = 1;
    input_event release = press;
    release.value = 0;
    input_event sync{};
    sync.type = EV_SYN;
    // Queues press, sync, release, sync: four events that a Read on the button descriptor hands
    // out in that order.
    c.buttonEvents.insert(c.buttonEvents.end(), {press, sync, release, sync});
    changed_.notify_all();
}

// The limit counts against served, which is never reset. With 10 frames served, a limit of 12 lets
// two more frames out, and DQBUF then returns EAGAIN.
void FakeVideoSystem::LimitFrames(int camera, int frames) {
    std::lock_guard lock(mutex_);
    cameras_.at(camera)->frameLimit = frames;
    changed_.notify_all();
}

// A value of zero or less turns off the bandwidth check in STREAMON.
void FakeVideoSystem::SetBusBandwidth(double bytesPerSecond) {
    std::lock_guard lock(mutex_);
    busBandwidth_ = bytesPerSecond;
}

// Returns -1 for an id the camera does not have.
int FakeVideoSystem::ControlValue(int camera, std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    const FakeControl* control = cameras_.at(camera)->Control(id);
    return control != nullptr ? control->value : -1;
}

FrameFormat FakeVideoSystem::CurrentFormat(int camera) const {
    std::lock_guard lock(mutex_);
    return cameras_.at(camera)->format;
}

int FakeVideoSystem::CurrentFrameRate(int camera) const {
    std::lock_guard lock(mutex_);
    return cameras_.at(camera)->frameRate;
}

bool FakeVideoSystem::IsStreaming(int camera) const {
    std::lock_guard lock(mutex_);
    return cameras_.at(camera)->streaming;
}

int FakeVideoSystem::FramesServed(int camera) const {
    std::lock_guard lock(mutex_);
    return cameras_.at(camera)->served;
}

// Counts descriptors of every kind on the camera: capture, metadata and button alike.
int FakeVideoSystem::OpenCount(int camera) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(handles_.begin(), handles_.end(), [&](const auto& h) {
        return h.second.camera == camera;
    }));
}

std::string FakeVideoSystem::CaptureNode(int camera) const {
    std::lock_guard lock(mutex_);
    return "/dev/video" + std::to_string(cameras_.at(camera)->videoNumber);
}

double FakeVideoSystem::StreamBandwidth(const Camera& camera) const {
    // Isochronous bandwidth as UVC reserves it: raw frames take all their bytes, compressed
    // ones about a tenth.
    const double frameBytes = static_cast<double>(camera.format.width) * camera.format.height *
                              (camera.format.fourcc == V4L2_PIX_FMT_YUYV ? 2.0 : 0.2);
    // A 640x480 YUYV stream at 30 frames needs 640 * 480 * 2 * 30 = 18,432,000 bytes a second. Any
    // other format counts 0.2 bytes a pixel: 1,843,200 at the same size and rate.
    return frameBytes * camera.frameRate;
}

// Called with mutex_ held. Changes made while no monitor is open are not queued. Each queued
// change adds one to the eventfd counter, so the monitor descriptor becomes readable.
void FakeVideoSystem::ReportChange(const std::string& action, const std::string& node) {
    if (monitorFd_ < 0)
        return;
    changes_.push_back({action, node});
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(monitorFd_, &one, sizeof one);
}

// Checks each plugged camera's capture node, its metadata node (capture + 1) and, when it has a
// snapshot button, its input event node. Errors come back as negative errno values. A spec's
// openError refuses the video nodes but not the button. Descriptors count up from nextFd_ and are
// never reused.
int FakeVideoSystem::Open(const std::string& path) {
    std::lock_guard lock(mutex_);
    for (std::size_t id = 0; id < cameras_.size(); ++id) {
        Camera& camera = *cameras_[id];
        if (!camera.plugged)
            continue;
        Handle handle{static_cast<int>(id)};
        if (path == "/dev/video" + std::to_string(camera.videoNumber)) {
            handle.kind = Handle::Kind::Capture;
        } else if (path == "/dev/video" + std::to_string(camera.videoNumber + 1)) {
            handle.kind = Handle::Kind::Metadata;
        } else if (camera.spec.snapshotButton &&
                   path == "/dev/input/event" + std::to_string(camera.eventNumber)) {
            handle.kind = Handle::Kind::Button;
        } else {
            continue;
        }
        if (handle.kind != Handle::Kind::Button && camera.spec.openError != 0)
            return -camera.spec.openError;
        handles_[nextFd_] = handle;
        return nextFd_++;
    }
    return -ENOENT;
}

// An unknown descriptor is ignored. Closing the descriptor that owns the stream stops it and frees
// the buffers, so another descriptor may then call REQBUFS.
void FakeVideoSystem::Close(int fd) {
    std::lock_guard lock(mutex_);
    const auto it = handles_.find(fd);
    if (it == handles_.end())
        return;
    Camera& camera = *cameras_[it->second.camera];
    if (camera.streamOwner == fd) {
        camera.streaming = false;
        camera.streamOwner = -1;
        camera.buffers.clear();
        camera.queued.clear();
    }
    handles_.erase(it);
}

// Unknown descriptors give EBADF, an unplugged camera ENODEV and button nodes ENOTTY, checked in
// that order. Every request that reaches VideoIoctl then wakes Poll, since it may have made a
// frame due.
int FakeVideoSystem::Ioctl(int fd, unsigned long request, void* argument) {
    std::lock_guard lock(mutex_);
    const auto it = handles_.find(fd);
    if (it == handles_.end())
        return -EBADF;
    Camera& camera = *cameras_[it->second.camera];
    if (!camera.plugged)
        return -ENODEV;
    if (it->second.kind == Handle::Kind::Button)
        return -ENOTTY;
    const int result = VideoIoctl(camera, fd, it->second, request, argument);
    changed_.notify_all();
    return result;
}

int FakeVideoSystem::VideoIoctl(Camera& camera, int fd, const Handle& handle, unsigned long request,
                                void* argument) {
    const bool capture = handle.kind == Handle::Kind::Capture;
    const FakeCameraSpec& spec = camera.spec;
    // Pixel formats in the order spec.formats first names them, each listed once. YUYV is added at
    // the end when the spec offers a YUYV size range, so ENUM_FMT lists it too.
    std::vector<std::uint32_t> fourccs;
    for (const FrameFormat& format : spec.formats) {
        if (std::find(fourccs.begin(), fourccs.end(), format.fourcc) == fourccs.end())
            fourccs.push_back(format.fourcc);
    }
    if (spec.yuyvRange &&
        std::find(fourccs.begin(), fourccs.end(), V4L2_PIX_FMT_YUYV) == fourccs.end()) {
        fourccs.push_back(V4L2_PIX_FMT_YUYV);
    }

    switch (request) {
        case VIDIOC_QUERYCAP: {
            auto* cap = static_cast<v4l2_capability*>(argument);
            *cap = {};
            CopyText(cap->driver, sizeof cap->driver, "uvcvideo");
            CopyText(cap->card, sizeof cap->card, spec.card);
            CopyText(cap->bus_info, sizeof cap->bus_info, "usb-0000:00:14.0-" + spec.port);
            // capabilities describes the whole device and device_caps only this node: video
            // capture for the capture node, metadata capture for the other.
            cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE |
                                V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS;
            cap->device_caps =
                (capture ? V4L2_CAP_VIDEO_CAPTURE : V4L2_CAP_META_CAPTURE) | V4L2_CAP_STREAMING;
            return 0;
        }
        case VIDIOC_ENUM_FMT: {
            auto* description = static_cast<v4l2_fmtdesc*>(argument);
            // Only the capture node lists formats.
            if (!capture || description->index >= fourccs.size())
                return -EINVAL;
            description->pixelformat = fourccs[description->index];
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto* size = static_cast<v4l2_frmsizeenum*>(argument);
            // A YUYV size range answers as one stepwise entry at index 0. Otherwise index counts
            // the spec's sizes of that format. With MJPEG 1920x1080, YUYV 640x480 and MJPEG
            // 1280x720 offered, MJPEG index 1 is 1280x720.
            if (size->pixel_format == V4L2_PIX_FMT_YUYV && spec.yuyvRange) {
                if (size->index != 0)
                    return -EINVAL;
                size->type = V4L2_FRMSIZE_TYPE_STEPWISE;
                size->stepwise = *spec.yuyvRange;
                return 0;
            }
            unsigned seen = 0;
            for (const FrameFormat& format : spec.formats) {
                if (format.fourcc != size->pixel_format)
                    continue;
                if (seen++ == size->index) {
                    size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
                    size->discrete.width = static_cast<unsigned>(format.width);
                    size->discrete.height = static_cast<unsigned>(format.height);
                    return 0;
                }
            }
            return -EINVAL;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS: {
            auto* interval = static_cast<v4l2_frmivalenum*>(argument);
            // The same rates are offered for every format and size.
            if (interval->index >= spec.frameRates.size())
                return -EINVAL;
            interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
            interval->discrete.numerator = 1;
            interval->discrete.denominator =
                static_cast<unsigned>(spec.frameRates[interval->index]);
            return 0;
        }
        case VIDIOC_S_FMT: {
            auto* format = static_cast<v4l2_format*>(argument);
            // The format cannot change while streaming or while buffers are allocated; REQBUFS
            // with count 0 frees them.
            if (camera.streaming || !camera.buffers.empty())
                return -EBUSY;
            // As drivers do, an unknown size becomes the nearest one offered.
            std::vector<FrameFormat> offered = spec.formats;
            // With a YUYV range, the requested size itself becomes a YUYV candidate, at distance 0
            // when YUYV is asked for.
            if (spec.yuyvRange) {
                offered.push_back({V4L2_PIX_FMT_YUYV, static_cast<int>(format->fmt.pix.width),
                                   static_cast<int>(format->fmt.pix.height)});
            }
            const FrameFormat* best = nullptr;
            long long bestDistance = -1;
            for (const FrameFormat& candidate : offered) {
                // Distance is the difference in pixel count, plus 2^40 when the pixel format
                // differs, so a matching format beats any size difference below 2^40. Asking for
                // MJPEG 1000x700 (700,000 pixels) between 1280x720 (221,600 away) and 640x480
                // (392,800 away) picks 1280x720. Ties keep the first format offered.
                const long long distance =
                    std::llabs(static_cast<long long>(candidate.width) * candidate.height -
                               static_cast<long long>(format->fmt.pix.width) *
                                   format->fmt.pix.height) +
                    (candidate.fourcc == format->fmt.pix.pixelformat ? 0 : (1LL << 40));
                if (best == nullptr || distance < bestDistance) {
                    best = &candidate;
                    bestDistance = distance;
                }
            }
            if (best == nullptr)
                return -EINVAL;
            camera.format = *best;
            format->fmt.pix.width = static_cast<unsigned>(best->width);
            format->fmt.pix.height = static_cast<unsigned>(best->height);
            format->fmt.pix.pixelformat = best->fourcc;
            return 0;
        }
        case VIDIOC_S_PARM: {
            auto* parameters = static_cast<v4l2_streamparm*>(argument);
            const auto& period = parameters->parm.capture.timeperframe;
            if (period.numerator == 0 || spec.frameRates.empty())
                return -EINVAL;
            // Integer division: 1/30 asks for 30, and 1001/30000 asks for 29. The nearest offered
            // rate wins, the first one on a tie.
            const int wanted = static_cast<int>(period.denominator / period.numerator);
            camera.frameRate = *std::min_element(
                spec.frameRates.begin(), spec.frameRates.end(),
                [&](int a, int b) { return std::abs(a - wanted) < std::abs(b - wanted); });
            return 0;
        }
        case VIDIOC_QUERYCTRL: {
            auto* query = static_cast<v4l2_queryctrl*>(argument);
            const FakeControl* control = camera.Control(query->id);
            // Only the capture node reports controls, though G_CTRL and S_CTRL answer on either
            // node.
            if (control == nullptr || !capture)
                return -EINVAL;
            query->type = control->menu ? V4L2_CTRL_TYPE_MENU : V4L2_CTRL_TYPE_INTEGER;
            query->minimum = control->minimum;
            query->maximum = control->maximum;
            query->step = control->step;
            query->default_value = control->defaultValue;
            query->flags = 0;
            return 0;
        }
        case VIDIOC_G_CTRL: {
            auto* value = static_cast<v4l2_control*>(argument);
            const FakeControl* control = camera.Control(value->id);
            if (control == nullptr)
                return -EINVAL;
            value->value = control->value;
            return 0;
        }
        case VIDIOC_S_CTRL: {
            auto* value = static_cast<v4l2_control*>(argument);
            FakeControl* control = camera.Control(value->id);
            if (control == nullptr)
                return -EINVAL;
            // A refusing spec fails every known control with EIO before any range check.
            if (spec.refuseControls)
                return -EIO;
            if (value->value < control->minimum || value->value > control->maximum)
                return -ERANGE;
            // After the range check, the menu control accepts only the manual and
            // aperture-priority modes; step is never checked.
            if (control->menu && value->value != V4L2_EXPOSURE_MANUAL &&
                value->value != V4L2_EXPOSURE_APERTURE_PRIORITY) {
                return -EINVAL;
            }
            control->value = value->value;
            return 0;
        }
        case VIDIOC_REQBUFS: {
            auto* request = static_cast<v4l2_requestbuffers*>(argument);
            // Another descriptor's ownership blocks this one, but the owner may request again
            // while stopped. Count 0 releases ownership. At most 8 buffers are made, each width *
            // height * 2 bytes whatever the pixel format.
            if (camera.streaming || (camera.streamOwner >= 0 && camera.streamOwner != fd))
                return -EBUSY;
            camera.buffers.clear();
            camera.queued.clear();
            camera.streamOwner = request->count > 0 ? fd : -1;
            const std::size_t size =
                static_cast<std::size_t>(camera.format.width) * camera.format.height * 2;
            request->count = std::min(request->count, 8u);
            camera.buffers.assign(request->count, std::vector<std::uint8_t>(size));
            // No buffer holds a frame yet, so each is written on first use.
            camera.holds.assign(request->count, nullptr);
            return 0;
        }
        case VIDIOC_QUERYBUF: {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            if (buffer->index >= camera.buffers.size())
                return -EINVAL;
            buffer->length = static_cast<unsigned>(camera.buffers[buffer->index].size());
            // Offsets are index * 4096, which Map divides back: buffer 3 maps at offset 12288.
            buffer->m.offset = buffer->index * 4096;
            return 0;
        }
        case VIDIOC_QBUF: {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            if (buffer->index >= camera.buffers.size())
                return -EINVAL;
            // Buffers are queued in call order; QBUF also works before STREAMON.
            camera.queued.push_back(buffer->index);
            return 0;
        }
        case VIDIOC_DQBUF: {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            // Returns EAGAIN while stopped, with nothing queued, before the next frame is due, or
            // once the frame limit is reached.
            if (!camera.streaming || camera.queued.empty() || Clock::now() < camera.nextFrame ||
                !camera.HasFrameToServe()) {
                return -EAGAIN;
            }
            const unsigned index = camera.queued.front();
            camera.queued.pop_front();
            // Paces frames by the rate: at 30 frames a second the next one is due 33,333
            // microseconds later.
            camera.nextFrame = Clock::now() + std::chrono::microseconds(1000000 / camera.frameRate);
            buffer->index = index;
            buffer->flags = 0;
            // A zero-length frame still uses up the buffer and the pacing interval, but it is not
            // counted in served.
            if (camera.zeroLengthLeft > 0) {
                --camera.zeroLengthLeft;
                buffer->bytesused = 0;
                return 0;
            }
            const std::vector<std::uint8_t>& frame = camera.Frame();
            ++camera.served;
            if (camera.holds[index] != &frame) {
                std::memcpy(camera.buffers[index].data(), frame.data(), frame.size());
                camera.holds[index] = &frame;
            }
            buffer->bytesused = static_cast<unsigned>(frame.size());
            return 0;
        }
        case VIDIOC_STREAMON: {
            // Only the descriptor that requested the buffers may start streaming.
            if (camera.buffers.empty() || camera.streamOwner != fd)
                return -EINVAL;
            // Sums this stream with every other camera that is streaming. Two 640x480 YUYV streams
            // at 30 need 36,864,000 bytes a second, so with 30,000,000 allowed the second STREAMON
            // fails with ENOSPC.
            if (busBandwidth_ > 0) {
                double used = StreamBandwidth(camera);
                for (const auto& other : cameras_) {
                    if (other.get() != &camera && other->streaming)
                        used += StreamBandwidth(*other);
                }
                if (used > busBandwidth_)
                    return -ENOSPC;
            }
            camera.streaming = true;
            camera.zeroLengthLeft = spec.zeroLengthFrames;
            // The first frame is due at once, and the spec's zero-length frames come before it.
            camera.nextFrame = Clock::now();
            return 0;
        }
        // Drops the queue but keeps buffers and ownership; buffers must be queued again before
        // frames flow.
        case VIDIOC_STREAMOFF:
            camera.streaming = false;
            camera.queued.clear();
            return 0;
        default:
            return -ENOTTY;
    }
}

ssize_t FakeVideoSystem::Read(int fd, void* buffer, std::size_t length) {
    std::lock_guard lock(mutex_);
    const auto it = handles_.find(fd);
    if (it == handles_.end())
        return -EBADF;
    Camera& camera = *cameras_[it->second.camera];
    if (!camera.plugged)
        return -ENODEV;
    // Only button descriptors have anything to read; other descriptors and an empty queue give
    // EAGAIN.
    if (it->second.kind != Handle::Kind::Button || camera.buttonEvents.empty())
        return -EAGAIN;
    std::size_t count = 0;
    auto* events = static_cast<input_event*>(buffer);
    // Hands out whole events only. A buffer for three events takes press, sync and release and
    // leaves the last sync queued; a buffer smaller than one event returns 0 bytes.
    while (!camera.buttonEvents.empty() && (count + 1) * sizeof(input_event) <= length) {
        events[count++] = camera.buttonEvents.front();
        camera.buttonEvents.pop_front();
    }
    return static_cast<ssize_t>(count * sizeof(input_event));
}

void* FakeVideoSystem::Map(int fd, std::size_t length, off_t offset) {
    std::lock_guard lock(mutex_);
    const auto it = handles_.find(fd);
    if (it == handles_.end())
        return nullptr;
    Camera& camera = *cameras_[it->second.camera];
    // Returns the buffer's own storage, valid until REQBUFS, Replug or closing the owning
    // descriptor clears the buffers. No copy is made, so Unmap has nothing to do.
    const std::size_t index = static_cast<std::size_t>(offset) / 4096;
    if (index >= camera.buffers.size() || length > camera.buffers[index].size())
        return nullptr;
    return camera.buffers[index].data();
}

void FakeVideoSystem::Unmap(void*, std::size_t) {}

// Takes no lock: the caller must hold mutex_, as Poll does. Returns the poll bits the descriptor
// would report now, without waiting.
short FakeVideoSystem::Readiness(int fd) {
    const auto it = handles_.find(fd);
    if (it == handles_.end())
        return POLLNVAL;
    Camera& camera = *cameras_[it->second.camera];
    if (!camera.plugged)
        return POLLERR | POLLHUP;
    if (it->second.kind == Handle::Kind::Button)
        return camera.buttonEvents.empty() ? 0 : POLLIN;
    // A video descriptor is readable exactly when DQBUF would hand out a frame.
    const bool due = camera.streaming && !camera.queued.empty() &&
                     Clock::now() >= camera.nextFrame && camera.HasFrameToServe();
    return due ? POLLIN : 0;
}

int FakeVideoSystem::Poll(pollfd* fds, nfds_t count, int timeoutMilliseconds) {
    // A negative timeout waits with no limit; a timeout of zero checks once and returns.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    std::unique_lock lock(mutex_);
    while (true) {
        int ready = 0;
        for (nfds_t i = 0; i < count; ++i) {
            if (handles_.contains(fds[i].fd)) {
                // Error bits are reported even when not asked for, as poll does.
                fds[i].revents = static_cast<short>(Readiness(fds[i].fd) &
                                                    (fds[i].events | POLLERR | POLLHUP | POLLNVAL));
            } else {
                // An ordinary descriptor (the eventfd that wakes a waiting thread).
                pollfd real{fds[i].fd, fds[i].events, 0};
                ::poll(&real, 1, 0);
                fds[i].revents = real.revents;
            }
            // The result counts the descriptors with any bit set.
            ready += fds[i].revents != 0 ? 1 : 0;
        }
        if (ready > 0)
            return ready;
        if (timeoutMilliseconds >= 0 && Clock::now() >= deadline)
            return 0;
        // Short naps: the real descriptors cannot wake this wait.
        changed_.wait_for(lock, std::chrono::milliseconds(1));
    }
}

// Lists both video nodes of each plugged camera under the video class and button event nodes under
// the input class, where event0 is always listed. Any other folder is empty.
std::vector<std::string> FakeVideoSystem::ListFolder(const std::string& path) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& camera : cameras_) {
        if (!camera->plugged)
            continue;
        if (path == kVideoClass) {
            names.push_back("video" + std::to_string(camera->videoNumber));
            names.push_back("video" + std::to_string(camera->videoNumber + 1));
        } else if (path == kInputClass && camera->spec.snapshotButton) {
            names.push_back("event" + std::to_string(camera->eventNumber));
        }
    }
    if (path == kInputClass)
        names.push_back("event0");  // a keyboard, on no camera
    return names;
}

std::string FakeVideoSystem::ReadAttribute(const std::string& path) {
    std::lock_guard lock(mutex_);
    // The keyboard's key mask is answered whether or not any camera is plugged.
    if (path == std::string(kInputClass) + "/event0/device/capabilities/key")
        return "1000000000007 ff9f207ac14057ff febeffdfffefffff fffffffffffffffe";
    for (const auto& camera : cameras_) {
        if (!camera->plugged)
            continue;
        const std::string video = std::string(kVideoClass) + "/video";
        for (int node = 0; node < 2; ++node) {
            const std::string folder = video + std::to_string(camera->videoNumber + node);
            if (path == folder + "/name")
                return camera->spec.card;
            // The capture node has index 0 and the metadata node index 1.
            if (path == folder + "/index")
                return std::to_string(node);
        }
        const std::string usb = camera->UsbFolder();
        if (path == usb + "/idVendor")
            return camera->spec.vid;
        if (path == usb + "/idProduct")
            return camera->spec.pid;
        if (path == usb + "/serial")
            return camera->spec.serial;
        // A built-in camera shows as fixed.
        if (path == usb + "/removable")
            return camera->spec.builtIn ? "fixed" : "removable";
        const std::string event =
            std::string(kInputClass) + "/event" + std::to_string(camera->eventNumber);
        // KEY_CAMERA is bit 212: bit 20 of the fourth 64-bit word from the end.
        if (camera->spec.snapshotButton && path == event + "/device/capabilities/key")
            return "100000 0 0 0";
    }
    // Unknown attributes, and those of unplugged cameras, read as empty.
    return {};
}

std::string FakeVideoSystem::ResolvePath(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (path == std::string(kInputClass) + "/event0/device")
        return "/sys/devices/platform/i8042/serio0/input/input0";
    for (const auto& camera : cameras_) {
        if (!camera->plugged)
            continue;
        for (int node = 0; node < 2; ++node) {
            if (path == std::string(kVideoClass) + "/video" +
                            std::to_string(camera->videoNumber + node) + "/device") {
                // Both video nodes lead to the camera's interface folder, and its event node leads
                // to a folder inside it. The video and input nodes of one camera therefore share
                // that folder.
                return camera->InterfaceFolder();
            }
        }
        if (path ==
            std::string(kInputClass) + "/event" + std::to_string(camera->eventNumber) + "/device") {
            return camera->InterfaceFolder() + "/input/input" + std::to_string(camera->eventNumber);
        }
    }
    // Unknown links resolve to an empty path.
    return {};
}

int FakeVideoSystem::OpenDeviceMonitor() {
    std::lock_guard lock(mutex_);
    // Only one monitor is open at a time: a second open gives EBUSY until CloseDeviceMonitor.
    if (monitorFd_ >= 0)
        return -EBUSY;
    monitorFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return monitorFd_ >= 0 ? monitorFd_ : -errno;
}

bool FakeVideoSystem::ReceiveDeviceChange(DeviceChange& change) {
    std::lock_guard lock(mutex_);
    if (changes_.empty())
        return false;
    change = changes_.front();
    changes_.pop_front();
    // The eventfd is drained only when the queue empties, so the descriptor stays readable while
    // changes wait.
    if (changes_.empty()) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(monitorFd_, &count, sizeof count);
    }
    return true;
}

void FakeVideoSystem::CloseDeviceMonitor() {
    std::lock_guard lock(mutex_);
    if (monitorFd_ >= 0)
        ::close(monitorFd_);
    monitorFd_ = -1;
    // Pending changes are dropped, so a later OpenDeviceMonitor starts with an empty queue.
    changes_.clear();
}

}  // namespace lumigrab::test
