/*
 * Compares the JPEG frame decoder with a reference decode: colour frames come out as three-channel
 * BGR and grey frames as one channel, while CMYK, damaged, truncated or oversized input gives an
 * empty image or a false return. JpegDecoder works in two steps: Start reads the frame so the
 * caller can size a buffer from Height, Width and Channels, then Finish decodes into rows of the
 * given stride. Abort drops a started frame, and one decoder is reused across frames of different
 * sizes and after failures.
 */
#include "camera/JpegTestSupport.h"
#include "camera/frame/JpegDecoder.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <vector>

namespace lumigrab {
namespace {

using testing::CmykJpeg;
using testing::Jpeg;
using testing::ReferenceDecode;

// A small picture with structure in every channel.
cv::Mat TestPicture() {
    // Every value fits in a byte: at most 63 * 4 = 252, 47 * 5 = 235 and (63 + 47) * 2 = 220.
    cv::Mat picture(48, 64, CV_8UC3);
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(x * 4, y * 5, (x + y) * 2);
    return picture;
}

TEST(JpegDecoderTest, ColourFrameDecodesToBgrLikeTheAccurateDecoder) {
    const std::vector<uint8_t> jpeg = Jpeg(TestPicture());
    const cv::Mat decoded = DecodeJpegFrame(jpeg.data(), jpeg.size());
    ASSERT_EQ(decoded.type(), CV_8UC3);
    ASSERT_EQ(decoded.size(), cv::Size(64, 48));
    const cv::Mat reference = ReferenceDecode(jpeg, false);
    EXPECT_EQ(cv::norm(decoded, reference, cv::NORM_INF), 0);
}

TEST(JpegDecoderTest, FastTransformStaysCloseToTheAccurateOne) {
    const std::vector<uint8_t> jpeg = Jpeg(TestPicture(), 85);
    JpegDecoder fast(JpegDecoder::Transform::Fast);
    ASSERT_TRUE(fast.Start(jpeg.data(), jpeg.size()));
    cv::Mat rows(fast.Height(), fast.Width(), CV_8UC3);
    ASSERT_TRUE(fast.Finish(rows.data, rows.step));
    const cv::Mat accurate = ReferenceDecode(jpeg, false);
    // The fast transform may differ by up to 8 in any value, but its mean absolute error per
    // channel must stay under 1.
    EXPECT_LE(cv::norm(rows, accurate, cv::NORM_INF), 8);
    EXPECT_LT(cv::norm(rows, accurate, cv::NORM_L1) / rows.total() / 3, 1.0);
}

TEST(JpegDecoderTest, ChannelOrderIsBlueGreenRed) {
    const cv::Mat red(16, 16, CV_8UC3, cv::Scalar(0, 0, 255));
    // Quality 100 keeps the solid red close enough to pure that each channel can be checked
    // against a tight bound.
    const std::vector<uint8_t> jpeg = Jpeg(red, 100);
    const cv::Mat decoded = DecodeJpegFrame(jpeg.data(), jpeg.size());
    ASSERT_FALSE(decoded.empty());
    const cv::Vec3b pixel = decoded.at<cv::Vec3b>(8, 8);
    EXPECT_LT(pixel[0], 10);
    EXPECT_LT(pixel[1], 10);
    EXPECT_GT(pixel[2], 245);
}

TEST(JpegDecoderTest, GreyFrameDecodesToOneChannel) {
    cv::Mat grey;
    cv::cvtColor(TestPicture(), grey, cv::COLOR_BGR2GRAY);
    const std::vector<uint8_t> jpeg = Jpeg(grey);
    const cv::Mat decoded = DecodeJpegFrame(jpeg.data(), jpeg.size());
    ASSERT_EQ(decoded.type(), CV_8UC1);
    EXPECT_EQ(cv::norm(decoded, ReferenceDecode(jpeg, true), cv::NORM_INF), 0);
}

TEST(JpegDecoderTest, CmykFrameGivesEmptyImage) {
    const std::vector<uint8_t> jpeg = CmykJpeg(32, 16);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_TRUE(DecodeJpegFrame(jpeg.data(), jpeg.size()).empty());
}

TEST(JpegDecoderTest, DamagedInputGivesEmptyImage) {
    const std::vector<uint8_t> jpeg = Jpeg(TestPicture());
    const std::vector<uint8_t> garbage(500, 0x5A);
    // A frame header claiming a width of 0.
    std::vector<uint8_t> badHeader = jpeg;
    // The search stops 8 bytes short of the end so that i + 8 always indexes inside the vector.
    for (size_t i = 0; i + 8 < badHeader.size(); ++i) {
        if (badHeader[i] == 0xFF && badHeader[i + 1] == 0xC0) {
            // In the frame header the width is the two bytes at offsets 7 and 8 from the marker,
            // after the segment length, the sample precision and the height.
            badHeader[i + 7] = badHeader[i + 8] = 0;
            break;
        }
    }
    struct Case {
        const char* name;
        const uint8_t* data;
        size_t length;
    } cases[] = {
        {"null", nullptr, 100},
        {"empty", jpeg.data(), 0},
        {"header only", jpeg.data(), 20},
        {"cut in half", jpeg.data(), jpeg.size() / 2},
        {"cut before end marker", jpeg.data(), jpeg.size() - 40},
        {"not a JPEG", garbage.data(), garbage.size()},
        {"zero width", badHeader.data(), badHeader.size()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(DecodeJpegFrame(c.data, c.length).empty()) << c.name;
    }
}

TEST(JpegDecoderTest, SizeBeyondThePixelLimitIsRefusedBeforeDecoding) {
    std::vector<uint8_t> jpeg = testing::Jpeg(cv::Mat(16, 16, CV_8UC3, cv::Scalar(9, 99, 199)));
    // The frame header (SOF0) claims 60000 x 60000 pixels: 10.8 GB of rows for 600 bytes.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // Offsets 5 and 7 from the marker start the big-endian height and width, so both
            // become 60000.
            for (const std::size_t at : {i + 5, i + 7}) {
                jpeg[at] = 60000 >> 8;
                jpeg[at + 1] = 60000 & 0xFF;
            }
            break;
        }
    }
    // Both the one-call decode and Start must refuse the frame from its header alone.
    EXPECT_TRUE(DecodeJpegFrame(jpeg.data(), jpeg.size()).empty());
    JpegDecoder decoder;
    EXPECT_FALSE(decoder.Start(jpeg.data(), jpeg.size()));
}

TEST(JpegDecoderTest, CorruptScanDataNeverEndsTheProcess) {
    std::vector<uint8_t> jpeg = Jpeg(TestPicture());
    // Every seventh byte from a third of the way in is flipped, and the final two bytes, the end
    // marker, stay untouched.
    for (size_t i = jpeg.size() / 3; i < jpeg.size() - 2; i += 7)
        jpeg[i] ^= 0xA5;
    const cv::Mat decoded = DecodeJpegFrame(jpeg.data(), jpeg.size());
    // Either outcome passes: decoding must only return without ending the process, and any image
    // it does produce must have the full size.
    EXPECT_TRUE(decoded.empty() || decoded.size() == cv::Size(64, 48));
}

TEST(JpegDecoderTest, DecoderIsReusableAcrossSizesAndAfterFailures) {
    JpegDecoder decoder;
    const std::vector<uint8_t> small = Jpeg(TestPicture());
    cv::Mat large;
    cv::resize(TestPicture(), large, cv::Size(160, 96));
    const std::vector<uint8_t> big = Jpeg(large);

    ASSERT_TRUE(decoder.Start(big.data(), big.size()));
    // Abort discards the started frame so that the next Start begins clean.
    decoder.Abort();
    // A frame cut short: the header reads, the scan does not finish.
    if (decoder.Start(small.data(), small.size() / 2)) {
        cv::Mat rows(decoder.Height(), decoder.Width(), CV_8UC3);
        EXPECT_FALSE(decoder.Finish(rows.data, rows.step));
    }
    // Alternating small, big and small again shows that state left by a larger or failed frame
    // does not reach the next result.
    for (const std::vector<uint8_t>* jpeg : {&small, &big, &small}) {
        ASSERT_TRUE(decoder.Start(jpeg->data(), jpeg->size()));
        ASSERT_EQ(decoder.Channels(), 3);
        cv::Mat rows(decoder.Height(), decoder.Width(), CV_8UC3);
        ASSERT_TRUE(decoder.Finish(rows.data, rows.step));
        EXPECT_EQ(cv::norm(rows, ReferenceDecode(*jpeg, false), cv::NORM_INF), 0);
    }
}

}  // namespace
}  // namespace lumigrab
