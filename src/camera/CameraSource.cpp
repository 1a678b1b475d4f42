/*
 * Turns a camera source text into a CameraSource and opens a CLumigrabClass facade on it.
 * ParseCameraSource tries the fixed prefixes in turn and hands anything else to the USB id parser.
 * OpenCamera parses the text, builds a facade for the source's kind and starts its preview through
 * ShowVideo, keeping the facade only when that returns S_OK and otherwise turning the status into
 * a message. WaitForCurrentFrame then polls an opened facade.
 */
#include "camera/CameraSource.h"

#include "camera/ImageFileCamera.h"
#include "camera/usb/UsbFailureText.h"

#include <cctype>
#include <charconv>
#include <thread>

namespace lumigrab {
namespace {

bool IsHexId(std::string_view text) {
    if (text.size() != 4)
        return false;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// A decimal number without sign that fits an int; nullopt otherwise.
std::optional<int> ParseCount(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes a leading minus but no plus, so "-3" parses and is refused by the sign
    // test; an out-of-range value sets an error, and trailing characters as in "12a" leave end
    // short.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<CameraSource> ParseHttp(std::string_view rest) {
    // HOST:PORT/INDEX; the server takes the address and the camera index as texts.
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view address = rest.substr(0, slash);
    const std::string_view camera = rest.substr(slash + 1);
    // The last colon separates the port, and a colon at 0 means an empty host.
    const std::size_t colon = address.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    const std::optional<int> port = ParseCount(address.substr(colon + 1));
    const std::optional<int> index = ParseCount(camera);
    if (!port || *port > 65535 || !index)
        return std::nullopt;
    return CameraSource{kSourceKindHttp, std::string(address), std::string(camera), {}, *index};
}

std::optional<CameraSource> ParseUsbIds(std::string_view text) {
    const std::size_t first = text.find(':');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::string_view vid = text.substr(0, first);
    std::string_view pid = text.substr(first + 1);
    int index = 0;
    // An optional third field is the index: "046d:0825:1" gives 1, no third field leaves 0, and an
    // empty one ("046d:0825:") is refused.
    if (const std::size_t second = pid.find(':'); second != std::string_view::npos) {
        const std::optional<int> parsed = ParseCount(pid.substr(second + 1));
        if (!parsed)
            return std::nullopt;
        index = *parsed;
        pid = pid.substr(0, second);
    }
    if (!IsHexId(vid) || !IsHexId(pid))
        return std::nullopt;
    return CameraSource{kSourceKindUsb, std::string(vid), std::string(pid), {}, index};
}

// Image-file statuses other than the two known ones, the virtual camera and the vendor kind all
// fall through to the generic status text.
std::string DescribeFailure(std::string_view text, const CameraSource& source, HRESULT status,
                            const FrameSourceFactory& factory) {
    switch (source.kind) {
        case kSourceKindImageFile:
            if (status == CImageFileCamera::kPathNotFound) {
                return "no such file or folder: " + source.deviceName;
            }
            if (status == CImageFileCamera::kNoReadableImage) {
                return "no readable picture in: " + source.deviceName;
            }
            break;
        case kSourceKindVirtual:
            break;
        case kSourceKindHttp:
            return "the camera server at " + source.vid + " cannot be reached or has no camera " +
                   source.pid;
        default:
            // When the factory gives nothing for the kind, the failure is reported as unsupported
            // whatever the status.
            if (!factory(source.kind)) {
                return "this kind of camera is not supported yet";
            }
            if (source.kind != kSourceKindHttp && source.kind != kSourceKindVendor)
                return DescribeUsbFailure(status, std::string(text));
            break;
    }
    return "the camera could not be opened (status " + std::to_string(status) + ")";
}

}  // namespace

// The prefixes are tested before the USB form, so they never reach the id parser; "/dev/video"
// needs a decimal number after it and is kept whole in deviceName.
std::optional<CameraSource> ParseCameraSource(std::string_view text) {
    if (text == "demo")
        return CameraSource{kSourceKindVirtual, {}, {}, {}, 0};
    if (text.starts_with("file:")) {
        const std::string_view path = text.substr(5);
        if (path.empty())
            return std::nullopt;
        return CameraSource{kSourceKindImageFile, {}, {}, std::string(path), 0};
    }
    if (text.starts_with("http://"))
        return ParseHttp(text.substr(7));
    if (text.starts_with("/dev/video")) {
        if (!ParseCount(text.substr(10)))
            return std::nullopt;
        return CameraSource{kSourceKindUsb, {}, {}, std::string(text), 0};
    }
    return ParseUsbIds(text);
}

OpenedCamera OpenCamera(std::string_view text, IPreviewDisplay* display,
                        const FrameSourceFactory& factory) {
    OpenedCamera opened;
    const std::optional<CameraSource> source = ParseCameraSource(text);
    if (!source) {
        opened.error = "not a camera source: " + std::string(text);
        return opened;
    }
    // On failure the unique_ptr destroys the facade on return, so a caller gets a facade only with
    // an S_OK status.
    auto facade = std::make_unique<CLumigrabClass>(false, source->kind, factory);
    opened.status = facade->ShowVideo(display, source->vid, source->pid, source->deviceName, {},
                                      false, source->index);
    if (opened.status != S_OK) {
        opened.error = DescribeFailure(text, *source, opened.status, factory);
        return opened;
    }
    opened.facade = std::move(facade);
    return opened;
}

// The frame is fetched before the deadline test, so even a zero bound looks once; the 10 ms sleep
// lets the wait overrun bound by about one sleep plus one fetch.
bool WaitForCurrentFrame(CLumigrabClass& facade, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    cv::Mat frame;
    while (true) {
        facade.GetFrame(frame);
        if (!frame.empty())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace lumigrab
