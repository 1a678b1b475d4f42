// A program outside the source tree using the installed headers and library.
#include <lumigrab/util/DiagnosticLog.h>
#include <lumigrab/util/RandomEx.h>
#include <lumigrab/util/StringAndFilePro.h>
#include <lumigrab/util/TextLog.h>
#include <lumigrab/util/TraceLogFolder.h>

#include <cstdio>
#include <cstring>

int main() {
    using lumigrab::CStringAndFilePro;
    char utf8[16];
    char digest[CStringAndFilePro::kMd5TextSize];
    const bool converted = CStringAndFilePro::GBK2UTF8("\xD6\xD0\xCE\xC4", utf8, sizeof utf8);
    const bool digested = CStringAndFilePro::GetMD5FromString("abc", digest);
    if (!converted || std::strcmp(utf8, "\xE4\xB8\xAD\xE6\x96\x87") != 0 || !digested ||
        std::strcmp(digest, "900150983cd24fb0d6963f7d28e17f72") != 0 ||
        lumigrab::fnRandomEx() != 42 || lumigrab::TraceLogFolder().empty()) {
        std::puts("installed library misbehaves");
        return 1;
    }
    std::puts("installed library works");
    return 0;
}
