// The main window's merge and page collectors: a capture while the merge or a multi-page file is
// ticked hands its files here. The first such capture opens the collector window, named by the
// naming rule at that capture (or by its first barcode with barcode names on); later captures add
// to it until it is finished with OK, combined or cancelled, or until its box in the main
// window is unticked: that ends it without a document and keeps every captured file (a merge
// collector's two pictures, a page collector's pages, whatever SRC says), so nothing the user
// captured is lost by a click on a check box.
//
// Thread rule: thread-bound to the user-interface thread.
#pragma once

#include "app/CaptureCommand.h"
#include "app/MainWindowState.h"
#include "app/UiPort.h"
#include "ui/MultiPageDlg.h"
#include "ui/ShowImageDlg.h"

#include <QPointer>

#include <filesystem>
#include <functional>

namespace lumigrab {

class MainController;

class CCollectorHost {
public:
    // `finished` receives each file a collector wrote (for the thumbnail strip).
    CCollectorHost(MainController& controller, IUiPort& ui, QWidget* owner,
                   std::function<void(const std::filesystem::path&)> finished = {});
    ~CCollectorHost();

    void Collect(const CollectedCapture& capture);
    // Ends a collector window without a document, keeping the captured files.
    void End(CollectorWindow window);

private:
    MainController& controller_;
    IUiPort& ui_;
    QWidget* owner_;
    std::function<void(const std::filesystem::path&)> finished_;
    QPointer<CShowImageDlg> merge_;
    QPointer<CMultiPageDlg> pages_;
};

}  // namespace lumigrab
