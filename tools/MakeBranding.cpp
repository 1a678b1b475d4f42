// lumigrab-make-branding OUT: writes the branding file (data.dat) the desktop program reads at
// start-up, with the product's own logo, splash picture and texts.
#include "ProductArt.h"
#include "app/Branding.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lumigrab-make-branding OUT\n";
        return 2;
    }
    lumigrab::BrandingRecord record;
    record.logo = lumigrab::tools::DrawLogo();
    record.splash = lumigrab::tools::DrawSplash();
    record.caption = "Lumigrab";
    record.ownerLine = "Lumigrab document camera capture station";
    const std::vector<std::uint8_t> bytes = lumigrab::EncodeBranding(record);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "lumigrab-make-branding: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
