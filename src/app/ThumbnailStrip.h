// The thumbnail strip of the main window: four slots in a column showing the last four
// outputs, oldest at the top. The first four thumbnails fill the slots top to bottom; from then
// on the top slot takes the new one and moves to the bottom while the others move up.
//
// Thread rule: thread-bound (the user-interface thread).
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <filesystem>

namespace lumigrab {

inline constexpr int kThumbnailSlots = 4;
// Pictures are kept at most this many pixels on their longer side: enough for a slot on a
// high-density screen, little memory.
inline constexpr int kThumbnailSide = 320;

struct ThumbnailSlot {
    std::filesystem::path file;  // empty: an empty slot
    cv::Mat picture;             // reduced display picture; empty: the document symbol
    bool Filled() const { return !file.empty(); }
};

class ThumbnailStrip {
public:
    // `picture` is the reduced display picture (ReducedThumbnail); an empty one shows the
    // document symbol. A slot whose picture could not be loaded keeps its previous picture.
    void Add(const std::filesystem::path& file, const cv::Mat& picture);
    // The slot shown at `position` (0 top to 3 bottom).
    const ThumbnailSlot& At(int position) const;
    // Empties the slot at `position`; the others keep their places.
    void Clear(int position);
    // Thumbnails added since the start.
    int Count() const { return count_; }

private:
    std::array<ThumbnailSlot, kThumbnailSlots> slots_;
    std::array<int, kThumbnailSlots> order_{0, 1, 2, 3};  // position -> slot
    int count_ = 0;
};

// The picture of `file` reduced to fit kThumbnailSide, or empty when it cannot be read.
// Reentrant: captures load their thumbnails off the user-interface thread.
cv::Mat ReducedThumbnail(const std::filesystem::path& file);

}  // namespace lumigrab
