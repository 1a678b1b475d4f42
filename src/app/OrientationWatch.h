// The background watch over the document's orientation: while it runs it looks at the
// document camera's current frame every few hundred milliseconds and reports each angle it
// finds. The detector arrives later; the controller starts and stops the watch through this
// seam when DOCCHECK is on.
//
// Thread rule: Start and the destructor are called on the user-interface thread; the reports
// come from the watch's own thread, and the controller hands them to its thread itself.
#pragma once

#include <functional>
#include <memory>

namespace lumigrab {

class CLumigrabClass;

class IOrientationWatch {
public:
    // Stops the watch and waits until its thread has returned; nothing is reported after.
    virtual ~IOrientationWatch() = default;
};

struct OrientationReports {
    std::function<void(int angle)> detected;  // the document lies turned by angle (0 included)
    std::function<void()> ended;              // the watch stopped on its own
};

// Starts a watch on the document facade, or returns nullptr when none can run.
using OrientationWatchFactory = std::function<std::unique_ptr<IOrientationWatch>(
    CLumigrabClass& document, OrientationReports reports)>;

}  // namespace lumigrab
