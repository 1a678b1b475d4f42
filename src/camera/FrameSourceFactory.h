// Which class of frame source a facade creates for its source kind.
#pragma once

#include "camera/VideoBaseClass.h"

#include <functional>
#include <memory>

namespace lumigrab {

// Source kinds. Any value without a class of its own stands for a USB camera.
enum SourceKind : int {
    kSourceKindUsb = 0,
    kSourceKindHttp = 1,
    kSourceKindVendor = 2,
    kSourceKindVirtual = 3,    // the virtual document camera
    kSourceKindImageFile = 4,  // pictures replayed from a file or folder
};

using FrameSourceFactory = std::function<std::unique_ptr<CVideoBaseClass>(int kind)>;

// A new, not yet set-up source of the kind; nullptr for a kind this build cannot drive.
std::unique_ptr<CVideoBaseClass> CreateFrameSource(int kind);

}  // namespace lumigrab
