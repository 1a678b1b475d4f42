// The camera listing a user reads to check a new camera, on simulated cameras.
#include "UsbTestRig.h"

#include "camera/usb/CameraReport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumigrab {
namespace {

using test::FakeCameraSpec;
using test::UsbRig;

// The locked camera sets only a port and an open error, so the report lists it but counts it as
// failed; the ids, port 1-2, formats, rates, button and exposure figures the test expects come
// from the fake's defaults.
TEST(CameraReport, ListsIdsFormatsButtonAndProperties) {
    UsbRig rig;
    FakeCameraSpec webcam;
    webcam.card = "HD Webcam";
    webcam.serial = "SN42";
    rig.system->AddCamera(webcam);
    FakeCameraSpec locked;
    locked.port = "1-3";
    locked.openError = EACCES;
    rig.system->AddCamera(locked);

    std::ostringstream out;
    const CameraReportCount count = WriteCameraReport(*rig.system, out);
    EXPECT_EQ(count.listed, 2);
    EXPECT_EQ(count.failed, 1);
    const std::string text = out.str();
    for (const char* part :
         {"/dev/video0  0C45:6366:0  \"HD Webcam\"\n", "  USB port 1-2, serial SN42, external\n",
          "  MJPG: 1280x720 640x480\n", "  YUYV: 640x480\n",
          "  frames per second at 1280x720: 30 15 5\n", "  snapshot button: /dev/input/event3\n",
          "  camera 4 exposure (log2 seconds)  -11..-3 step 1, default -6, now -6 "
          "automatic, can be automatic\n",
          "/dev/video2  0C45:6366:1", "\"video\" group"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
    }
    // The two cameras show up as /dev/video0 and /dev/video2, and the node in between must be left
    // out of the report.
    EXPECT_EQ(text.find("/dev/video1"), std::string::npos) << "metadata node listed";
}

// With no camera the count is zero and not even a header is written.
TEST(CameraReport, NothingAttached) {
    UsbRig rig;
    std::ostringstream out;
    EXPECT_EQ(WriteCameraReport(*rig.system, out).listed, 0);
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace lumigrab
