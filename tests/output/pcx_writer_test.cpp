// The generic writer's ZSoft PCX files, read back by a small decoder of the format.
#include "output/ImageFileWriter.h"

#include "OutputTestSupport.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace lumigrab {
namespace {

using test::OutputFolderTest;
using test::ReadBytes;
using test::TestPage;
namespace fs = std::filesystem;

// Decodes a run-length encoded 8-bit PCX of one plane (grey palette) or three (red, green,
// blue) into a BGR or grey image; empty when the file is not such a PCX.
cv::Mat ReadPcx(const fs::path& path) {
    const std::vector<unsigned char> bytes = ReadBytes(path);
    // This requires the 128-byte header, manufacturer byte 0x0A, encoding 1 (run-length) and 8
    // bits per pixel.
    if (bytes.size() < 128 || bytes[0] != 0x0A || bytes[2] != 1 || bytes[3] != 8)
        return {};
    // The window edges are inclusive little-endian pairs: Xmin 0 and Xmax 36 give width 37.
    const int width = (bytes[8] | bytes[9] << 8) - (bytes[4] | bytes[5] << 8) + 1;
    const int height = (bytes[10] | bytes[11] << 8) - (bytes[6] | bytes[7] << 8) + 1;
    const int planes = bytes[65];
    const int bytesPerLine = bytes[66] | bytes[67] << 8;
    // Each plane line must be an even byte count no shorter than the width; width 37 needs 38.
    if ((planes != 1 && planes != 3) || bytesPerLine < width || bytesPerLine % 2 != 0)
        return {};
    std::vector<unsigned char> data;
    std::size_t at = 128;
    const std::size_t needed = static_cast<std::size_t>(bytesPerLine) * planes * height;
    while (data.size() < needed && at < bytes.size()) {
        const unsigned char byte = bytes[at++];
        // A byte with both top bits set starts a run whose low six bits (at most 63) count repeats
        // of the next byte.
        if (byte >= 0xC0) {
            if (at >= bytes.size())
                return {};
            data.insert(data.end(), byte & 0x3F, bytes[at++]);
        } else {
            data.push_back(byte);
        }
    }
    // A run overshooting the final line, or data ending early, leaves the size wrong and the file
    // is refused.
    if (data.size() != needed)
        return {};
    // One-plane files must end with the 0x0C marker and a 768-byte palette: 1 + 768 = 769 bytes.
    if (planes == 1 && (bytes.size() != at + 769 || bytes[at] != 0x0C))
        return {};
    cv::Mat image(height, width, CV_8UC(planes));
    for (int y = 0; y < height; ++y) {
        for (int plane = 0; plane < planes; ++plane) {
            const unsigned char* line =
                data.data() + (static_cast<std::size_t>(y) * planes + plane) * bytesPerLine;
            // Lines store red, green, blue planes in turn; OpenCV keeps BGR, so plane 0 fills
            // channel 2.
            const int channel = planes == 1 ? 0 : 2 - plane;
            for (int x = 0; x < width; ++x)
                image.ptr(y)[x * planes + channel] = line[x];
        }
    }
    return image;
}

class PcxWriterTest : public OutputFolderTest {};

TEST_F(PcxWriterTest, RoundTripsColourAndGreyOfOddWidth) {
    const ImageFileWriter writer;
    for (int channels : {3, 1}) {
        SCOPED_TRACE(channels);
        const cv::Mat page = TestPage(37, 23, channels);
        // The upper-case extension still selects the PCX writer.
        const fs::path path = Path("page" + std::to_string(channels) + ".PCX");
        ASSERT_TRUE(writer.WriteImageFile(path, page));
        const cv::Mat back = ReadPcx(path);
        ASSERT_EQ(back.size(), page.size());
        ASSERT_EQ(back.channels(), channels);
        EXPECT_EQ(cv::norm(back, page, cv::NORM_INF), 0);
    }
}

TEST_F(PcxWriterTest, LongRunsAndBytesThatLookLikeRunMarkers) {
    cv::Mat page(9, 300, CV_8UC3);
    cv::randu(page, 0, 256);
    // Each 300-byte plane line is one value, so runs exceed 63 and must split. 0xC1 and 0xFF would
    // read as run markers if written bare, and 0x3F equals the largest count.
    page.rowRange(0, 3).setTo(cv::Scalar(0xC1, 0xFF, 0x3F));  // runs longer than 63
    const fs::path path = Path("noise.pcx");
    ASSERT_TRUE(ImageFileWriter().WriteImageFile(path, page));
    const cv::Mat back = ReadPcx(path);
    ASSERT_EQ(back.size(), page.size());
    EXPECT_EQ(cv::norm(back, page, cv::NORM_INF), 0);
    // Only the requested file exists, so no scratch file is left behind.
    EXPECT_EQ(Names(), std::set<std::string>{"noise.pcx"});
}

}  // namespace
}  // namespace lumigrab
