// lumigrab-cli devices: the attached cameras with ids, formats, sizes and controls.
#include "camera/usb/CameraReport.h"
#include "cli/Command.h"

namespace lumigrab::cli {
namespace {

// Writes the report on all cameras to standard output through WriteCameraReport and turns its
// counts into the exit status. The status is 1 when nothing was listed or any listed device
// failed, and 0 otherwise.
int RunDevices(CommandContext& context, std::span<const std::string> args) {
    if (!args.empty())
        return UsageError(context, "takes no arguments");
    const CameraReportCount count = WriteCameraReport(*SystemVideoAccess(), context.out);
    // With no device listed, the report says nothing, so the reason goes to standard error under
    // the device path pattern.
    if (count.listed == 0) {
        ReportFailure(context, "/dev/video*", "no video capture device found");
        return kExitSomeFailed;
    }
    return count.failed == 0 ? kExitSuccess : kExitSomeFailed;
}

}  // namespace

extern const Command kDevicesCommand;
const Command kDevicesCommand{
    "devices",
    "list the cameras with ids, formats, sizes and controls",
    "devices\n"
    "\n"
    "Lists every video capture device: its path, its USB ids as VID:PID:INDEX (the form\n"
    "--camera takes), its name, USB port and serial number, the MJPG and YUYV frame sizes,\n"
    "the frame rates, the snapshot button's input device and each image and camera property\n"
    "with its range, default and current value. Exposure is given in log2 seconds (-3 is\n"
    "1/8 s). A device that cannot be opened is listed with the reason and the remedy.\n"
    "Exit status 1 when no device is found or one cannot be opened.\n",
    RunDevices,
};

}  // namespace lumigrab::cli
