// An OCR template from arbitrary file content: it loads or is refused, never a crash, a hang or
// an allocation beyond the file's own size; a loaded one classifies a character without harm.
#include "recognition/OcrClassifierHandle.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The loader reads regular files by path; an in-memory file is one.
    const int fd = memfd_create("template", 0);
    if (fd < 0)
        return 0;
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    lumigrab::ocr::OcrClassifierHandle handle;
    if (handle.LoadTemplate("/proc/self/fd/" + std::to_string(fd))) {
        std::vector<std::uint8_t> character(24 * 24, 0);
        for (int i = 4; i < 20; ++i)
            character[i * 24 + 12] = character[12 * 24 + i] = 220;
        char codes[7] = {};
        double distances[3] = {};
        handle.Recognize(character.data(), 24, 24, codes, 3, distances);
        if (codes[6] != 0)
            std::abort();
    }
    close(fd);
    return 0;
}
