// Reading codes from camera-like pages: the symbologies of a document desk, the two ZBar
// attempts and the ZXing-cpp attempt, and pictures that hold no code or nothing readable.
#include "recognition/CodePictures.h"
#include "recognition/RecognizeBarcodes.h"
#include "recognition/ZbarScan.h"
#include "recognition/ZxingScan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <set>
#include <string>

namespace lumigrab {
namespace {

using testing::CameraPage;
using testing::DrawCode;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Symbology;

// cv::Size takes width first: the page is 1200 pixels wide and 900 high.
const cv::Size kPage(1200, 900);

struct CodeCase {
    const char* name;
    Symbology symbology;
    std::string data;
    const char* type;
    std::string read;  // the data as it is reported
};

class ReadsCodeOnAPage : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ReadsCodeOnAPage, TypeAndDataAreReported) {
    const CodeCase& c = GetParam();
    // An empty matrix means DrawCode could not draw these data, and the assert stops the case
    // before the scan.
    const cv::Mat code = DrawCode(c.symbology, c.data);
    ASSERT_FALSE(code.empty());
    BarcodeList found;
    ReadImageBarcodes(CameraPage(kPage, {{code, {300, 250}}}), false, found);
    // Exactly one type and data pair: the code is found once, not once per attempt.
    EXPECT_THAT(found, ElementsAre(c.type, c.read));
}

INSTANTIATE_TEST_SUITE_P(
    Symbologies, ReadsCodeOnAPage,
    ::testing::Values(
        CodeCase{"Ean13", Symbology::Ean13, "4006381333931", "EAN-13", "4006381333931"},
        CodeCase{"Code128", Symbology::Code128, "LGB-2024/07 x1", "CODE-128", "LGB-2024/07 x1"},
        CodeCase{"QrUtf8", Symbology::Qr, "Lumigrab 文档 \"q\"\\", "QR-Code",
                 "Lumigrab 文档 \"q\"\\"},
        // ZBar reports UPC-A in its EAN-13 form by default.
        CodeCase{"UpcA", Symbology::UpcA, "036000291452", "EAN-13", "0036000291452"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadImageBarcodes, AppendsAfterWhatTheListHolds) {
    // The list already holds a pair, so the expected result proves that ReadImageBarcodes appends
    // and does not clear.
    BarcodeList found = {"CODE-128", "earlier"};
    ReadImageBarcodes(CameraPage(kPage, {{DrawCode(Symbology::Qr, "later"), {100, 100}}}), false,
                      found);
    EXPECT_THAT(found, ElementsAre("CODE-128", "earlier", "QR-Code", "later"));
}

TEST(ReadImageBarcodes, SeveralCodesOnOnePageAreAllReported) {
    // Wide bars, so the first attempt alone finds all three.
    const cv::Mat page =
        CameraPage(kPage, {{DrawCode(Symbology::Ean13, "4006381333931", 4), {40, 40}},
                           {DrawCode(Symbology::Qr, "second", 4), {750, 60}},
                           {DrawCode(Symbology::Code128, "third", 4), {60, 560}}});
    BarcodeList found;
    ReadImageBarcodes(page, false, found);
    // BarcodeCount counts type and data pairs; on failure the whole list is printed.
    ASSERT_EQ(BarcodeCount(found), 3u) << ::testing::PrintToString(found);
    std::vector<std::string> data;
    for (size_t i = 0; i < BarcodeCount(found); ++i)
        data.push_back(BarcodeData(found, i));
    // Unordered because the test fixes no order in which codes on one page are reported.
    EXPECT_THAT(data, ::testing::UnorderedElementsAre("4006381333931", "second", "third"));
}

TEST(ReadImageBarcodes, AThousandCodesOnOnePageAreAllReported) {
    // 40 x 25 QR codes of 41 x 41 modules (quiet zone included), 3 pixels per module.
    constexpr int kCell = 41 * 3 + 2;
    std::vector<testing::PlacedCode> codes;
    for (int i = 0; i < 1000; ++i) {
        codes.push_back({DrawCode(Symbology::Qr, "n" + std::to_string(i)),
                         {(i % 40) * kCell, (i / 40) * kCell}});
    }
    BarcodeList found;
    ReadImageBarcodes(CameraPage({40 * kCell, 25 * kCell}, codes), false, found);
    ASSERT_EQ(BarcodeCount(found), 1000u);
    std::set<std::string> data;
    for (size_t i = 0; i < BarcodeCount(found); ++i)
        data.insert(BarcodeData(found, i));
    // The count alone could hide a code reported twice; 1000 distinct data strings show that each
    // code was read once.
    EXPECT_EQ(data.size(), 1000u);
}

TEST(ReadImageBarcodes, PagesWithoutAReadableCodeGiveNothing) {
    cv::Mat damaged = CameraPage(kPage, {{DrawCode(Symbology::Qr, "damaged code"), {300, 250}}});
    // Paints a black 140-pixel square over the place the code was put, so that the page holds no
    // readable code.
    cv::rectangle(damaged, cv::Rect(300, 250, 140, 140), cv::Scalar::all(0), cv::FILLED);
    const std::vector<cv::Mat> pictures = {
        CameraPage(kPage, {}),  // a page without code
        damaged,
        cv::Mat(1, 1, CV_8UC3, cv::Scalar::all(0)),  // tiny pictures
        cv::Mat(3, 2, CV_8UC1, cv::Scalar::all(255)),
        cv::Mat(40, 40, CV_16UC1, cv::Scalar::all(1000)),  // depths and channel counts
        cv::Mat(40, 40, CV_8UC2, cv::Scalar::all(100)),    // that no camera delivers
    };
    for (const cv::Mat& picture : pictures) {
        BarcodeList found;
        ReadImageBarcodes(picture, false, found);
        // Size and type in the message tell which of the pictures gave a result.
        EXPECT_THAT(found, IsEmpty()) << picture.size() << " type " << picture.type();
    }
}

TEST(RecognizeBarcodes, EmptyImageIsRefusedAndClearsTheList) {
    BarcodeList list = {"EAN-13", "1"};
    // An empty image makes the call return false and still clears what the list held.
    EXPECT_FALSE(RecognizeBarcodes(list, cv::Mat(), kSaveStageThreshold, false));
    EXPECT_THAT(list, IsEmpty());
}

TEST(RecognizeBarcodes, ScanThatFindsNothingStillSucceeds) {
    BarcodeList list = {"EAN-13", "1"};
    // True here means the scan ran, not that a code was found; the entries from before are cleared
    // either way.
    EXPECT_TRUE(RecognizeBarcodes(list, CameraPage(kPage, {}), kSaveStageThreshold, false));
    EXPECT_THAT(list, IsEmpty());
}

TEST(RecognizeBarcodes, DirectScanTakesTheImageAsItIs) {
    // Bars only 8 levels darker than the paper: the background threshold (offset 15) turns
    // them white, the direct scan still sees their edges.
    cv::Mat faint = DrawCode(Symbology::Code128, "faint", 4);
    // Bars of 0 become 0 / 255 * 8 + 240 = 240 and white modules of 255 become 1 * 8 + 240 = 248,
    // the grey of the page.
    faint = faint / 255 * 8 + 240;
    cv::Mat page(600, 900, CV_8UC1, cv::Scalar(248));
    faint.copyTo(page(cv::Rect({100, 200}, faint.size())));

    BarcodeList list;
    // With the last argument true the image is scanned as it is and the faint code is read.
    EXPECT_TRUE(RecognizeBarcodes(list, page, kSaveStageThreshold, true));
    EXPECT_THAT(list, ElementsAre("CODE-128", "faint"));
    // The same list is reused, so this call also shows that the earlier result is cleared before
    // the thresholded scan finds nothing.
    EXPECT_TRUE(RecognizeBarcodes(list, page, kSaveStageThreshold, false));
    EXPECT_THAT(list, IsEmpty());
}

TEST(ScanBarcodes, AppendsTypeAndDataPairs) {
    BarcodeList list;
    // Scans the bare code image, with no page around it.
    EXPECT_TRUE(ScanBarcodes(DrawCode(Symbology::Code128, "pair"), list));
    EXPECT_THAT(list, ElementsAre("CODE-128", "pair"));
}

TEST(ScanBarcodesWithZxing, ReportsInZbarVocabulary) {
    BarcodeList list;
    ScanBarcodesWithZxing(DrawCode(Symbology::UpcA, "036000291452"), list);
    // The data bytes come back as they were, including the byte outside ASCII.
    ScanBarcodesWithZxing(DrawCode(Symbology::Code128, "caf\xe9"), list);
    // As with ZBar, UPC-A is reported as EAN-13 with a leading 0.
    EXPECT_THAT(list, ElementsAre("EAN-13", "0036000291452", "CODE-128", "caf\xe9"));
}

TEST(ScanBarcodesWithZxing, LeavesQrCodesToZbar) {
    BarcodeList list;
    ScanBarcodesWithZxing(DrawCode(Symbology::Qr, "zbar's"), list);
    // The ZXing-cpp attempt reports no QR code, so QR codes come from ZBar alone.
    EXPECT_THAT(list, IsEmpty());
}

struct PhotoCase {
    const char* name;
    const char* file;  // under tests/data/public/barcodes
    const char* type;
    const char* data;
};

class ReadsRealPhoto : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(ReadsRealPhoto, AsTheStageReportsIt) {
    const cv::Mat photo =
        cv::imread(std::string(LUMIGRAB_TESTDATA) + "/barcodes/" + GetParam().file);
    // cv::imread gives an empty matrix when the file is missing or unreadable, so absent test data
    // fails here and not as a wrong reading.
    ASSERT_FALSE(photo.empty());
    BarcodeList found;
    ReadImageBarcodes(photo, false, found);
    EXPECT_THAT(found, ElementsAre(GetParam().type, GetParam().data));
}

INSTANTIATE_TEST_SUITE_P(
    Photos, ReadsRealPhoto,
    ::testing::Values(
        PhotoCase{"QrByZbar", "qrcode-1/1.png", "QR-Code",
                  "MEBKM:URL:http\\://en.wikipedia.org/wiki/Main_Page;;"},
        // Blurred linear codes that only the ZXing-cpp attempt reads.
        PhotoCase{"Ean13ByZxing", "ean13-1/10.png", "EAN-13", "8480010001136"},
        PhotoCase{"Code128ByZxing", "code128-2/06.png", "CODE-128", "15182881"},
        // Thin bars of a small photo: read at twice the size, reported as ZBar's EAN-13.
        PhotoCase{"UpcAByZxingAtTwiceTheSize", "upca-1/19.png", "EAN-13", "0024543136538"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
