// The two pictures a merge collection holds: the model behind the merge collector window and
// lumigrab-cli capture's merge. Files arrive in capture order; the two most recent stay, the
// newer one replacing the slot filled longest ago. OK merges the pair into one page file.
//
// Thread-bound: the thread that runs the captures.
#pragma once

#include "app/SystemSettings.h"

#include <opencv2/core.hpp>

#include <array>
#include <filesystem>
#include <string>

namespace lumigrab {

struct MergeResult {
    std::filesystem::path written;  // empty when nothing was written
    std::string error;              // why, when nothing was written
};

class MergePair {
public:
    // Adds a captured file. The first file must be readable: its shape sets the slot size (a
    // landscape picture 360 x 240, any other 360 x 320); when it cannot be read nothing changes
    // and the result is false.
    bool AddImage(const std::filesystem::path& file);

    int ImagesAdded() const { return added_; }
    const std::filesystem::path& Slot(int slot) const { return slots_[slot & 1]; }
    cv::Size SlotSize() const { return slotSize_; }
    bool Complete() const { return !slots_[0].empty() && !slots_[1].empty(); }

    // The slot shown first (top or left): 0 in natural order, 1 when swapped.
    int FirstSlot() const { return naturalOrder_ ? 0 : 1; }
    bool Vertical() const { return vertical_; }
    void ToggleArrangement() { vertical_ = !vertical_; }
    void Swap() { naturalOrder_ = !naturalOrder_; }

    // Empties a slot; its file stays on disk. The next file fills it.
    void EmptySlot(int slot);

    // Merges the pair at `base` (".jpg", or ".tif" in black-and-white mode) with the colour mode,
    // quality and resolution of `settings`, the first slot first, `gap` white pixels between.
    // Needs both slots filled.
    MergeResult Merge(const std::filesystem::path& base, const SystemSettings& settings,
                      int gap) const;

    // Deletes the files of both slots from the disk.
    void RemoveSlotFiles() const;

private:
    std::array<std::filesystem::path, 2> slots_;
    int nextSlot_ = 0;
    int added_ = 0;
    bool vertical_ = true;
    bool naturalOrder_ = true;
    cv::Size slotSize_;
};

// Writes one picture alone as a merged page would be written (the same format, colour mode,
// quality and resolution): what becomes of a capture left without a partner.
MergeResult WriteLonePage(const std::filesystem::path& file, const std::filesystem::path& base,
                          const SystemSettings& settings);

}  // namespace lumigrab
