/*
 * Writes a plain-text report of every capture node to a stream and counts the nodes listed and the
 * nodes that failed to open. For each node it prints the path, the vid:pid:ordinal id, the card
 * name and the USB port. It then opens the node to list MJPG and YUYV sizes, the frame rates of
 * the first listed format, the snapshot button node and each property in the table. A node that
 * cannot be opened gets its failure text and nothing more. Each node's descriptor is closed before
 * the next node is handled.
 */
#include "camera/usb/CameraReport.h"

#include "camera/usb/UsbFailureText.h"
#include "camera/usb/UsbStatus.h"
#include "camera/usb/UsbVideoNodes.h"
#include "camera/usb/V4l2Controls.h"
#include "camera/usb/V4l2Formats.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <iomanip>

namespace lumigrab {
namespace {

// One reportable property: the family and id as BindingFor takes them, and the label printed for
// it.
struct PropertyName {
    PropertyFamily family;
    long id;
    const char* name;
};

// Only the properties in this table are reported, in this order; ids not listed here are never
// queried.
constexpr PropertyName kProperties[] = {
    {PropertyFamily::Image, 0, "brightness"},
    {PropertyFamily::Image, 1, "contrast"},
    {PropertyFamily::Image, 2, "hue"},
    {PropertyFamily::Image, 3, "saturation"},
    {PropertyFamily::Image, 4, "sharpness"},
    {PropertyFamily::Image, 5, "gamma"},
    {PropertyFamily::Image, 7, "white balance"},
    {PropertyFamily::Image, 8, "backlight compensation"},
    {PropertyFamily::Image, 9, "gain"},
    {PropertyFamily::Camera, 0, "pan"},
    {PropertyFamily::Camera, 1, "tilt"},
    {PropertyFamily::Camera, 3, "zoom"},
    {PropertyFamily::Camera, 4, "exposure (log2 seconds)"},
    {PropertyFamily::Camera, 5, "iris"},
    {PropertyFamily::Camera, 6, "focus"},
};

// Writes one line such as "  MJPG: 640x480 1280x720" with the sizes SizesOf gives for the fourcc,
// and nothing at all, not even the label, when there are none.
void WriteSizes(std::ostream& out, const std::vector<FrameFormat>& formats, std::uint32_t fourcc,
                const char* label) {
    const std::vector<FrameFormat> sizes = SizesOf(formats, fourcc);
    if (sizes.empty())
        return;
    out << "  " << label << ':';
    for (const FrameFormat& size : sizes)
        out << ' ' << size.width << 'x' << size.height;
    out << '\n';
}

void WriteProperties(IVideoSystem& system, int fd, std::ostream& out) {
    for (const PropertyName& property : kProperties) {
        const std::optional<ControlBinding> binding = BindingFor(property.family, property.id);
        PropertyRange range;
        // A property with no binding, or whose range cannot be read, is left out. A failed value
        // read still prints the range, only without the current value.
        if (!binding || ReadPropertyRange(system, fd, *binding, range) != S_OK)
            continue;
        long value = 0, flags = 0;
        const bool read = ReadProperty(system, fd, *binding, value, flags) == S_OK;
        out << "  " << (property.family == PropertyFamily::Image ? "image " : "camera ")
            << property.id << ' ' << std::left << std::setw(24) << property.name << std::right
            << ' ' << range.minimum << ".." << range.maximum << " step " << range.step
            << ", default " << range.defaultValue;
        // The mode counts as automatic only when the read flags equal kFlagsAutomatic exactly,
        // whereas "can be automatic" tests that bit within the range flags.
        if (read)
            out << ", now " << value << (flags == kFlagsAutomatic ? " automatic" : " manual");
        out << ((range.flags & kFlagsAutomatic) != 0 ? ", can be automatic" : "") << '\n';
    }
}

}  // namespace

CameraReportCount WriteCameraReport(IVideoSystem& system, std::ostream& out) {
    CameraReportCount count;
    const std::vector<UsbVideoNode> nodes = ListCaptureNodes(system);
    for (const UsbVideoNode& node : nodes) {
        ++count.listed;
        out << node.path;
        if (!node.vid.empty()) {
            // The ordinal counts nodes with a lower number and the same ids. Two identical cameras
            // on video0 and video2 therefore print :0 and :1.
            const int ordinal = static_cast<int>(
                std::count_if(nodes.begin(), nodes.end(), [&](const UsbVideoNode& other) {
                    return other.number < node.number && other.vid == node.vid &&
                           other.pid == node.pid;
                }));
            out << "  " << node.vid << ':' << node.pid << ':' << ordinal;
        }
        out << "  \"" << node.card << "\"\n";
        if (!node.usbDevice.empty()) {
            out << "  USB port " << node.port
                << (node.serial.empty() ? "" : ", serial " + node.serial)
                << (node.builtIn ? ", built in" : ", external") << '\n';
        }
        // A node whose open already failed while listing is not opened again. Its stored errno is
        // negated into the same -errno form that Open returns.
        const int fd = node.openError != 0 ? -node.openError : system.Open(node.path);
        if (fd < 0) {
            ++count.failed;
            out << "  " << DescribeUsbFailure(ErrnoStatus(-fd), node.path) << '\n';
            continue;
        }
        const std::vector<FrameFormat> formats = ListFrameFormats(system, fd);
        WriteSizes(out, formats, V4L2_PIX_FMT_MJPEG, "MJPG");
        WriteSizes(out, formats, V4L2_PIX_FMT_YUYV, "YUYV");
        if (formats.empty())
            out << "  no MJPG or YUYV format: the program cannot show this camera\n";
        else if (const std::vector<int> rates = ListFrameRates(system, fd, formats.front());
                 !rates.empty()) {
            out << "  frames per second at " << formats.front().width << 'x'
                << formats.front().height << ':';
            for (const int rate : rates)
                out << ' ' << rate;
            out << '\n';
        }
        const std::string button = FindSnapshotButtonNode(system, node);
        out << "  snapshot button: " << (button.empty() ? "none" : button) << '\n';
        WriteProperties(system, fd, out);
        system.Close(fd);
    }
    return count;
}

}  // namespace lumigrab
