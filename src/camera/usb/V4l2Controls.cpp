/*
 * Maps the frame-source property numbers onto V4L2 controls and reads and writes them through
 * IVideoSystem ioctls on an open node. BindingFor picks the value control and, where there is one,
 * the automatic control. ReadPropertyRange, ReadProperty and WritePropertySnapped then query, get
 * and set those controls. Only exposure is converted between the driver's 100-microsecond units
 * and whole log2 seconds, and its automatic control is a menu rather than a switch. Driver
 * failures come back as ErrnoStatus of the errno.
 */
#include "camera/usb/V4l2Controls.h"

#include "camera/usb/UsbStatus.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>

namespace lumigrab {
namespace {

constexpr double kUnitsPerSecond = 10000.0;  // the driver counts exposure in 100 us

struct Control {
    v4l2_queryctrl query{};
    bool present = false;
};

Control Query(IVideoSystem& system, int fd, std::uint32_t id) {
    Control control;
    // A binding without an automatic control has id 0, which counts as absent without any ioctl.
    if (id == 0)
        return control;
    control.query.id = id;
    // A control the driver lists but marks disabled also counts as absent.
    control.present = system.Ioctl(fd, VIDIOC_QUERYCTRL, &control.query) == 0 &&
                      (control.query.flags & V4L2_CTRL_FLAG_DISABLED) == 0;
    return control;
}

int GetControl(IVideoSystem& system, int fd, std::uint32_t id, long& value) {
    v4l2_control control{};
    control.id = id;
    const int result = system.Ioctl(fd, VIDIOC_G_CTRL, &control);
    // value keeps its old content when the get fails.
    if (result == 0)
        value = control.value;
    return result;
}

int SetControl(IVideoSystem& system, int fd, std::uint32_t id, long value) {
    v4l2_control control{};
    control.id = id;
    control.value = static_cast<std::int32_t>(value);
    return system.Ioctl(fd, VIDIOC_S_CTRL, &control);
}

bool IsAutomatic(const ControlBinding& binding, long autoValue) {
    // For the exposure menu, any mode but manual counts as automatic; a plain switch is automatic
    // when nonzero.
    return binding.automaticIsMenu ? autoValue != V4L2_EXPOSURE_MANUAL : autoValue != 0;
}

// Switches the automatic control; a menu takes the first automatic mode the camera accepts.
int SetAutomatic(IVideoSystem& system, int fd, const ControlBinding& binding, bool on) {
    if (!binding.automaticIsMenu)
        return SetControl(system, fd, binding.automatic, on ? 1 : 0);
    if (!on)
        return SetControl(system, fd, binding.automatic, V4L2_EXPOSURE_MANUAL);
    const int result = SetControl(system, fd, binding.automatic, V4L2_EXPOSURE_APERTURE_PRIORITY);
    return result == 0 ? 0 : SetControl(system, fd, binding.automatic, V4L2_EXPOSURE_AUTO);
}

long ToProperty(const ControlBinding& binding, long driverValue) {
    return binding.log2Seconds ? ExposureUnitsToLog2Seconds(driverValue) : driverValue;
}

}  // namespace

long ExposureUnitsToLog2Seconds(long units) {
    // Values below 1 are taken as 1 so log2 stays finite; for example, 1250 units is 0.125 s,
    // which gives -3.
    return std::lround(std::log2(static_cast<double>(std::max(1L, units)) / kUnitsPerSecond));
}

long Log2SecondsToExposureUnits(long log2Seconds) {
    // The clamp keeps the exponent within int for ldexp; -3 gives 10000/8 = 1250 units, and -20
    // rounds to 0 and is raised to 1 unit.
    const long clamped = std::clamp(log2Seconds, -30L, 30L);
    return std::max(1L, std::lround(std::ldexp(kUnitsPerSecond, static_cast<int>(clamped))));
}

std::optional<ControlBinding> BindingFor(PropertyFamily family, long property) {
    // Any family other than Image is read as Camera.
    if (family == PropertyFamily::Image) {
        switch (property) {
            case 0:
                return ControlBinding{V4L2_CID_BRIGHTNESS, 0, false, false};
            case 1:
                return ControlBinding{V4L2_CID_CONTRAST, 0, false, false};
            case 2:
                return ControlBinding{V4L2_CID_HUE, V4L2_CID_HUE_AUTO, false, false};
            case 3:
                return ControlBinding{V4L2_CID_SATURATION, 0, false, false};
            case 4:
                return ControlBinding{V4L2_CID_SHARPNESS, 0, false, false};
            case 5:
                return ControlBinding{V4L2_CID_GAMMA, 0, false, false};
            case 7:
                return ControlBinding{V4L2_CID_WHITE_BALANCE_TEMPERATURE,
                                      V4L2_CID_AUTO_WHITE_BALANCE, false, false};
            case 8:
                return ControlBinding{V4L2_CID_BACKLIGHT_COMPENSATION, 0, false, false};
            case 9:
                return ControlBinding{V4L2_CID_GAIN, V4L2_CID_AUTOGAIN, false, false};
            default:
                return std::nullopt;
        }
    }
    switch (property) {
        case 0:
            return ControlBinding{V4L2_CID_PAN_ABSOLUTE, 0, false, false};
        case 1:
            return ControlBinding{V4L2_CID_TILT_ABSOLUTE, 0, false, false};
        case 3:
            return ControlBinding{V4L2_CID_ZOOM_ABSOLUTE, 0, false, false};
        case 4:
            // This is the only binding with a menu automatic control and log2-second values.
            return ControlBinding{V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO, true, true};
        case 5:
            return ControlBinding{V4L2_CID_IRIS_ABSOLUTE, 0, false, false};
        case 6:
            return ControlBinding{V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO, false, false};
        default:
            return std::nullopt;
    }
}

HRESULT ReadPropertyRange(IVideoSystem& system, int fd, const ControlBinding& binding,
                          PropertyRange& range) {
    const Control value = Query(system, fd, binding.value);
    if (!value.present)
        return E_FAIL;
    const v4l2_queryctrl& q = value.query;
    // For a driver range of 1..5000 units, log2(0.0001) = -13.3 rounds up to -13, and log2(0.5)
    // stays -1 because the 1e-9 slack absorbs rounding error at exact powers of two.
    if (binding.log2Seconds) {
        // Whole log2 steps that stay inside the driver's range.
        range.minimum = static_cast<long>(
            std::ceil(std::log2(std::max(1, q.minimum) / kUnitsPerSecond) - 1e-9));
        range.maximum = static_cast<long>(
            std::floor(std::log2(std::max(1, q.maximum) / kUnitsPerSecond) + 1e-9));
        // When no whole log2 step fits, the maximum is raised to the minimum so the range is never
        // inverted.
        range.maximum = std::max(range.minimum, range.maximum);
        range.step = 1;
        range.defaultValue =
            std::clamp(ExposureUnitsToLog2Seconds(q.default_value), range.minimum, range.maximum);
    } else {
        range.minimum = q.minimum;
        range.maximum = q.maximum;
        // A zero step is reported as 1, so the snapping in WritePropertySnapped never divides by
        // zero.
        range.step = std::max(1, q.step);
        range.defaultValue = q.default_value;
    }
    // Automatic mode is offered only when the driver exposes an enabled automatic control.
    range.flags = Query(system, fd, binding.automatic).present ? kFlagsAutomatic | kFlagsManual
                                                               : kFlagsManual;
    return S_OK;
}

HRESULT ReadProperty(IVideoSystem& system, int fd, const ControlBinding& binding, long& value,
                     long& flags) {
    long driverValue = 0;
    // For example, a busy device's -EBUSY becomes ErrnoStatus(EBUSY).
    if (const int result = GetControl(system, fd, binding.value, driverValue); result < 0)
        return ErrnoStatus(-result);
    long autoValue = 0;
    // With no automatic control, or when reading it fails, the property reports manual.
    const bool automatic = Query(system, fd, binding.automatic).present &&
                           GetControl(system, fd, binding.automatic, autoValue) == 0 &&
                           IsAutomatic(binding, autoValue);
    value = ToProperty(binding, driverValue);
    flags = automatic ? kFlagsAutomatic : kFlagsManual;
    return S_OK;
}

HRESULT WritePropertySnapped(IVideoSystem& system, int fd, const ControlBinding& binding,
                             long& value) {
    PropertyRange range;
    if (const HRESULT status = ReadPropertyRange(system, fd, binding, range); status != S_OK)
        return status;
    const bool canBeAutomatic = (range.flags & kFlagsAutomatic) != 0;
    const auto toDriver = [&](long propertyValue) {
        return binding.log2Seconds ? Log2SecondsToExposureUnits(propertyValue) : propertyValue;
    };
    if (value < range.minimum || value > range.maximum) {
        value = range.defaultValue;
        if (!canBeAutomatic) {
            const int result = SetControl(system, fd, binding.value, toDriver(value));
            return result < 0 ? ErrnoStatus(-result) : S_OK;
        }
        // The manual value goes first: many cameras refuse it once automatic mode holds it.
        SetControl(system, fd, binding.value, toDriver(value));
        const int result = SetAutomatic(system, fd, binding, true);
        return result < 0 ? ErrnoStatus(-result) : S_OK;
    }
    // Integer division snaps down: with minimum 0 and step 10, 37 becomes 30. For exposure, -5 is
    // kept and becomes 10000/32 = 312.5, rounded to 313 units.
    value = range.minimum + range.step * ((value - range.minimum) / range.step);
    if (canBeAutomatic) {
        // Switching to manual comes first, so the value is not written while automatic mode holds
        // the control; a failed switch returns here with no value written.
        if (const int result = SetAutomatic(system, fd, binding, false); result < 0)
            return ErrnoStatus(-result);
    }
    const int result = SetControl(system, fd, binding.value, toDriver(value));
    return result < 0 ? ErrnoStatus(-result) : S_OK;
}

}  // namespace lumigrab
