/*
 * Routes the saved files of each capture into at most one merge window and one multi-page window.
 * Each window is created on the first capture that needs it and receives the files of later
 * captures. The windows delete themselves on close, and the QPointer members then read null, so
 * the next capture opens a fresh window. Each window gets a done callback that tells the
 * controller the window closed and passes any written file to finished_.
 */
#include "ui/CollectorHost.h"

#include "app/CollectionOutput.h"
#include "app/MainController.h"

namespace lumigrab {

CCollectorHost::CCollectorHost(MainController& controller, IUiPort& ui, QWidget* owner,
                               std::function<void(const std::filesystem::path&)> finished)
    : controller_(controller), ui_(ui), owner_(owner), finished_(std::move(finished)) {}

CCollectorHost::~CCollectorHost() {
    // A window that already closed left a null pointer, and deleting null does nothing.
    delete merge_.data();
    delete pages_.data();
}

void CCollectorHost::Collect(const CollectedCapture& capture) {
    const SystemSettings& settings = controller_.Settings();
    // Builds the close callback for one window. An empty path means nothing was written, so
    // finished_ is not called.
    const auto done = [this](CollectorWindow window) {
        return [this, window](const std::filesystem::path& written) {
            controller_.SetCollectorOpen(window, false);
            if (finished_ && !written.empty())
                finished_(written);
        };
    };
    if (settings.MERGE) {
        if (!merge_) {
            const std::filesystem::path base =
                CollectionOutputBase(capture, settings.RECOGNIZE, ui_, std::nullopt);
            // Returning here also skips the page collector for this capture.
            if (base.empty())
                return;  // free naming cancelled: the captures stay under their own names
            merge_ = new CShowImageDlg(settings.Current, settings, base, ui_,
                                       done(CollectorWindow::Merge));
            controller_.SetCollectorOpen(CollectorWindow::Merge, true);
            // With delete-on-close, merge_ becomes null once the window closes.
            merge_->setAttribute(Qt::WA_DeleteOnClose);
            merge_->move(0, 0);
            merge_->show();
        }
        for (const std::filesystem::path& file : capture.saved)
            merge_->AddImage(file);
        // Gives activation back to the owner window after the merge window was shown or fed.
        if (owner_)
            owner_->activateWindow();
    }
    // Only values 1 and 2 are cast to a CollectedDocument kind; any other value opens no page
    // collector.
    if (settings.PDFORTIF == 1 || settings.PDFORTIF == 2) {
        const auto kind = static_cast<CollectedDocument>(settings.PDFORTIF);
        if (!pages_) {
            const std::string extension = CollectedDocumentExtension(kind);
            const std::filesystem::path base =
                CollectionOutputBase(capture, settings.RECOGNIZE, ui_, extension);
            if (base.empty())
                return;
            // The file is the naming base plus "." plus the extension. A typed name uses
            // ReplaceRegular, and any other name uses ClaimNew.
            pages_ = new CMultiPageDlg(
                kind, settings.Current, settings, base.string() + "." + extension, ui_,
                done(CollectorWindow::Pages), owner_,
                CollectionNameIsTyped(capture, settings.RECOGNIZE) ? ReplacePolicy::ReplaceRegular
                                                                   : ReplacePolicy::ClaimNew);
            controller_.SetCollectorOpen(CollectorWindow::Pages, true);
            pages_->setAttribute(Qt::WA_DeleteOnClose);
            pages_->show();
        }
        for (const std::filesystem::path& file : capture.saved)
            pages_->AddPage(file);
    }
}

void CCollectorHost::End(CollectorWindow window) {
    // Does nothing when the chosen window is not open.
    if (window == CollectorWindow::Merge && merge_)
        merge_->reject();  // cancel: nothing merged, the pictures stay
    else if (window == CollectorWindow::Pages && pages_)
        pages_->EndKeepingPages();
}

}  // namespace lumigrab
