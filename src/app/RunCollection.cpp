/*
 * Collects the saved files of a window-less capture run into merged pages, one multi-page
 * document, or both. CollectSaved runs once per capture: it names the document at the first
 * capture that can name it, then sends each file either into the open MergePair or straight to
 * TakeResult. TakeResult adds a result to the document while one is open, else to the outcome's
 * written list. Finish writes a half-filled pair as a lone page, combines the document and hands
 * back the collected outcome. Consumed removes input files only after their result exists, and
 * only while SRC is off.
 */
#include "app/RunCollection.h"

#include "app/CollectionOutput.h"
#include "app/CollectorTexts.h"

#include <utility>

namespace lumigrab {
namespace {

// PDFORTIF is compared with the enum's own values; 0 or any other number means no multi-page
// document.
std::optional<CollectedDocument> DocumentKindOf(int pdfOrTif) {
    if (pdfOrTif == static_cast<int>(CollectedDocument::Pdf))
        return CollectedDocument::Pdf;
    if (pdfOrTif == static_cast<int>(CollectedDocument::Tif))
        return CollectedDocument::Tif;
    return std::nullopt;
}

}  // namespace

void RunCollection::CollectSaved(const CollectedCapture& capture) {
    // The document is named before any merged page of this capture takes the rule's name.
    const auto kind = DocumentKindOf(settings_.PDFORTIF);
    if (kind && !document_) {
        const std::string extension = CollectedDocumentExtension(*kind);
        const std::filesystem::path base =
            CollectionOutputBase(capture, settings_.RECOGNIZE, ui_, extension);
        // An empty base means naming was cancelled or refused. The whole capture is skipped and
        // its files are kept, and document_ stays unset, so the next capture asks for a name
        // again.
        if (base.empty()) {
            for (const std::filesystem::path& file : capture.saved) {
                outcome_.problems.push_back(file.string() +
                                            ": no name for the collected document (free naming "
                                            "cancelled or refused); the picture is kept");
            }
            return;
        }
        // The full file name is the base plus the extension. The policy depends on whether
        // CollectionNameIsTyped says the name came from typing.
        document_.emplace(*kind, std::filesystem::path(base.string() + "." + extension),
                          CollectionNameIsTyped(capture, settings_.RECOGNIZE)
                              ? ReplacePolicy::ReplaceRegular
                              : ReplacePolicy::ClaimNew);
    }
    for (const std::filesystem::path& file : capture.saved) {
        if (settings_.MERGE)
            AddToMerge(file, capture);
        else
            TakeResult(file);
    }
}

void RunCollection::AddToMerge(const std::filesystem::path& file, const CollectedCapture& capture) {
    // A pair is named at the capture that brings its first file; its second file may come from a
    // later capture and does not rename it.
    if (!pair_) {
        pairBase_ = CollectionOutputBase(capture, settings_.RECOGNIZE, ui_, std::nullopt);
        if (pairBase_.empty()) {
            outcome_.problems.push_back(file.string() +
                                        ": no name for the merged page (free naming cancelled or "
                                        "refused); the picture is kept");
            return;
        }
        pair_.emplace();
    }
    // An unreadable file does not occupy a slot here, so the next file can still complete the
    // pair.
    if (!pair_->AddImage(file)) {
        outcome_.problems.push_back(file.string() + ": cannot be read; nothing to merge");
        return;
    }
    if (!pair_->Complete())
        return;
    const MergeResult merged = pair_->Merge(pairBase_, settings_, 0);
    // The slot paths are copied before the pair is reset, because the inputs are removed only
    // after the merge is known to have been written.
    const std::vector<std::filesystem::path> inputs = {pair_->Slot(0), pair_->Slot(1)};
    pair_.reset();
    // On a failed merge neither input is removed, and the pair is already reset, so the next file
    // starts a new pair.
    if (merged.written.empty()) {
        outcome_.problems.push_back(merged.error);
        return;
    }
    Consumed(inputs);
    TakeResult(merged.written);
}

void RunCollection::TakeResult(const std::filesystem::path& file) {
    if (document_)
        document_->AddPage(file);
    else
        outcome_.written.push_back(file);
}

void RunCollection::Consumed(const std::vector<std::filesystem::path>& files) {
    if (!settings_.SRC)
        PageCollection::RemoveFiles(files);
}

RunCollectionOutcome RunCollection::Finish() {
    if (pair_) {
        // Only slot 0 can be filled here, because a complete pair is merged as soon as its second
        // file arrives.
        const std::filesystem::path lone = pair_->Slot(0);
        pair_.reset();
        const MergeResult page = WriteLonePage(lone, pairBase_, settings_);
        if (page.written.empty()) {
            outcome_.problems.push_back(page.error);
        } else {
            outcome_.notes.push_back(lone.string() + ": " +
                                     MergeNeedsTwoPicturesText(settings_.Current) +
                                     "; written alone as " + page.written.string());
            Consumed({lone});
            TakeResult(page.written);
        }
    }
    if (document_) {
        const CombineResult combined = document_->Combine();
        outcome_.problems.insert(outcome_.problems.end(), combined.problems.begin(),
                                 combined.problems.end());
        if (combined.written) {
            outcome_.written.push_back(combined.document);
            Consumed(combined.included);
        }
        document_.reset();
    }
    // std::exchange returns the outcome and leaves an empty one behind, so the same object can
    // collect another run.
    return std::exchange(outcome_, {});
}

}  // namespace lumigrab
