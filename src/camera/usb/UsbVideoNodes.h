// The video capture nodes of the system and the USB device behind each, read from sysfs and
// the nodes' own capabilities. A UVC camera makes a capture node and a metadata node; only the
// capture node is listed.
//
// Reentrant (all state is in the IVideoSystem).
#pragma once

#include "camera/usb/VideoSystem.h"

#include <string>
#include <vector>

namespace lumigrab {

struct UsbVideoNode {
    std::string path;  // /dev/videoN
    int number = 0;    // N
    std::string card;  // the driver's card name (V4L2 card, else the sysfs name)
    // Four upper-case hex digits each; empty for a node that is not on USB.
    std::string vid;
    std::string pid;
    std::string serial;     // USB serial number; may be empty
    std::string port;       // USB port path, such as 1-2.3
    std::string usbDevice;  // sysfs folder of the USB device
    bool builtIn = false;   // the USB port is marked fixed (a laptop's own camera)
    // errno of opening the node to read its capabilities (0: read). A node we may not open is
    // still listed when sysfs shows it is a camera's first node, so the user learns why.
    int openError = 0;
};

// Capture nodes in the order of their numbers.
std::vector<UsbVideoNode> ListCaptureNodes(IVideoSystem& system);

// Upper-cased text.
std::string UpperHex(std::string text);

// The index-th node (from 0) with this vid and pid (any case); nullptr when there is none.
const UsbVideoNode* FindByIds(const std::vector<UsbVideoNode>& nodes, const std::string& vid,
                              const std::string& pid, int index);
// Whether the node has this vid and pid and its serial number or port path equals the
// instance text (any case).
bool MatchesInstance(const UsbVideoNode& node, const std::string& vid, const std::string& pid,
                     const std::string& instance);
// The first node whose card name or device path equals name exactly; nullptr when none.
const UsbVideoNode* FindByName(const std::vector<UsbVideoNode>& nodes, const std::string& name);

// The input event node (/dev/input/eventN) of the same USB device that can report the camera
// key; empty when the device has none.
std::string FindSnapshotButtonNode(IVideoSystem& system, const UsbVideoNode& node);

}  // namespace lumigrab
