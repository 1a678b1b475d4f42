/*
 * Keeps four slots plus a position-to-slot map that Add rotates once the slots are full, so At
 * reads the strip top to bottom; ReducedThumbnail shrinks a file's picture into the form Add
 * expects.
 */
#include "app/ThumbnailStrip.h"

#include "imaging/ImageFileReader.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {

void ThumbnailStrip::Add(const std::filesystem::path& file, const cv::Mat& picture) {
    // Slots are reused in turn: the fifth thumbnail (count_ 4) goes to slot 0 and the sixth to
    // slot 1.
    const int slot = count_ % kThumbnailSlots;
    if (count_ >= kThumbnailSlots) {
        // The slot taking the new thumbnail moves to the bottom, the others up by one.
        auto position = std::find(order_.begin(), order_.end(), slot);
        // With order_ {0,1,2,3} and slot 0 the rotation gives {1,2,3,0}; the next add, for slot 1,
        // gives {2,3,0,1}.
        std::rotate(position, position + 1, order_.end());
    }
    ThumbnailSlot& target = slots_[slot];
    target.file = file;
    if (!picture.empty() || target.picture.empty())
        target.picture = picture;
    ++count_;
}

const ThumbnailSlot& ThumbnailStrip::At(int position) const {
    return slots_[order_[std::clamp(position, 0, kThumbnailSlots - 1)]];
}

void ThumbnailStrip::Clear(int position) {
    if (position < 0 || position >= kThumbnailSlots)
        return;
    slots_[order_[position]] = {};
}

cv::Mat ReducedThumbnail(const std::filesystem::path& file) {
    const cv::Mat picture = ReadImageFile(file);
    if (picture.empty())
        return {};
    // A 4000x3000 picture gets 320/4000 = 0.08 and becomes 320x240; a 200x100 one gets 1 and is
    // returned unscaled.
    const double scale =
        std::min(1.0, double(kThumbnailSide) / std::max(picture.cols, picture.rows));
    if (scale >= 1.0)
        return picture;
    cv::Mat reduced;
    cv::resize(picture, reduced, cv::Size(), scale, scale, cv::INTER_AREA);
    return reduced;
}

}  // namespace lumigrab
