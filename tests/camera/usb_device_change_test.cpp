// The device-change monitor reports cameras plugged in and pulled out.
#include "UsbTestRig.h"

#include "camera/usb/DeviceChangeMonitor.h"

#include <gtest/gtest.h>

#include <mutex>

namespace lumigrab {
namespace {

using test::FakeCameraSpec;
using test::UsbRig;
using test::WaitUntil;

// Collects every change the monitor reports. The callback and the test's polling may run on
// different threads, so each access takes the mutex.
struct Recorder {
    std::mutex mutex;
    std::vector<DeviceChange> changes;

    void Add(const DeviceChange& change) {
        std::lock_guard lock(mutex);
        changes.push_back(change);
    }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return changes.size();
    }
};

TEST(DeviceChangeMonitor, ReportsPlugAndUnplug) {
    UsbRig rig;
    Recorder recorder;
    DeviceChangeMonitor monitor(rig.system);
    ASSERT_TRUE(monitor.Start([&](const DeviceChange& change) { recorder.Add(change); }));

    const int id = rig.system->AddCamera(FakeCameraSpec{});
    // Plugging in must produce exactly one change before the unplug is checked. The count 2 then
    // covers the removal.
    ASSERT_TRUE(WaitUntil([&] { return recorder.Count() == 1; }));
    rig.system->Unplug(id);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Count() == 2; }));
    monitor.Stop();
    // After Stop, a replug must not reach the recorder. The 50 ms pause gives any late callback
    // time to arrive before the count is checked.
    rig.system->Replug(id);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    // Reads the vector directly under the same mutex the callback uses.
    std::lock_guard lock(recorder.mutex);
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_EQ(recorder.changes[0].action, "add");
    EXPECT_EQ(recorder.changes[0].node, "/dev/video0");
    EXPECT_EQ(recorder.changes[1].action, "remove");
}

TEST(DeviceChangeMonitor, OneFeedAtATime) {
    UsbRig rig;
    DeviceChangeMonitor first(rig.system);
    DeviceChangeMonitor second(rig.system);
    EXPECT_TRUE(first.Start([](const DeviceChange&) {}));
    // Only one monitor may hold the system's change feed. The second Start fails until the first
    // monitor stops.
    EXPECT_FALSE(second.Start([](const DeviceChange&) {}));
    first.Stop();
    EXPECT_TRUE(second.Start([](const DeviceChange&) {}));
}

}  // namespace
}  // namespace lumigrab
