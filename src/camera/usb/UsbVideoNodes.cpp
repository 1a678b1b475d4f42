/*
 * Finds the system's V4L2 capture nodes and ties each one to the USB device behind it, all through
 * IVideoSystem. ListCaptureNodes walks the video4linux class folder and keeps the nodes that
 * report capture with streaming, or that cannot be opened but are a device's first node. For each
 * kept node it fills in the USB identity by walking up from the node's interface folder.
 * FindByIds, MatchesInstance and FindByName then pick from that list by ids and position, by
 * serial or port, or by name. FindSnapshotButtonNode takes a listed node and searches the input
 * class for an event node inside the same USB device folder.
 */
#include "camera/usb/UsbVideoNodes.h"

#include <linux/input-event-codes.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <sstream>

namespace lumigrab {
namespace {

constexpr const char* kVideoClass = "/sys/class/video4linux";
constexpr const char* kInputClass = "/sys/class/input";

// N of "videoN" (or "eventN" with that prefix); -1 for any other name.
int NodeNumber(const std::string& name, const std::string& prefix) {
    // "video" alone has no number, and from_chars must consume the rest, so "video12" gives 12
    // while "video1a" gives -1.
    if (!name.starts_with(prefix) || name.size() == prefix.size())
        return -1;
    int number = -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(first, last, number);
    return error == std::errc() && end == last ? number : -1;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Parent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/a/b" gives "/a"; "/a" and a name without a slash give empty, which ends the upward walk in
    // ReadUsbDevice.
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Whether the node is for capture: its own capabilities when it can be opened, else the
// sysfs index (a UVC camera's capture node is its first).
bool ReadCapabilities(IVideoSystem& system, UsbVideoNode& node, const std::string& sysfs) {
    const int fd = system.Open(node.path);
    if (fd < 0) {
        // Open returns -errno, so the positive errno is stored.
        node.openError = -fd;
        const std::string index = system.ReadAttribute(sysfs + "/index");
        // An unreadable index also counts as a first node, so the node stays listed.
        return index.empty() || index == "0";
    }
    v4l2_capability capability{};
    const int result = system.Ioctl(fd, VIDIOC_QUERYCAP, &capability);
    system.Close(fd);
    if (result < 0)
        return false;
    // With V4L2_CAP_DEVICE_CAPS set, device_caps describes this node alone, while capabilities
    // covers the whole device, metadata node included.
    const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0
                                   ? capability.device_caps
                                   : capability.capabilities;
    if ((caps & V4L2_CAP_VIDEO_CAPTURE) == 0 || (caps & V4L2_CAP_STREAMING) == 0)
        return false;
    const char* card = reinterpret_cast<const char*>(capability.card);
    // The card field need not end in a zero byte, so its length is bounded by the field's size.
    node.card.assign(card, strnlen(card, sizeof capability.card));
    return true;
}

// The USB device folder above a video node's interface; empty when the node is not on USB.
void ReadUsbDevice(IVideoSystem& system, UsbVideoNode& node, const std::string& sysfs) {
    // For example, ".../usb1/1-2/1-2:1.0" is the interface; its parent ".../usb1/1-2" holds
    // idVendor and gives port "1-2".
    std::string folder = Parent(system.ResolvePath(sysfs + "/device"));
    // An interface folder sits inside its device's folder; some drivers nest deeper.
    for (int depth = 0; depth < 3 && !folder.empty(); ++depth, folder = Parent(folder)) {
        const std::string vid = system.ReadAttribute(folder + "/idVendor");
        if (vid.empty())
            continue;
        node.vid = UpperHex(vid);
        node.pid = UpperHex(system.ReadAttribute(folder + "/idProduct"));
        node.serial = system.ReadAttribute(folder + "/serial");
        node.port = folder.substr(folder.rfind('/') + 1);
        node.usbDevice = folder;
        node.builtIn = system.ReadAttribute(folder + "/removable") == "fixed";
        return;
    }
}

// Whether the hex bitmap of a sysfs "capabilities/key" file (words most significant first)
// has the bit of the key set.
bool BitmapHas(const std::string& bitmap, int bit) {
    std::vector<unsigned long long> words;
    std::istringstream in(bitmap);
    std::string word;
    while (in >> word) {
        unsigned long long value = 0;
        // A word from_chars cannot parse still adds 0, so the words after it keep their positions.
        std::from_chars(word.data(), word.data() + word.size(), value, 16);
        words.push_back(value);
    }
    // With 64-bit words, bit 70 is bit 6 of the second word from the end.
    constexpr int kWordBits = static_cast<int>(sizeof(long) * 8);
    const std::size_t fromEnd = static_cast<std::size_t>(bit / kWordBits);
    // An empty bitmap, or one shorter than the bit's word, has the bit clear.
    if (fromEnd >= words.size())
        return false;
    return ((words[words.size() - 1 - fromEnd] >> (bit % kWordBits)) & 1ULL) != 0;
}

}  // namespace

std::string UpperHex(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::vector<UsbVideoNode> ListCaptureNodes(IVideoSystem& system) {
    std::vector<UsbVideoNode> nodes;
    for (const std::string& name : system.ListFolder(kVideoClass)) {
        const int number = NodeNumber(name, "video");
        if (number < 0)
            continue;
        const std::string sysfs = std::string(kVideoClass) + "/" + name;
        UsbVideoNode node;
        node.path = "/dev/" + name;
        node.number = number;
        if (!ReadCapabilities(system, node, sysfs))
            continue;
        if (node.card.empty())
            node.card = system.ReadAttribute(sysfs + "/name");
        ReadUsbDevice(system, node, sysfs);
        nodes.push_back(std::move(node));
    }
    // ListFolder gives no order; sorting by number puts video10 after video2, which text order
    // would not.
    std::sort(nodes.begin(), nodes.end(),
              [](const UsbVideoNode& a, const UsbVideoNode& b) { return a.number < b.number; });
    return nodes;
}

const UsbVideoNode* FindByIds(const std::vector<UsbVideoNode>& nodes, const std::string& vid,
                              const std::string& pid, int index) {
    if (vid.empty() || pid.empty() || index < 0)
        return nullptr;
    int seen = 0;
    for (const UsbVideoNode& node : nodes) {
        // Because && stops early, seen advances only for nodes with matching ids. With two such
        // cameras at video0 and video4, index 1 returns video4.
        if (node.vid == UpperHex(vid) && node.pid == UpperHex(pid) && seen++ == index)
            return &node;
    }
    return nullptr;
}

bool MatchesInstance(const UsbVideoNode& node, const std::string& vid, const std::string& pid,
                     const std::string& instance) {
    if (node.vid != UpperHex(vid) || node.pid != UpperHex(pid))
        return false;
    const std::string wanted = Lower(instance);
    // An empty serial or port never matches, so an empty instance text matches nothing.
    return (!node.serial.empty() && Lower(node.serial) == wanted) ||
           (!node.port.empty() && Lower(node.port) == wanted);
}

const UsbVideoNode* FindByName(const std::vector<UsbVideoNode>& nodes, const std::string& name) {
    for (const UsbVideoNode& node : nodes) {
        if (node.card == name || node.path == name)
            return &node;
    }
    return nullptr;
}

std::string FindSnapshotButtonNode(IVideoSystem& system, const UsbVideoNode& node) {
    if (node.usbDevice.empty())
        return {};
    for (const std::string& name : system.ListFolder(kInputClass)) {
        if (NodeNumber(name, "event") < 0)
            continue;
        const std::string sysfs = std::string(kInputClass) + "/" + name;
        const std::string device = system.ResolvePath(sysfs + "/device");
        // The trailing slash keeps a device ".../1-2" from claiming an event node of ".../1-2.3".
        if (!device.starts_with(node.usbDevice + "/"))
            continue;
        if (BitmapHas(system.ReadAttribute(sysfs + "/device/capabilities/key"), KEY_CAMERA))
            return "/dev/input/" + name;
    }
    return {};
}

}  // namespace lumigrab
