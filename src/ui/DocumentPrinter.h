// Prints an image file on one sheet, as a photocopier would: the print dialog picks the printer,
// the picture is placed at its own size (from XDPI and YDPI) or scaled to the page, centred
// (PlacePrint), and every job is noted in the text log "log.log". A cancelled dialog, a printer
// that cannot start or finish the job, or a picture that cannot be read shows the print failure
// text; nothing is deleted here, the caller's file stays as it was.
//
// Thread rule: thread-bound to the user-interface thread.
#pragma once

#include "app/SystemSettings.h"
#include "app/UiPort.h"
#include "util/TextLog.h"

#include <filesystem>
#include <functional>
#include <string>

class QPrinter;

namespace lumigrab {

// "打印失败", "列印失敗", "Print failure"; empty for an unknown language.
const char* PrintFailureText(int language);

class DocumentPrinter {
public:
    // Sets up the printer for a job; false when the user cancelled or no printer is there.
    using ChoosePrinter = std::function<bool(QPrinter&)>;

    // The print dialog (one page, no selection) over the active window.
    static bool RunPrintDialog(QPrinter& printer);

    // Starts the text log.
    DocumentPrinter(int language, IUiPort& ui, ChoosePrinter choose = &RunPrintDialog);

    void SetSettings(const SystemSettings& settings) { settings_ = settings; }

    // True when the job was run to its end.
    bool PrintFile(const std::filesystem::path& path);

private:
    bool Fail();

    int language_;
    IUiPort& ui_;
    ChoosePrinter choose_;
    SystemSettings settings_;
    TextLog log_;
};

}  // namespace lumigrab
