// The merge and page collections of a capture run without windows (lumigrab-cli capture): the
// captures' files are collected as the collector windows would collect them, and Finish does what
// their OK does.
//
// - Merge (MERGE on): the saved files are merged in pairs in the order they were saved (first and
//   second, third and fourth, ...), one above the other, the earlier on top, each pair into a
//   page named by the naming rule at the capture that brought its first file. A file left
//   without a partner at the end (an odd count, or a run of one capture) is written alone as such
//   a page, with a note.
// - Multi-page (PDFORTIF 1 or 2): the saved files become the pages of one TIF or PDF named by the
//   naming rule at the first capture; a run of one capture gives a one-page document.
// - Both on: the merged pages (and a lone one) are the pages of the document.
// The files that went into a merge or a document are removed afterwards unless SRC keeps the
// single images; files whose result could not be written are always kept.
//
// Thread-bound: the thread that runs the captures.
#pragma once

#include "app/CaptureCommand.h"
#include "app/MergePair.h"
#include "app/PageCollection.h"
#include "app/SystemSettings.h"
#include "app/UiPort.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumigrab {

struct RunCollectionOutcome {
    std::vector<std::filesystem::path> written;  // the collected files, in the order written
    std::vector<std::string> problems;           // failures ("FILE: REASON"); files are kept
    std::vector<std::string> notes;              // things done differently than asked
};

class RunCollection : public ICaptureFollowUp {
public:
    // `settings`: the copy the captures are saved with (MERGE, PDFORTIF, SRC, RECOGNIZE, COLOR,
    // JPGQuality, XDPI, YDPI are read).
    RunCollection(const SystemSettings& settings, IUiPort& ui) : settings_(settings), ui_(ui) {}

    void AddThumbnail(const std::filesystem::path&, const std::filesystem::path&) override {}
    void CollectSaved(const CollectedCapture& capture) override;

    // Writes what is still open (a lone merge page, the document) and returns everything the
    // run collected. The collection is empty afterwards.
    RunCollectionOutcome Finish();

private:
    void AddToMerge(const std::filesystem::path& file, const CollectedCapture& capture);
    void TakeResult(const std::filesystem::path& file);
    void Consumed(const std::vector<std::filesystem::path>& files);

    SystemSettings settings_;
    IUiPort& ui_;
    std::optional<MergePair> pair_;
    std::filesystem::path pairBase_;
    std::optional<PageCollection> document_;
    RunCollectionOutcome outcome_;
};

}  // namespace lumigrab
