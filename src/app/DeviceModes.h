// The device modes: which camera roles run and where their previews sit in the preview area.
// Mode 0 document, 1 portrait, 2 additional, 3 document and portrait, 4 document and
// additional, 5 portrait and additional side by side, 6 all three. The window draws the
// previews where the layout says; the controller places the facades' previews the same way.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <array>

namespace lumigrab {

enum class DeviceRole : int { Document = 0, Portrait = 1, Additional = 2 };
inline constexpr int kRoleCount = 3;
inline constexpr int kDeviceModeCount = 7;

// The small previews of the shared modes: 150 pixels wide, 139 high, above the document.
inline constexpr int kCornerPreviewWidth = 150;
inline constexpr int kCornerPreviewHeight = 139;
inline constexpr int kCornerBandHeight = 140;

struct RolePlacement {
    bool shown = false;
    cv::Rect rect;  // in the preview area's parent coordinates
};

struct PreviewLayout {
    int mode = -1;  // -1: nothing shown yet
    std::array<RolePlacement, kRoleCount> roles;
    // Modes 3 and 4 with picture-in-picture on: the second role is not shown on its own; its
    // picture runs inside the document preview at pictureInPictureRect (frame coordinates).
    bool pictureInPicture = false;
    cv::Rect pictureInPictureRect;

    const RolePlacement& Of(DeviceRole role) const { return roles[static_cast<int>(role)]; }
};

// The roles a mode runs, document first.
bool ModeUsesRole(int mode, DeviceRole role);

// The layout of `mode` in `area`. With picture-in-picture on, modes 3 and 4 show the document
// over the whole area and the second role inside it at (0, 0, secondSize).
PreviewLayout LayoutForMode(int mode, const cv::Rect& area, bool pictureInPicture,
                            const cv::Size& secondSize);

// The role the rotate buttons, the crop buttons and recording act on in `mode`: the portrait in
// modes 1 and 5, the additional camera in mode 2, else the document.
DeviceRole CurrentRole(int mode);

}  // namespace lumigrab
