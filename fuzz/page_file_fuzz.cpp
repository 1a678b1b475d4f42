// A PDF page from arbitrary file content: it is either embedded or refused with a reason,
// never a crash. The document is saved to check that what was accepted can be written.
#include "output/PdfDocument.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "fuzz-page-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(name.data()));
    }();
    const std::filesystem::path page = folder / "page";
    if (FILE* out = std::fopen(page.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    lumigrab::PdfDocument document;
    std::string error;
    if (document.AddImagePage(page, error))
        document.Save(folder / "out.pdf", error);
    return 0;
}
