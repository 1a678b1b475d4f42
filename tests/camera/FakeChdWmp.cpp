// A stand-in for the vendor streaming camera library: one device, frames the test serves,
// polls that answer from a script (time-outs, a lost connection), controls and resolutions
// kept in memory. Built as libCHD_WMP.so for the vendor source's tests.
#include "FakeChdWmp.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Control {
    std::int32_t fields[7];
};

// Guards every piece of fake state below; each entry point that reads or writes that state takes
// it first.
std::mutex mutex;
std::int32_t connectStatus = 0;
std::string scanned = "FakeDoc";
// Poll answers still to be given, front first; once it runs dry every poll reports a frame.
std::deque<std::int32_t> script;
// The frame payload each record request copies; FakeChdWmp_Reset leaves it as it is.
std::vector<unsigned char> jpeg;
FakeChdWmpCounts counts{};
// Same starting value that FakeChdWmp_Reset restores, so a fresh library and a reset one agree.
Control exposure{{1, -11, -5, -1, 1, -6, 2}};

// Copies at most 31 characters and always terminates, so the target must hold 32 bytes, as the
// name fields in FakeChdWmpCounts do.
void CopyText(char* target, const char* text) {
    std::strncpy(target, text, 31);
    target[31] = '\0';
}

}  // namespace

extern "C" {

// Clears the script and every count, including the last resolution, and restores the exposure
// control; counts.exposure is then refilled from field 2 so it matches the restored control.
void FakeChdWmp_Reset(std::int32_t status, const char* name) {
    std::lock_guard lock(mutex);
    connectStatus = status;
    scanned = name;
    script.clear();
    counts = {};
    exposure = {{1, -11, -5, -1, 1, -6, 2}};
    counts.exposure = exposure.fields[2];
}

void FakeChdWmp_Script(const std::int32_t* steps, std::int32_t count) {
    std::lock_guard lock(mutex);
    script.assign(steps, steps + count);
}

void FakeChdWmp_Serve(const unsigned char* data, std::int32_t length) {
    std::lock_guard lock(mutex);
    jpeg.assign(data, data + length);
}

void FakeChdWmp_ReadCounts(FakeChdWmpCounts* target) {
    std::lock_guard lock(mutex);
    *target = counts;
}

std::int32_t CHD_WMP_ScanDevice_Init(std::int32_t) {
    return 0;
}

// Writes the scanned name at byte 24 of the first entry, at most 19 bytes; the count is 0 only
// when the scanned name is empty.
std::int32_t CHD_WMP_Scan_GetDeviceInfo(unsigned char* entries, std::int32_t* count) {
    std::lock_guard lock(mutex);
    *count = scanned.empty() ? 0 : 1;
    std::strncpy(reinterpret_cast<char*>(entries) + 24, scanned.c_str(), 19);
    return 0;
}

std::int32_t CHD_WMP_ScanDevice_UnInit() {
    return 0;
}

// A nonzero status from FakeChdWmp_Reset is returned as it is, and then neither the connect count
// nor the recorded names change.
std::int32_t CHD_WMP_ConnectDevice(std::int32_t* handle, const char* name, const char* client) {
    std::lock_guard lock(mutex);
    if (connectStatus != 0)
        return connectStatus;
    ++counts.connects;
    CopyText(counts.connectedName, name);
    CopyText(counts.clientText, client);
    *handle = 7;
    return 0;
}

std::int32_t CHD_WMP_Video_Begin(std::int32_t) {
    return 0;
}

std::int32_t CHD_WMP_Serial_Begin() {
    return 0;
}

// Each call uses up one script step and counts as a poll, even when it answers a time-out or a
// lost connection; those two are returned as the call's result, any other step returns 0 with
// flags 16 for a parameter change, else 1.
std::int32_t CHD_WMP_Poll(std::int32_t, std::int32_t* flags, std::int32_t) {
    // A real poll waits for the camera; a short pause keeps the fake from spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard lock(mutex);
    ++counts.polls;
    std::int32_t step = kFakeFrame;
    if (!script.empty()) {
        step = script.front();
        script.pop_front();
    }
    if (step == kFakeTimeout || step == kFakeLost)
        return step;
    *flags = step == kFakeParametersChanged ? 16 : 1;
    return 0;
}

// Each record is a fresh copy: 28 zeroed header bytes with the payload length at byte 24, then the
// payload; for a 1000-byte frame that is 1028 bytes with the payload from byte 28 on.
std::int32_t CHD_WMP_Video_RequestVideoData(std::int32_t, unsigned char** record) {
    std::lock_guard lock(mutex);
    auto* frame = new unsigned char[28 + jpeg.size()];
    const auto length = static_cast<std::int32_t>(jpeg.size());
    std::memset(frame, 0, 28);
    std::memcpy(frame + 24, &length, 4);
    std::copy(jpeg.begin(), jpeg.end(), frame + 28);
    *record = frame;
    ++counts.requested;
    return 0;
}

// Frees a record from CHD_WMP_Video_RequestVideoData; comparing requested with released shows
// whether every record came back.
std::int32_t CHD_WMP_Video_ReleaseVideoData(std::int32_t, unsigned char* record) {
    std::lock_guard lock(mutex);
    delete[] record;
    ++counts.released;
    return 0;
}

std::int32_t CHD_WMP_Video_End(std::int32_t) {
    std::lock_guard lock(mutex);
    ++counts.videoEnds;
    return 0;
}

std::int32_t CHD_WMP_Disconnect(std::int32_t) {
    std::lock_guard lock(mutex);
    ++counts.disconnects;
    return 0;
}

// Fills four 100-byte groups: a 4-byte enabled flag, then 8-byte entries from byte 4, each holding
// width shifted up 16 bits or-ed with height; put(2, 5, …) writes at 2 * 100 + 4 + 5 * 8 = 244,
// and 1920x1080 packs to 125830200.
std::int32_t CHD_WMP_Video_GetAbility(std::int32_t, unsigned char* ability) {
    std::memset(ability, 0, 400);
    const auto put = [&](int group, int entry, std::uint32_t value) {
        std::memcpy(ability + group * 100 + 4 + entry * 8, &value, 4);
    };
    const std::uint32_t enabled = 1;
    std::memcpy(ability, &enabled, 4);  // group 0: two sizes and a half-empty entry
    put(0, 0, (1920u << 16) | 1080u);
    put(0, 1, (1280u << 16) | 720u);
    put(0, 2, 640u << 16);
    put(1, 0, (800u << 16) | 600u);  // group 1 is not enabled
    std::memcpy(ability + 200, &enabled, 4);
    put(2, 5, (640u << 16) | 480u);
    return 0;
}

std::int32_t CHD_WMP_Video_SetResolu(std::int32_t, std::int32_t resolution) {
    std::lock_guard lock(mutex);
    counts.resolution = resolution;
    return 0;
}

std::int32_t CHD_WMP_Video_GetResolu(std::int32_t, std::int32_t* resolution) {
    std::lock_guard lock(mutex);
    *resolution = counts.resolution;
    return 0;
}

// Only control 9 is known; any other id fails with -1 and leaves the stored control unchanged.
std::int32_t CHD_WMP_Video_SetVideoCtrl(std::int32_t, std::int32_t id, Control* control) {
    std::lock_guard lock(mutex);
    if (id != 9)
        return -1;
    exposure = *control;
    counts.exposure = exposure.fields[2];
    return 0;
}

std::int32_t CHD_WMP_Video_GetVideoCtrl(std::int32_t, std::int32_t id, Control* control) {
    std::lock_guard lock(mutex);
    if (id != 9)
        return -1;
    *control = exposure;
    return 0;
}

std::int32_t CHD_WMP_Gpio_SetAll() {
    return 0;
}
std::int32_t CHD_WMP_Gpio_GetAll() {
    return 0;
}
std::int32_t CHD_WMP_Gpio_SetStatus() {
    return 0;
}

std::int32_t CHD_WMP_GetParamChangeType(std::int32_t, std::int32_t* type) {
    *type = 3;
    return 0;
}
}
