/*
 * Tests FrameSlot, a one-frame hand-over between a producer and a consumer. A slot goes from never
 * filled to full on Fill, to consumed on Release, and back to full on the next Fill. While it is
 * full, further Fill calls drop the new frame and Reserve returns null, so the older frame
 * survives. Its buffer grows to the largest frame stored and never shrinks, and a FrameWakeup
 * attached with SetWakeup is notified when a frame is published so that a waiting consumer thread
 * can take it.
 */
#include "camera/frame/FrameSlot.h"
#include "camera/frame/FrameWakeup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace lumigrab {
namespace {

std::vector<uint8_t> Bytes(size_t count, uint8_t value) {
    return std::vector<uint8_t>(count, value);
}

TEST(FrameSlotTest, FreshSlotIsEmptyAndNeverFilled) {
    FrameSlot slot;
    EXPECT_EQ(slot.State(), FrameSlot::kNeverFilled);
    EXPECT_EQ(slot.Capacity(), 0);
    EXPECT_EQ(slot.Width(), 0);
    EXPECT_EQ(slot.Height(), 0);
    EXPECT_EQ(slot.Data(), nullptr);
    EXPECT_EQ(slot.Subtype(), MediaSubtype{});
    EXPECT_TRUE(slot.IsWritable());
    EXPECT_FALSE(slot.IsFull());
}

TEST(FrameSlotTest, FillStoresFrameAndMarksFull) {
    FrameSlot slot;
    const std::vector<uint8_t> frame = Bytes(12, 7);
    ASSERT_TRUE(slot.Fill(frame.data(), 12, 2, 2, kSubtypeDecodedBGR));
    EXPECT_EQ(slot.State(), FrameSlot::kFull);
    EXPECT_EQ(slot.Size(), 12);
    EXPECT_EQ(slot.Capacity(), 12);
    EXPECT_EQ(slot.Width(), 2);
    EXPECT_EQ(slot.Height(), 2);
    EXPECT_EQ(slot.Subtype(), kSubtypeDecodedBGR);
    EXPECT_EQ(std::memcmp(slot.Data(), frame.data(), 12), 0);
}

TEST(FrameSlotTest, FrameArrivingAtFullSlotIsDroppedAndOlderFrameKept) {
    FrameSlot slot;
    const std::vector<uint8_t> first = Bytes(8, 1), second = Bytes(16, 2);
    ASSERT_TRUE(slot.Fill(first.data(), 8, 4, 1, kSubtypeYUY2));
    EXPECT_FALSE(slot.Fill(second.data(), 16, 8, 1, kSubtypeMJPG));
    EXPECT_EQ(slot.Size(), 8);
    EXPECT_EQ(slot.Width(), 4);
    EXPECT_EQ(slot.Subtype(), kSubtypeYUY2);
    EXPECT_EQ(slot.Data()[0], 1);
    // Reserve is refused for the same reason as Fill: a full slot must be released first.
    EXPECT_EQ(slot.Reserve(16), nullptr);

    // Release leaves the state consumed, not never filled, and the slot then accepts frames again.
    slot.Release();
    EXPECT_EQ(slot.State(), FrameSlot::kConsumed);
    EXPECT_TRUE(slot.Fill(second.data(), 16, 8, 1, kSubtypeMJPG));
    EXPECT_EQ(slot.Data()[0], 2);
}

TEST(FrameSlotTest, BufferNeverShrinks) {
    FrameSlot slot;
    const std::vector<uint8_t> large = Bytes(1000, 3), small = Bytes(10, 4);
    ASSERT_TRUE(slot.Fill(large.data(), 1000, 10, 10, kSubtypeMJPG));
    const uint8_t* buffer = slot.Data();
    slot.Release();
    ASSERT_TRUE(slot.Fill(small.data(), 10, 1, 1, kSubtypeMJPG));
    // The 1000-byte buffer is kept for the 10-byte frame, so Size and Capacity now differ; only
    // the 2000-byte frame makes it grow.
    EXPECT_EQ(slot.Capacity(), 1000);
    EXPECT_EQ(slot.Size(), 10);
    EXPECT_EQ(slot.Data(), buffer);
    slot.Release();
    const std::vector<uint8_t> larger = Bytes(2000, 5);
    ASSERT_TRUE(slot.Fill(larger.data(), 2000, 20, 10, kSubtypeMJPG));
    EXPECT_EQ(slot.Capacity(), 2000);
}

TEST(FrameSlotTest, MissingOrEmptyDataIsRejected) {
    FrameSlot slot;
    const std::vector<uint8_t> frame = Bytes(4, 9);
    EXPECT_FALSE(slot.Fill(nullptr, 4, 1, 1, kSubtypeMJPG));
    EXPECT_FALSE(slot.Fill(frame.data(), 0, 1, 1, kSubtypeMJPG));
    // A negative length is refused like zero, and none of the rejected calls changes the state.
    EXPECT_FALSE(slot.Fill(frame.data(), -4, 1, 1, kSubtypeMJPG));
    EXPECT_EQ(slot.State(), FrameSlot::kNeverFilled);
}

TEST(FrameSlotTest, PublishWakesTheConsumer) {
    FrameSlot slot;
    FrameWakeup wakeup;
    slot.SetWakeup(&wakeup);
    // The consumer blocks in Wait until Fill publishes the frame and notifies the wakeup.
    std::thread consumer([&] {
        wakeup.Wait();
        EXPECT_TRUE(slot.IsFull());
        slot.Release();
    });
    const std::vector<uint8_t> frame = Bytes(4, 1);
    ASSERT_TRUE(slot.Fill(frame.data(), 4, 1, 1, kSubtypeDecodedBGR));
    consumer.join();
    EXPECT_EQ(slot.State(), FrameSlot::kConsumed);
}

// A producer and a consumer on their own threads: every frame the consumer sees is whole (all
// its bytes carry the same sequence number) and frames arrive in order, some dropped.
TEST(FrameSlotTest, HandOverBetweenThreadsNeverTearsAFrame) {
    FrameSlot slot;
    FrameWakeup wakeup;
    slot.SetWakeup(&wakeup);
    constexpr int kFrames = 2000;
    std::atomic<bool> done{false};
    int delivered = 0;
    std::thread producer([&] {
        std::vector<uint8_t> frame(4096);
        for (int i = 1; i <= kFrames; ++i) {
            std::memset(frame.data(), i & 0xFF, frame.size());
            // Lengths run from 64 to 4063; for example, frame 1 is 64 + 37 = 101 bytes, which
            // always fits in the 4096-byte source vector.
            const int32_t length = 64 + (i * 37) % 4000;  // sizes vary
            // The sequence number travels in the width field; a false return means the consumer
            // had not yet released the previous frame, so this one is dropped.
            if (slot.Fill(frame.data(), length, i, 1, kSubtypeMJPG))
                ++delivered;
        }
        // done is set before the final Notify so that the consumer's last Wait returns and then
        // sees done.
        done = true;
        wakeup.Notify();
    });
    int lastSequence = 0, received = 0;
    while (true) {
        wakeup.Wait();
        if (slot.IsFull()) {
            // Sequence numbers must rise strictly: dropped frames leave gaps, but no frame may
            // arrive twice or out of order.
            const int sequence = slot.Width();
            ASSERT_GT(sequence, lastSequence);
            for (int32_t b = 0; b < slot.Size(); ++b)
                ASSERT_EQ(slot.Data()[b], sequence & 0xFF);
            lastSequence = sequence;
            ++received;
            slot.Release();
        }
        // The loop ends only when the producer has finished and no frame is left unread, so every
        // delivered frame is counted.
        if (done && !slot.IsFull())
            break;
    }
    producer.join();
    EXPECT_EQ(received, delivered);
    EXPECT_GT(received, 0);
}

}  // namespace
}  // namespace lumigrab
