// Camera source texts, as the command line and the desktop program take them, and opening a
// facade on one:
//   demo                     the virtual document camera
//   file:PATH                a picture file, or a folder of pictures shown in turn
//   http://HOST:PORT/INDEX   camera INDEX of a camera server
//   /dev/videoN              a video device by path
//   VID:PID[:INDEX]          a USB camera by its four-hex-digit vendor and product ids
#pragma once

#include "camera/LumigrabClass.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumigrab {

// What a source text names: the facade's kind and the arguments of its set-up.
struct CameraSource {
    int kind = kSourceKindUsb;
    std::string vid;
    std::string pid;
    std::string deviceName;
    int index = 0;

    bool operator==(const CameraSource&) const = default;
};

// nullopt when the text is none of the forms above.
std::optional<CameraSource> ParseCameraSource(std::string_view text);

struct OpenedCamera {
    std::unique_ptr<CLumigrabClass> facade;  // null unless status is 0
    HRESULT status = E_FAIL;
    std::string error;  // why it failed, for the user; empty on success
};

// A facade on the source with its preview made (showing on display when one is given); not
// yet running: call Run().
OpenedCamera OpenCamera(std::string_view source, IPreviewDisplay* display = nullptr,
                        const FrameSourceFactory& factory = CreateFrameSource);

// Waits until the facade's preview has a current frame, looking every few milliseconds, at
// most `bound`; true when it has one.
bool WaitForCurrentFrame(CLumigrabClass& facade, std::chrono::milliseconds bound);

}  // namespace lumigrab
