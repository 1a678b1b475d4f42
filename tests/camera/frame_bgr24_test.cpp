/*
 * Checks that CBGR24Data copies three-byte-per-pixel frames into its own buffer and reports their
 * width, height and byte size. It keeps that buffer while the byte count stays the same, and it
 * empties itself when the width or height is zero or less.
 */
#include "camera/frame/BGR24Data.h"

#include <gtest/gtest.h>

#include <vector>

namespace tmcam {
namespace {

TEST(BGR24DataTest, SetDataCopiesThePixels) {
    CBGR24Data frame;
    // 4 x 3 pixels at 3 bytes each is 36 bytes; filling each byte with its own index makes any
    // shifted or missing byte show in the comparison.
    std::vector<unsigned char> pixels(4 * 3 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i);
    ASSERT_TRUE(frame.SetData(pixels.data(), 4, 3));
    EXPECT_EQ(frame.GetWidth(), 4);
    EXPECT_EQ(frame.GetHeight(), 3);
    ASSERT_EQ(frame.GetSize(), pixels.size());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), frame.GetData()));
}

TEST(BGR24DataTest, KeepsBufferForSameOrSwappedSize) {
    CBGR24Data frame;
    std::vector<unsigned char> pixels(6 * 4 * 3, 1);
    ASSERT_TRUE(frame.SetData(pixels.data(), 6, 4));
    const unsigned char* buffer = frame.GetData();
    ASSERT_TRUE(frame.SetData(pixels.data(), 6, 4));
    EXPECT_EQ(frame.GetData(), buffer);
    // 4 x 6 needs the same 72 bytes as 6 x 4, so the buffer is reused while the width and height
    // follow the new call.
    ASSERT_TRUE(frame.SetData(pixels.data(), 4, 6));
    EXPECT_EQ(frame.GetData(), buffer);
    EXPECT_EQ(frame.GetWidth(), 4);
    EXPECT_EQ(frame.GetHeight(), 6);
}

TEST(BGR24DataTest, OtherSizeGetsItsOwnBuffer) {
    CBGR24Data frame;
    std::vector<unsigned char> small(2 * 2 * 3, 1), large(8 * 8 * 3, 2);
    ASSERT_TRUE(frame.SetData(small.data(), 2, 2));
    ASSERT_TRUE(frame.SetData(large.data(), 8, 8));
    EXPECT_EQ(frame.GetSize(), large.size());
    EXPECT_EQ(frame.GetData()[large.size() - 1], 2);
}

TEST(BGR24DataTest, NonPositiveSizeFailsAndEmpties) {
    CBGR24Data frame;
    std::vector<unsigned char> pixels(3, 1);
    ASSERT_TRUE(frame.SetData(pixels.data(), 1, 1));
    // The first pass also proves that a refused size discards the 1 x 1 frame stored just before;
    // later passes start from the emptied frame.
    for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-2, 3}, {3, -2}}) {
        EXPECT_FALSE(frame.SetData(pixels.data(), w, h)) << w << " x " << h;
        EXPECT_EQ(frame.GetWidth(), 0);
        EXPECT_EQ(frame.GetHeight(), 0);
        EXPECT_EQ(frame.GetData(), nullptr);
    }
}

}  // namespace
}  // namespace tmcam
