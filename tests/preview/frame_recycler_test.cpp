#include "preview/FrameRecycler.h"
#include "preview/PreviewTestSupport.h"  // the ThreadSanitizer suppression for OpenCV

#include <gtest/gtest.h>

#include <thread>

namespace lumigrab {
namespace {

// Sizes no other test in this program uses, so the shared free list is predictable.
const cv::Size kSize(123, 45);

TEST(FrameRecyclerTest, BufferComesBackWhenTheLastHolderLetsGo) {
    FrameRecycler& recycler = FrameRecycler::Instance();
    cv::Mat first = recycler.NewFrame(kSize, CV_8UC3);
    ASSERT_TRUE(first.isContinuous());
    const uchar* buffer = first.data;
    cv::Mat shared = first;  // a display or a caller still holds it
    first.release();
    cv::Mat second = recycler.NewFrame(kSize, CV_8UC3);
    EXPECT_NE(second.data, buffer);

    // The last holder lets go on another thread.
    std::thread([held = std::move(shared)]() mutable { held.release(); }).join();
    cv::Mat third = recycler.NewFrame(kSize, CV_8UC3);
    EXPECT_EQ(third.data, buffer);
}

TEST(FrameRecyclerTest, OnlyBuffersOfTheSameByteSizeAreReused) {
    FrameRecycler& recycler = FrameRecycler::Instance();
    const uchar* buffer = recycler.NewFrame({77, 11}, CV_8UC3).data;
    cv::Mat other = recycler.NewFrame({78, 11}, CV_8UC3);
    EXPECT_NE(other.data, buffer);
    cv::Mat turned = recycler.NewFrame({11, 77}, CV_8UC3);  // same bytes, turned frame
    EXPECT_EQ(turned.data, buffer);
}

TEST(FrameRecyclerTest, CopiesAreOrdinaryMatrices) {
    cv::Mat frame = FrameRecycler::Instance().NewFrame(kSize, CV_8UC1);
    frame.setTo(7);
    const cv::Mat copy = frame.clone();
    EXPECT_EQ(copy.allocator, nullptr);
    EXPECT_EQ(cv::countNonZero(copy != 7), 0);
}

}  // namespace
}  // namespace lumigrab
