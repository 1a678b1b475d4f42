/*
 * Maps display modes 0 to 6 to the camera roles they show and lays out their preview rectangles in
 * a given area. Modes 0 to 2 show one role, modes 3 and 4 show the document with the portrait or
 * additional role, mode 5 shows portrait and additional together, and mode 6 shows all three.
 * Rectangles are recorded per role, indexed by the role's enum value.
 */
#include "app/DeviceModes.h"

namespace lumigrab {
namespace {

// Right and bottom are exclusive edges, so edges 10 and 30 give an extent of 20.
cv::Rect FromEdges(int left, int top, int right, int bottom) {
    return {left, top, right - left, bottom - top};
}

void Show(PreviewLayout& layout, DeviceRole role, const cv::Rect& rect) {
    layout.roles[static_cast<int>(role)] = {true, rect};
}

}  // namespace

bool ModeUsesRole(int mode, DeviceRole role) {
    switch (role) {
        case DeviceRole::Document:
            return mode == 0 || mode == 3 || mode == 4 || mode == 6;
        case DeviceRole::Portrait:
            return mode == 1 || mode == 3 || mode == 5 || mode == 6;
        case DeviceRole::Additional:
            return mode == 2 || mode == 4 || mode == 5 || mode == 6;
    }
    return false;
}

DeviceRole CurrentRole(int mode) {
    if (mode == 1 || mode == 5)
        return DeviceRole::Portrait;
    if (mode == 2)
        return DeviceRole::Additional;
    // Modes 0, 3, 4 and 6, and any number outside the known modes, answer Document; mode 5 answers
    // Portrait.
    return DeviceRole::Document;
}

PreviewLayout LayoutForMode(int mode, const cv::Rect& area, bool pictureInPicture,
                            const cv::Size& secondSize) {
    PreviewLayout layout;
    // An unknown mode returns the default-constructed layout unchanged.
    if (mode < 0 || mode >= kDeviceModeCount)
        return layout;
    layout.mode = mode;
    const int left = area.x;
    const int top = area.y;
    const int right = area.x + area.width;
    const int bottom = area.y + area.height;
    // The document below a band that holds the small previews of the other roles.
    const cv::Rect belowBand = FromEdges(left, top + kCornerBandHeight, right, bottom);
    const cv::Rect topRight =
        FromEdges(right - kCornerPreviewWidth, top, right, top + kCornerPreviewHeight);
    const cv::Rect topLeft =
        FromEdges(left, top, left + kCornerPreviewWidth, top + kCornerPreviewHeight);
    switch (mode) {
        case 0:
            Show(layout, DeviceRole::Document, area);
            break;
        case 1:
            Show(layout, DeviceRole::Portrait, area);
            break;
        case 2:
            Show(layout, DeviceRole::Additional, area);
            break;
        case 3:
        case 4: {
            const DeviceRole second = mode == 3 ? DeviceRole::Portrait : DeviceRole::Additional;
            // In picture-in-picture the document fills the whole area and the second role gets no
            // rectangle of its own. The inset sits at the origin with the second camera's size.
            if (pictureInPicture) {
                Show(layout, DeviceRole::Document, area);
                layout.pictureInPicture = true;
                layout.pictureInPictureRect = {0, 0, secondSize.width, secondSize.height};
            } else {
                Show(layout, DeviceRole::Document, belowBand);
                Show(layout, second, topRight);
            }
            break;
        }
        case 5: {
            // Side by side, each half as wide and three quarters of that high, centred.
            const int half = area.width / 2;
            const int height = half * 3 / 4;
            const int y = top + (area.height - height) / 2;
            Show(layout, DeviceRole::Additional,
                 FromEdges(left + 1, y + 1, left + half - 1, y + height - 1));
            Show(layout, DeviceRole::Portrait,
                 FromEdges(left + half, y, left + 2 * half, y + height));
            break;
        }
        case 6:
            Show(layout, DeviceRole::Document, belowBand);
            Show(layout, DeviceRole::Portrait, topRight);
            Show(layout, DeviceRole::Additional, topLeft);
            break;
    }
    return layout;
}

}  // namespace lumigrab
