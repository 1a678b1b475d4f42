/*
 * Keeps each collector message in three languages and picks one by index. The arrays are
 * function-local statics, so the returned pointers stay valid for the rest of the program.
 */
#include "app/CollectorTexts.h"

#include <array>

namespace lumigrab {
namespace {

using Texts = std::array<const char*, 3>;

const char* Pick(const Texts& texts, int language) {
    // An index outside 0 to 2, such as -1 or 3, falls back to entry 0 instead of reading past the
    // array.
    return texts[language >= 0 && language < 3 ? language : 0];
}

}  // namespace

const char* BarcodeNameUnusableText(int language) {
    static const Texts texts = {
        "没有识别出条码，或识别出的条码内容不适合作为文件名！",
        "沒有識別出條碼，或者識別出的條碼內容不合適作為檔案名稱！",
        "Contents of the bar code is empty, or is not suitable as file name!"};
    return Pick(texts, language);
}

const char* NoPdfForMergeText(int language) {
    static const Texts texts = {"不能使用单页pdf格式进行图像合并！",
                                "不能使用單頁PDF檔進行圖像合併！",
                                "Cannot use single page PDF file for image merging!"};
    return Pick(texts, language);
}

const char* MergeNeedsTwoPicturesText(int language) {
    static const Texts texts = {"需要2张图片才能合并", "需要2張圖片才能合併",
                                "You need 2 pictures for combination"};
    return Pick(texts, language);
}

}  // namespace lumigrab
