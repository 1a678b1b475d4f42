#include "Fonts.h"

#include <filesystem>

namespace lumigrab::trainer {

std::vector<FontFace> TrainingFonts() {
    // The Latin letters of the TW fonts are a rough monospaced sans in which l and 1, 0 and O
    // are nearly alike: they teach hanzi and Chinese punctuation only.
    const std::vector<FontFace> wanted = {
        // Chinese, heiti (face 2 of the Noto collections is Simplified Chinese)
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Light.ttc", 2},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc", 2},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 2},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Black.ttc", 2},
        {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0},
        {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 0},
        // Chinese, songti and mincho. AR PL UMing is absent: its GB2312 glyphs are those of
        // AR PL SungtiL GB, a font kept for judging.
        {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Light.ttc", 2},
        {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", 2},
        {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Medium.ttc", 2},
        {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc", 2},
        {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Black.ttc", 2},
        {"/usr/share/fonts/truetype/cns11643/TW-Sung-98_1.ttf", 0, false},
        {"/usr/share/fonts/truetype/hanazono/HanaMinA.ttf", 0},
        {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 0},
        // Chinese, kaiti (cwTeX Kai has about two thirds of the GB2312 hanzi)
        {"/usr/share/fonts/truetype/arphic/ukai.ttc", 0},
        {"/usr/share/fonts/truetype/cns11643/TW-Kai-98_1.ttf", 0, false},
        {"/usr/share/fonts/truetype/cwtex/cwkai.ttf", 0},
        // Latin
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 0},
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", 0},
        {"/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", 0},
        {"/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf", 0},
        {"/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf", 0},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0},
    };
    std::vector<FontFace> present;
    std::error_code error;
    for (const FontFace& face : wanted) {
        if (std::filesystem::is_regular_file(face.path, error))
            present.push_back(face);
    }
    return present;
}

std::vector<Renderers> OpenFonts(const std::vector<FontFace>& fonts, int threads) {
    std::vector<Renderers> perThread(threads);
    for (Renderers& renderers : perThread) {
        for (const FontFace& face : fonts)
            renderers.push_back(std::make_unique<GlyphRenderer>(face));
    }
    return perThread;
}

}  // namespace lumigrab::trainer
