// The stream a USB camera opened without the device catalogue (lumigrab-cli capture) starts
// with, as the desktop program starts its document camera: the stored capture size in the stored
// stream format (MJPGMODE), else the camera's largest compressed size, since the first size a
// camera lists is often a small one.
//
// Thread rule: like the camera it sets up (the facade owner's thread).
#pragma once

namespace lumigrab {

class CUSBCamra;

// Sets `camera` (set up, not streaming) to that format; a size below 1 means none is stored.
// A camera without compressed sizes and no stored size keeps its own first size. False when
// the camera refused the format (it keeps what it had then).
bool StartAtCaptureSize(CUSBCamra& camera, int storedWidth, int storedHeight, bool compressed);

}  // namespace lumigrab
